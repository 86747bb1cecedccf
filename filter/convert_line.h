// The line converter: the Shift-JIS rules of the filter.
//
// Every byte value has a class, fixed whatever the locale:
//   0x00-0x80              a single byte, copied (NUL too: it is data);
//   0x81-0xA0, 0xE0-0xFF   a lead byte, copied with the byte after it,
//                          whatever that is, so a trail byte is never
//                          taken for a character of its own;
//   0xA1-0xDF              half-width katakana, written as its reference.
#ifndef HWKREF_FILTER_CONVERT_LINE_H
#define HWKREF_FILTER_CONVERT_LINE_H

#include "filter/reference.h"
#include "filter/scan.h"
#include "textstream/output.h"

#include <cstddef>

namespace hwkref {

// Returns whether `byte` begins a double-byte character.
constexpr bool is_lead_byte(unsigned byte) {
  return byte > 0x80 && !is_halfwidth_katakana(byte);
}

// Writes one piece of input to `out`, replacing each half-width katakana
// byte by its reference. Runs of other bytes are written whole, found with
// `find_high`, which returns the first byte at 0x80 or above in a range.
// Returns the number of bytes left unwritten at the end of the piece: 1 when
// it ends in a lead byte whose trail byte is still to come, else 0.
template <auto find_high>
std::size_t convert_line_with(const unsigned char *piece, std::size_t size,
                              output_stream &out) {
  const unsigned char *end = piece + size;
  const unsigned char *run = piece; // bytes that go out unchanged
  const unsigned char *p = piece;
  for (;;) {
    p = find_high(p, end);
    // Double-byte characters and 0x80 go out unchanged; stop at the next
    // half-width katakana byte, or at a lead byte the piece cuts short.
    while (p < end && !is_halfwidth_katakana(*p)) {
      if (!is_lead_byte(*p)) {
        ++p;
      } else if (end - p >= 2) {
        p += 2;
      } else {
        write_text(out, run, static_cast<std::size_t>(p - run));
        return 1;
      }
      if (p < end && *p < 0x80)
        p = find_high(p, end);
    }
    write_text(out, run, static_cast<std::size_t>(p - run));
    if (p == end)
      return 0;
    // A run of half-width katakana, which hold no LF.
    do {
      unsigned char *room = output_room(out, REFERENCE_LENGTH);
      std::memcpy(room, reference_of(*p).data(), REFERENCE_LENGTH);
      out.fill += REFERENCE_LENGTH;
      ++p;
    } while (p < end && is_halfwidth_katakana(*p));
    run = p;
  }
}

// Writes one piece of input as `convert_line_with` does, with the fastest
// scan this machine has.
std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out);

} // namespace hwkref

#endif
