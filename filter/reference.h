// Half-width katakana and their numeric character references.
//
// Shift-JIS stores the 63 half-width katakana of JIS X 0201 as single bytes
// (see byte_classes.h). Unicode has them from U+FF61 on in the same order,
// so byte b stands for code point b - FIRST_HALFWIDTH_KATAKANA + 0xFF61. The
// filter writes each as "&#" + the code point in decimal + ";", the notation
// that SGML, HTML and XML share; every code point of the range has five
// digits, so a reference is always 8 bytes.
#ifndef HWKREF_FILTER_REFERENCE_H
#define HWKREF_FILTER_REFERENCE_H

#include "filter/byte_classes.h"

#include <array>
#include <cstddef>

namespace hwkref {

inline constexpr unsigned FIRST_KATAKANA_CODE_POINT = 0xFF61;
inline constexpr std::size_t REFERENCE_LENGTH = 8;
static_assert(FIRST_KATAKANA_CODE_POINT >= 10000 &&
              FIRST_KATAKANA_CODE_POINT + HALFWIDTH_KATAKANA_COUNT <= 100000);

// The longest reference the converter accepts from the encoder, NUL not
// counted; the buffer it passes holds one byte more.
inline constexpr unsigned REFERENCE_CAPACITY = 9;
static_assert(REFERENCE_LENGTH <= REFERENCE_CAPACITY);

using reference_text = std::array<unsigned char, REFERENCE_LENGTH>;

// Returns the references of all half-width katakana, indexed by
// byte - FIRST_HALFWIDTH_KATAKANA, worked out once at compile time.
constexpr std::array<reference_text, HALFWIDTH_KATAKANA_COUNT>
make_reference_table() {
  std::array<reference_text, HALFWIDTH_KATAKANA_COUNT> table{};
  for (unsigned i = 0; i < table.size(); ++i) {
    unsigned code = FIRST_KATAKANA_CODE_POINT + i;
    table[i] = {'&',
                '#',
                static_cast<unsigned char>('0' + code / 10000),
                static_cast<unsigned char>('0' + code / 1000 % 10),
                static_cast<unsigned char>('0' + code / 100 % 10),
                static_cast<unsigned char>('0' + code / 10 % 10),
                static_cast<unsigned char>('0' + code % 10),
                ';'};
  }
  return table;
}

inline constexpr std::array<reference_text, HALFWIDTH_KATAKANA_COUNT>
    REFERENCE_TABLE = make_reference_table();

// Returns the reference of a half-width katakana byte.
inline const reference_text &reference_of(unsigned char byte) {
  return REFERENCE_TABLE[byte - FIRST_HALFWIDTH_KATAKANA];
}

// Puts the reference of `byte` into `out` with a terminating NUL; `out` must
// hold `capacity` + 1 bytes. Returns the reference's length (8), 0 when
// `byte` is not half-width katakana, or -1 when the reference is longer than
// `capacity`; in both of the latter cases `out` is left untouched.
int encode_halfwidth_katakana(unsigned byte, unsigned char *out,
                              unsigned capacity);

} // namespace hwkref

#endif
