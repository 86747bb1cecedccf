// The rules of the judgement at their edges, one reading at a time: where
// a rule's bound moves, a verdict somewhere moves with it. Filter.Verdicts
// holds whole inputs to their verdicts through the filter.
#include "judge/verdict.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hwkref {
namespace {

// Returns `text`'s bytes for a reading.
bytes of(const std::string &text) {
  return {reinterpret_cast<const unsigned char *>(text.data()), text.size()};
}

// What is odd in the Shift-JIS reading, counted.
TEST(Verdict, ShiftJisOddities) {
  const struct {
    std::string input;
    std::size_t odd;
  } rows[] = {
      {"", 0},
      {"abc\x7F", 0},
      // A small kana, the long vowel mark and the sound marks follow a kana.
      {"\xA6", 0},
      {"\xA7", 1},
      {"\xB0", 1},
      {"\xB1", 0},
      {"\xDD", 0},
      {"\xDE", 1},
      {"\xDF", 1},
      {"\xB1\xA7\xB0\xDE\xDF", 0},
      {"\xA6\xDE", 0},
      {"\xA5\xDE", 1},
      {"a\xB0", 1},
      {"\x82\xA0\xA7", 1},
      // A kana letter between two of ｡､･.
      {"\xA4\xB1\xA4", 1},
      {"\xA1\xA6\xA5", 1},
      {"\xA5\xDD\xA1", 1},
      {"\xA4\xA3\xA4", 0},
      {"\xA2\xB1\xA4", 0},
      {"\xA4\xB1\xA3", 0},
      {"\xA4"
       "a\xB1\xA4",
       0},
      {"\xA4\xB1\xB2\xA4", 0},
      // Bytes that are no Shift-JIS character.
      {"\x80", 1},
      {"\xA0", 1},
      {"\xA0"
       "A",
       1},
      {"\xFD", 1},
      {"\xFF\x40", 1},
      {"\xFC\x40", 0},
      // Trail bytes out of range.
      {"\x81\x3F", 1},
      {"\x81\x40", 0},
      {"\x81\x7E", 0},
      {"\x81\x7F", 1},
      {"\x81\x80", 0},
      {"\x81\xFC", 0},
      {"\x81\xFD", 1},
      // Rows that no character set of Windows fills, and user-defined ones.
      {"\x84\x40", 0},
      {"\x85\x40", 1},
      {"\x86\x40", 1},
      {"\x87\x40", 0},
      {"\xEA\x40", 0},
      {"\xEB\x40", 1},
      {"\xEC\x40", 1},
      {"\xED\x40", 0},
      {"\xEE\x40", 0},
      {"\xEF\x40", 1},
      {"\xF9\x40", 1},
      {"\xFA\x40", 0},
      // A lead byte cut short by the end.
      {"a\x88", 0},
      // Three kanji in a row of one lead byte.
      {"\x88\x9F\x88\xA0", 0},
      {"\x88\x9F\x88\xA0\x88\xA1", 1},
      {"\x88\x9F\x88\xA0\x88\xA1\x88\xA2", 1},
      {"\x87\x40\x87\x41\x87\x42", 0},
      {"\x88\x9F\x88\xA0"
       "a\x88\xA1",
       0},
      {"\x88\x9F\x88\xA0\xB1\x88\xA1", 0},
      {"\x88\x9F\x89\x40\x88\xA1", 0},
  };
  for (const auto &r : rows)
    EXPECT_EQ(shift_jis_oddities(of(r.input)), r.odd)
        << testing::PrintToString(r.input);
}

// Returns `c` in UTF-8.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The characters of a UTF-8 reading at the edges of their kinds: two
// common characters are UTF-8, two others are not; a foreign one spoils
// the two common characters of 日本, and others do not.
TEST(Verdict, Utf8Characters) {
  enum kind { common, neutral, foreign };
  const struct {
    char32_t c;
    kind k;
  } rows[] = {
      {0x80, foreign},    {0x9F, foreign},    {0xA0, neutral},
      {0x24F, neutral},   {0x250, foreign},   {0x2FF, foreign},
      {0x370, neutral},   {0x4FF, neutral},   {0x500, foreign},
      {0x1DFF, foreign},  {0x1E00, neutral},  {0x1FFF, neutral},
      {0x2000, common},   {0x23FF, common},   {0x2400, foreign},
      {0x245F, foreign},  {0x2460, common},   {0x2BFF, common},
      {0x2C00, foreign},  {0x2FFF, foreign},  {0x3000, common},
      {0x30FF, common},   {0x3100, foreign},  {0x31EF, foreign},
      {0x31F0, common},   {0x31FF, common},   {0x3200, neutral},
      {0x33FF, neutral},  {0x3400, foreign},  {0x4DFF, foreign},
      {0x4E00, common},   {0x4E02, neutral},  {0x9FFF, neutral},
      {0xA000, foreign},  {0xF8FF, foreign},  {0xF900, neutral},
      {0xFAFF, neutral},  {0xFB00, foreign},  {0xFDFF, foreign},
      {0xFE00, neutral},  {0xFE0F, neutral},  {0xFE10, common},
      {0xFE1F, common},   {0xFE20, foreign},  {0xFE2F, foreign},
      {0xFE30, common},   {0xFE6F, common},   {0xFE70, foreign},
      {0xFEFF, foreign},  {0xFF00, common},   {0xFFEF, common},
      {0xFFF0, foreign},  {0x1EFFF, foreign}, {0x1F000, common},
      {0x1FAFF, common},  {0x1FB00, foreign}, {0x1FFFF, foreign},
      {0x20000, neutral}, {0x3FFFF, neutral}, {0x40000, foreign},
  };
  for (const auto &r : rows) {
    const std::string c = utf8(r.c);
    EXPECT_EQ(reads_as_utf8(of(c + c)), r.k == common)
        << std::hex << static_cast<unsigned>(r.c);
    EXPECT_EQ(reads_as_utf8(of(c + "\xE6\x97\xA5\xE6\x9C\xAC")), r.k != foreign)
        << std::hex << static_cast<unsigned>(r.c);
  }
}

// Latin words, marks, controls and sequences cut short, in a UTF-8 reading.
TEST(Verdict, Utf8Text) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";
  const struct {
    std::string input;
    bool utf8;
  } rows[] = {
      {"Ab\xC3\x80", true}, // a Latin-1 letter after two ASCII
      {"zz\xC3\x80", true}, // z is a letter too
      {"\xCC\x81"
       "ab",
       false},                // a mark after nothing
      {"\xC3\xA9 ab", false}, // a word of its own
      {"A\xC3\xA9", false},   // after one
      {"\xC3\xA9"
       "ab",
       true},                        // before two
      {"Ab \xC3\xA9", false},        // a space between
      {"Ab\xC3\x97", false},         // × is no letter
      {"Ab\xC3\x98", true},          // Ø is
      {"Ab\xC3\xB7", false},         // ÷ is no letter
      {"Ab\xC3\xB8", true},          // ø is
      {"Ab\xC2\xBF", false},         // ¿ is no letter
      {"Ab\xC5\xBF", true},          // ſ, the last of Latin Extended-A
      {"Ab\xC6\x80", false},         // ƀ of Latin Extended-B is neutral
      {"Ab\xCC\x81", true},          // a mark after an ASCII letter
      {"Ab\xCC\x81\xCC\x81", true},  // and after a mark
      {"Ab\xCD\xAF", true},          // the last of the marks
      {"Ab\xC3\xA9\xCC\x81", false}, // a mark after a Latin-1 letter
      {nihon + "\xCC\x81", false},   // and after a kanji
      {nihon + "\x01", true},        // ASCII controls are Shift-JIS's too
      {nihon + "\x80", false},       // 0x80 is no UTF-8 lead byte
      {"\xE3\x81\xAE", true},        // one kana, and ｮ after a kanji
      {"\xE5\x90\x8D", false},       // one kanji, all ordinary Shift-JIS
      {nihon + "\xE3\x81\x41", false},
      {nihon + "\xE3\x81\xC0", false},
      {nihon + "\xE3\x81", true},
      {nihon + "\xF0\x9F\x98\x80", true},
      {nihon + "\xF0\x9F\x98", true},
      {nihon + "\xF0\x9F\x41", false},
  };
  for (const auto &r : rows)
    EXPECT_EQ(reads_as_utf8(of(r.input)), r.utf8)
        << testing::PrintToString(r.input);
}

