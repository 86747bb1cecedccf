// The EUC-JP reading of the start of the input.
//
// EUC-JP stores a JIS X 0208 character as two bytes in A1-FE, and a
// half-width katakana as 8E and a byte in A1-DF. Shift-JIS text that holds
// no hiragana, katakana or punctuation of two bytes (their lead bytes
// 0x81-0x84 are no EUC-JP bytes) can be well-formed EUC-JP: a pair of
// half-width katakana, such as ﾌｧ, is a kanji there. So the EUC-JP
// reading counts only on evidence the Shift-JIS reading lacks: kana or
// punctuation of EUC-JP, which in Shift-JIS are a half-width ｡, ､ or ･
// glued to the next byte, and at least one oddity of the Shift-JIS
// reading, which real Shift-JIS text does not have.
#include "filter/byte_classes.h"
#include "filter/verdict.h"

#include <algorithm>
#include <iterator>

namespace hwkref {
namespace {

// The cells of JIS X 0208 that hold a character, by rows and columns
// (1-94), and the row of NEC's special characters that Windows adds.
struct cells {
  unsigned first_row, last_row, first_column, last_column;
};

constexpr cells JIS_X_0208[] = {
    {1, 1, 1, 94},   {2, 2, 1, 14},   {2, 2, 26, 33},   {2, 2, 42, 48},
    {2, 2, 60, 74},  {2, 2, 82, 89},  {2, 2, 94, 94},   {3, 3, 16, 25},
    {3, 3, 33, 58},  {3, 3, 65, 90},  {4, 4, 1, 83},    {5, 5, 1, 86},
    {6, 6, 1, 24},   {6, 6, 33, 56},  {7, 7, 1, 33},    {7, 7, 49, 81},
    {8, 8, 1, 32},   {13, 13, 1, 30}, {13, 13, 32, 54}, {13, 13, 63, 92},
    {16, 46, 1, 94}, {47, 47, 1, 51}, {48, 83, 1, 94},  {84, 84, 1, 6},
};

// Returns whether row `row`, column `column` of JIS X 0208 holds a
// character.
bool holds_character(unsigned row, unsigned column) {
  return std::any_of(
      std::begin(JIS_X_0208), std::end(JIS_X_0208), [&](const cells &c) {
        return row >= c.first_row && row <= c.last_row &&
               column >= c.first_column && column <= c.last_column;
      });
}

// Returns whether `byte` is one of the bytes of a JIS X 0208 character in
// EUC-JP.
bool is_euc_byte(unsigned byte) { return byte >= 0xA1 && byte <= 0xFE; }

} // namespace

bool reads_as_euc_jp(bytes data) {
  // Kana and punctuation (rows 1, 4 and 5), and half-width katakana after
  // half-width katakana, which Shift-JIS reads as kanji of one row.
  std::size_t kana = 0;
  std::size_t characters = 0;
  bool after_halfwidth = false;
  for (std::size_t i = 0; i < data.size();) {
    const unsigned char byte = data[i];
    if (byte < 0x80) {
      after_halfwidth = false;
      ++i;
      continue;
    }
    // JIS X 0212, after 0x8F, takes three bytes.
    const std::size_t length = byte == 0x8F ? 3 : 2;
    if (i + length > data.size())
      break; // cut short by the end of the bytes judged
    const unsigned char next = data[i + 1];
    if (byte == 0x8E) {
      if (!is_halfwidth_katakana(next))
        return false;
      kana += after_halfwidth;
    } else if (byte == 0x8F) {
      if (!is_euc_byte(next) || !is_euc_byte(data[i + 2]))
        return false;
    } else {
      if (!is_euc_byte(byte) || !is_euc_byte(next) ||
          !holds_character(byte - 0xA0, next - 0xA0))
        return false;
      kana += byte == 0xA1 || byte == 0xA4 || byte == 0xA5;
    }
    after_halfwidth = byte == 0x8E;
    ++characters;
    i += length;
  }
  // Evidence of kana, at least one kana or punctuation in eight
  // characters, as Japanese text has, and a Shift-JIS reading that is
  // odd; or a Shift-JIS reading odd thrice over.
  const std::size_t odd = shift_jis_oddities(data);
  return (kana >= 2 && 8 * kana >= characters && odd >= 1) || odd >= 3;
}

} // namespace hwkref
