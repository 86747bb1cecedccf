// Copying the bytes of a piece that need no work.
//
// Most bytes below 0x80 are copied as they are, so the converter copies them
// in bulk and stops only at a byte that needs work: one at 0x80 or above (a
// lead byte, a half-width katakana byte, or 0x80, which stands alone) and,
// when the output is in text mode, LF. The SSE2 version looks at 16 bytes at
// a time; the plain version, which also finishes the SSE2 one's tail, goes
// byte by byte and never reads past the end of the piece.
#ifndef HWKREF_FILTER_SCAN_H
#define HWKREF_FILTER_SCAN_H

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