// The UTF-16 readings.
TEST(Verdict, Utf16) {
  using platform::note;
  const std::string kana = "\x71\xFF\x72\xFF";          // ｱｲ, little-endian
  const std::string kanji = std::string("\0N\0N", 4);   // 一一
  const std::string neutral = std::string("\0\x32", 2); // ㈀
  std::string many_neutral;
  for (int i = 0; i < 4; ++i)
    many_neutral += neutral;
  const struct {
    std::string input;
    std::optional<note> verdict;
  } rows[] = {
      {std::string("A\0 \0B\0", 6), note::utf16le},
      {std::string("\0A\0 \0B", 6), note::utf16be},
      {std::string("A\0 \0", 4), std::nullopt},    // too little
      {std::string("A\0B\0C\0", 6), std::nullopt}, // no space
      {std::string("A\0\t\0B\0", 6), note::utf16le},
      {std::string("A\0\n\0B\0", 6), note::utf16le},
      {std::string("A\0\r\0B\0", 6), note::utf16le},
      {std::string("A\0\f\0B\0 \0", 8), note::utf16le},
      {std::string("A\0\v\0B\0 \0", 8), std::nullopt},
      {std::string("A\0\0\0 \0B\0", 8), std::nullopt},
      {std::string("\x3D\xD8\x00\xDE \0A\0", 8), note::utf16le},
      {std::string("A\0 \0B\0\x3D\xD8", 8), note::utf16le},
      {std::string("A\0 \0B\0\x00\xD8", 8), note::utf16le},
      {std::string("A\0 \0B\0\xFF\xDB", 8), note::utf16le},
      {std::string("\x3D\xD8\x00\xDC \0A\0", 8), note::utf16le},
      {std::string("\x3D\xD8\xFF\xDF \0A\0", 8), note::utf16le},
      {std::string("\x3E\xD8\x00\xDF \0A\0", 8), std::nullopt},
      {std::string("\x3D\xD8"
                   "A\0 \0B\0",
                   8),
       std::nullopt},
      {std::string("\x3D\xD8\x00\xDB \0A\0", 8), std::nullopt},
      {std::string("\x00\xDE"
                   "A\0 \0B\0",
                   8),
       std::nullopt},
      // Without spaces: kana, and an odd Shift-JIS reading (0xFF).
      {kana + kana, note::utf16le},
      {kana + "\x73\xFF", std::nullopt},                       // three common
      {std::string("\x71\xFF") + kanji + kanji, std::nullopt}, // one kana
      {kana + kanji, note::utf16le},
      {kana + kanji + many_neutral, note::utf16le}, // a kana in four
      {kana + kanji + many_neutral + neutral, std::nullopt},
      {std::string("\x42\x30\x44\x30\x46\x30\x48\x30"), std::nullopt},
      // ぁぁ and two more common characters: the Shift-JIS reading odd
      // once (0xFF of Ａ), and not at all.
      {std::string("\x41\x30\x41\x30\x21\xFF\x00\x4E", 8), note::utf16le},
      {std::string("\x41\x30\x41\x30\x00\x4E\x00\x4E", 8), std::nullopt},
  };
  for (const auto &r : rows)
    EXPECT_EQ(reads_as_utf16(of(r.input)), r.verdict)
        << testing::PrintToString(r.input);
  // Which characters are kana, two of them beside two common others whose
  // Shift-JIS reading is odd (Ａ, 21 FF).
  const struct {
    char32_t c;
    bool kana;
  } kana_rows[] = {
      {0x303F, false}, {0x3040, true}, {0x30FF, true},  {0xFF60, false},
      {0xFF61, true},  {0xFF9F, true}, {0xFFA0, false},
  };
  for (const auto &r : kana_rows) {
    std::string unit;
    unit += static_cast<char>(r.c & 0xFF);
    unit += static_cast<char>(r.c >> 8);
    EXPECT_EQ(reads_as_utf16(of(unit + unit + "\x21\xFF\x21\xFF")),
              r.kana ? std::optional(note::utf16le) : std::nullopt)
        << std::hex << static_cast<unsigned>(r.c);
  }
}

