// Copying the bytes of a piece that need no work.
//
// Most bytes below 0x80 are copied as they are, so the converter copies them
// in bulk and stops only at a byte that needs work: one at 0x80 or above (a
// lead byte, a half-width katakana byte, or 0x80, which stands alone) and,
// when the output is in text mode, LF. The SSE2 version looks at 16 bytes at
// a time, the portable one at 8, in a 64-bit word; the byte version finishes
// their tails and never reads past the end of the piece.
#ifndef HWKREF_FILTER_SCAN_H
#define HWKREF_FILTER_SCAN_H

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hwkref {

// Where a plain copy stopped: the first byte that needs work (or the end of
// the input), and the end of what was written.
struct copy_position {
  const unsigned char *from;
  unsigned char *to;
};

// Copies bytes from `from` to `to` up to the first one in [from, end) that
// needs work: 0x80 or above, or `line_feed` when that is LF. In binary mode
// the caller passes 0x80 as `line_feed`, which is a stop byte anyway.
// Returns where it stopped.
inline copy_position copy_plain_bytes(const unsigned char *from,
                                      const unsigned char *end,
                                      unsigned char *to,
                                      unsigned char line_feed) {
  while (from < end && *from < 0x80 && *from != line_feed)
    *to++ = *from++;
  return {from, to};
}

// Copies as `copy_plain_bytes` does, 8 bytes at a time in a 64-bit word, on
// any processor. It stores whole words, so `to` must have 7 bytes of room
// beyond what the copy needs. Returns where it stopped.
inline copy_position copy_plain_words(const unsigned char *from,
                                      const unsigned char *end,
                                      unsigned char *to,
                                      unsigned char line_feed) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t high_bits = 0x80 * ones;
  constexpr std::uint64_t low_bits = 0x7F * ones;
  // In binary mode no byte below 0x80 stops the copy.
  const std::uint64_t line_feeds = line_feed * ones;
  const std::uint64_t lf_test = line_feed < 0x80 ? high_bits : 0;
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
    // Exact for every byte, not only the first: a byte's low seven bits
    // plus 0x7F carries into its own top bit alone, and sets it unless the
    // byte equals LF. (The shorter test for a zero byte would flag bytes
    // beyond a true one as well, which lie before it in a big-endian word.)
    std::uint64_t same = (word ^ line_feeds) & low_bits;
    std::uint64_t stops = (word & high_bits) | (~(same + low_bits) & lf_test);
    if (stops != 0) {
      unsigned run =
          static_cast<unsigned>(std::endian::native == std::endian::little
                                    ? std::countr_zero(stops)
                                    : std::countl_zero(stops)) /
          8;
      return {from + run, to + run};
    }
    from += 8;
    to += 8;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}

#if defined(__SSE2__)
// Copies as `copy_plain_bytes` does, 16 bytes at a time. It stores whole
// blocks, so `to` must have 15 bytes of room beyond what the copy needs.
// Returns where it stopped.
inline copy_position copy_plain_sse2(const unsigned char *from,
                                     const unsigned char *end,
                                     unsigned char *to,
                                     unsigned char line_feed) {
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  while (end - from >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), block);
    unsigned stops = static_cast<unsigned>(
        _mm_movemask_epi8(block) |
        _mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    if (stops != 0) {
      unsigned run = static_cast<unsigned>(__builtin_ctz(stops));
      return {from + run, to + run};
    }
    from += 16;
    to += 16;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}
#endif

} // namespace hwkref

#endif
