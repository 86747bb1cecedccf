// The classes of Shift-JIS byte values, fixed whatever the locale:
//   0x00-0x80              a single byte, copied (NUL too: it is data);
//   0x81-0xA0, 0xE0-0xFF   a lead byte, copied with the byte after it,
//                          whatever that is, so a trail byte is never
//                          taken for a character of its own;
//   0xA1-0xDF              half-width katakana, written as its reference.
// Every part of the converter takes the classes from here.
#ifndef HWKREF_FILTER_BYTE_CLASSES_H
#define HWKREF_FILTER_BYTE_CLASSES_H

namespace hwkref {

inline constexpr unsigned LAST_SINGLE_BYTE = 0x80;
inline constexpr unsigned FIRST_HALFWIDTH_KATAKANA = 0xA1;
inline constexpr unsigned LAST_HALFWIDTH_KATAKANA = 0xDF;
inline constexpr unsigned HALFWIDTH_KATAKANA_COUNT =
    LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA + 1;

// The top bit of a byte: not a class, but the classes line up with it
// (see below), so the copies of plain bytes test it alone.
inline constexpr unsigned TOP_BIT = 0x80;

// Returns whether `byte` is a character of one byte that is not
// half-width katakana.
constexpr bool is_single_byte(unsigned byte) {
  return byte <= LAST_SINGLE_BYTE;
}

// Returns whether `byte` is a half-width katakana byte.
constexpr bool is_halfwidth_katakana(unsigned byte) {
  return byte - FIRST_HALFWIDTH_KATAKANA <=
         LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA;
}

// Returns whether `byte` begins a double-byte character.
constexpr bool is_lead_byte(unsigned byte) {
  return !is_single_byte(byte) && !is_halfwidth_katakana(byte);
}

// Returns whether the classes line up with the top bit as the fast paths
// take them: a byte without it is a single byte, so a copy stops only at
// bytes with it (and at LF); and of the bytes with it, the lead bytes are
// all but the half-width katakana and the one single byte.
constexpr bool classes_follow_top_bit() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool top = (byte & TOP_BIT) != 0;
    if (!top && !is_single_byte(byte))
      return false;
    if (is_lead_byte(byte) !=
        (top && !is_halfwidth_katakana(byte) && byte != LAST_SINGLE_BYTE))
      return false;
  }
  return true;
}
static_assert(classes_follow_top_bit());

} // namespace hwkref

#endif