// The EUC-JP reading.
TEST(Verdict, EucJp) {
  const std::string ru_a = "\xA4\xEB\xA4\xA2"; // るあ: ､ and a row of
                                               // user-defined characters
  std::string kanji; // 14 kanji that Shift-JIS reads as ﾀｱ
  for (int i = 0; i < 14; ++i)
    kanji += "\xC0\xB1";
  const struct {
    std::string input;
    bool euc;
  } rows[] = {
      {ru_a, true},
      {"\xA4\xA2\xA4\xA4", false}, // あい: no oddity in Shift-JIS
      {ru_a + kanji, true},        // a kana in eight
      {ru_a + kanji + "\xC0\xB1", false},
      {"\xA4\xEB\xA2\xA1", false},        // row 2 is no kana
      {"\xA4\xEB\xA3\xB0", false},        // nor row 3
      {"\xA4\xEB\xA1\xA1", true},         // row 1 is punctuation
      {"\xA4\xEB\xA5\xA2", true},         // row 5 katakana
      {"\xA4\xEB\x8E\xB1\x8E\xB2", true}, // half-width after half-width
      {"\xA4\xEB\x8E\xB1"
       "a\x8E\xB2",
       false},
      {"\xEB\xA1\xEC\xA1\xEF\xA1", true}, // odd thrice
      {"\xEB\xA1\xEC\xA1", false},
      {ru_a + "\xB0", true}, // cut short
      {ru_a + "\x8F\xA1\xA1", true},
      {ru_a + "\x8F\xA1", true},
      {ru_a + "\x8F\xA1\x41", false},
      {ru_a + "\x8E\xE0", false},
      {ru_a + "\x8E\xA0", false},
      {ru_a + "\x8D\xA1", false},
      {ru_a + "\xFF\xA1", false},
      {ru_a + "\xA1\xFF", false},
      {ru_a + "\xA2\xAE", true}, // row 2, column 14
      {ru_a + "\xA2\xAF", false},
      {ru_a + "\xAD\xBE", true}, // row 13, column 30
      {ru_a + "\xAD\xBF", false},
      {ru_a + "\xA9\xA1", false}, // row 9
      {ru_a + "\xCF\xD3", true},  // row 47, column 51
      {ru_a + "\xCF\xD4", false},
      {ru_a + "\xF4\xA6", true}, // row 84, column 6
      {ru_a + "\xF4\xA7", false},
      {ru_a + "\xF5\xA1", false},
      {ru_a + "\xB0\xFE", true}, // row 16, column 94
      {ru_a + "\x8F\xFE\xFE", true},
      {ru_a + "\x80"
              "A",
       false},
      {"\x8E\xB1\xA4\xEB\xC0\xB1", false}, // one kana
  };
  for (const auto &r : rows)
    EXPECT_EQ(reads_as_euc_jp(of(r.input)), r.euc)
        << testing::PrintToString(r.input);
}

