// Finding the next byte of a piece that the converter must look at.
//
// Bytes below 0x80 are copied as they are, so the converter skips them in
// bulk and stops only at 0x80 and above: a lead byte, a half-width katakana
// byte, or 0x80 itself, which stands alone. The SSE2 scan looks at 16 bytes
// at a time and hands the tail to the word scan, which never reads past the
// end of the piece.
#ifndef HWKREF_FILTER_SCAN_H
#define HWKREF_FILTER_SCAN_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hwkref {

// Returns the first byte in [p, end) that is 0x80 or above, or `end`.
inline const unsigned char *find_high_byte_scalar(const unsigned char *p,
                                                  const unsigned char *end) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word & high_bits)
      break;
    p += 8;
  }
  while (p < end && *p < 0x80)
    ++p;
  return p;
}

#if defined(__SSE2__)
// Returns the first byte in [p, end) that is 0x80 or above, or `end`.
inline const unsigned char *find_high_byte_sse2(const unsigned char *p,
                                                const unsigned char *end) {
  while (end - p >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (mask != 0)
      return p + __builtin_ctz(mask);
    p += 16;
  }
  return find_high_byte_scalar(p, end);
}
#endif

// Returns the first byte in [p, end) that is 0x80 or above, or `end`.
inline const unsigned char *find_high_byte(const unsigned char *p,
                                           const unsigned char *end) {
#if defined(__SSE2__)
  return find_high_byte_sse2(p, end);
#else
  return find_high_byte_scalar(p, end);
#endif
}

} // namespace hwkref

#endif
