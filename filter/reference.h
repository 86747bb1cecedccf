// Half-width katakana and their numeric character references.
//
// Shift-JIS stores the 63 half-width katakana of JIS X 0201 as the single
// bytes 0xA1-0xDF. Unicode has them at U+FF61-U+FF9F in the same order, so
// byte b stands for code point b - 0xA1 + 0xFF61. The filter writes each as
// "&#" + the code point in decimal + ";", the notation that SGML, HTML and
// XML share; every code point of the range has five digits, so a reference
// is always 8 bytes.
#ifndef HWKREF_FILTER_REFERENCE_H
#define HWKREF_FILTER_REFERENCE_H

#include <array>
#include <cstddef>

namespace hwkref {

inline constexpr unsigned FIRST_HALFWIDTH_KATAKANA = 0xA1;
inline constexpr unsigned LAST_HALFWIDTH_KATAKANA = 0xDF;
inline constexpr unsigned FIRST_KATAKANA_CODE_POINT = 0xFF61;
inline constexpr std::size_t REFERENCE_LENGTH = 8;

// The longest reference the converter accepts from the encoder, NUL not
// counted; the buffer it passes holds one byte more.
inline constexpr unsigned REFERENCE_CAPACITY = 9;

// Returns whether `byte` is a half-width katakana byte, 0xA1-0xDF.
constexpr bool is_halfwidth_katakana(unsigned byte) {
  return byte - FIRST_HALFWIDTH_KATAKANA <=
         LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA;
}

using reference_text = std::array<unsigned char, REFERENCE_LENGTH>;

// Returns the references of all 63 half-width katakana, indexed by
// byte - 0xA1, worked out once at compile time.
constexpr std::array<reference_text, 63> make_reference_table() {
  std::array<reference_text, 63> table{};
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

inline constexpr std::array<reference_text, 63> REFERENCE_TABLE =
    make_reference_table();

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