// Old Mac line ends, and the order of the verdicts.
TEST(Verdict, MacLineEndsAndOrder) {
  const struct {
    std::string input;
    bool mac;
  } rows[] = {
      {"a\rb\r", true},
      {"a\rb", false},
      {"a\r\rb\r", true},
      {"a\r\r", false},
      {"a\rb\rc\n", false},
      {"a\tb\rc\f\x1B\r", true},
      {"a\x01\rb\r", false},
      {"\x81\rb\r", false},
      {"\x81"
       "a\rb\r",
       true},
      {"a\x7F\rb\r", true},
  };
  for (const auto &r : rows)
    EXPECT_EQ(has_mac_line_ends(of(r.input)), r.mac)
        << testing::PrintToString(r.input);
  // The last byte judged is the last looked at.
  EXPECT_TRUE(has_mac_line_ends(of("a\rb\r\r").first(4)));
  EXPECT_EQ(judge_start(of("a\rb\r"), true), platform::note::mac_line_ends);
  EXPECT_EQ(judge_start(of("a\rb\r"), false), std::nullopt);
  EXPECT_EQ(judge_start(of("\xEF\xBB\xBF"
                           "a"),
                        false),
            platform::note::utf8_marked);
  EXPECT_EQ(judge_start(of("\xFF\xFE"), false), platform::note::utf16_marked);
  EXPECT_EQ(judge_start(of("\xFE\xFF"), false), platform::note::utf16_marked);
  EXPECT_EQ(judge_start(of("\xFE"), false), std::nullopt);
}

} // namespace
} // namespace hwkref
