// The rules of the judgement at their edges: each reading's decoding, the
// declarations a page makes, and the rules that keep data and cut bytes
// from being judged. Filter.Verdicts holds whole inputs to their verdicts
// through the filter.
#include "judge/declaration.h"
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

// Returns the Latin-1 `text` in UTF-16LE.
std::string utf16le(const std::string &text) {
  std::string out;
  for (const char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Returns the Latin-1 `text` in UTF-16BE.
std::string utf16be(const std::string &text) {
  std::string out;
  for (const char c : text) {
    out += '\0';
    out += c;
  }
  return out;
}

// What each reading decodes, and what it cannot: a sequence cut short by
// the end of the bytes is neither, unless the input ends there.
TEST(Verdict, Readings) {
  using enum encoding;
  const struct {
    encoding e;
    std::string input;
    std::size_t characters, undecodable, controls;
  } rows[] = {
      {shift_jis, "a\x01\x7F", 3, 0, 2},
      {shift_jis, "\xB1\xDF\xA1", 3, 0, 0},      // half-width katakana
      {shift_jis, "\x80\xA0\xFD\xFE\xFF", 0, 5, 0}, // no character
      {shift_jis, "\x82\xA0\x81\x40\xFC\x4B", 3, 0, 0},
      {shift_jis, "\x81\x3F", 1, 1, 0}, // a trail byte out of range, and '?'
      {shift_jis, "\x81\x7F\x81\xFD", 0, 2, 0},
      {shift_jis, "\x85\x40", 0, 1, 0},  // a row no character set fills
      {shift_jis, "\xF0\x40", 1, 0, 0},  // a user-defined character
      {shift_jis, "a\x88", 1, 0, 0},     // cut short
      {utf8, "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", 3, 0, 0},
      {utf8, "\xC2\x80", 1, 0, 1},       // a C1 control
      {utf8, "\xE0\xA4\x85", 1, 0, 0},   // the least lead byte of three
      {utf8, "\xDF\xBF\xF4\x8F\xBF\xBF", 2, 0, 0}, // the greatest of two
                                                 // and of four
      {utf8, "\xC3\xA9\xA9", 1, 1, 0},  // a continuation byte alone
      {utf8, "\xF0\x8F\xBF\xBF", 0, 4, 0}, // overlong of four
      {utf8, "\xC0\xAF\xC1\xBF\xF5", 0, 5, 0}, // overlong, past U+10FFFF
      {utf8, "\xE0\x9F\xBF", 0, 3, 0},   // overlong: each byte alone
      {utf8, "\xED\xA0\x80", 0, 3, 0},   // a surrogate
      {utf8, "\xF4\x90\x80\x80", 0, 4, 0},
      {utf8, "\xE6\x97", 0, 0, 0},       // cut short
      {utf8, "\xE6\x41", 1, 1, 0},
      {euc_jp, "\xA4\xA2\x8E\xB1\x8F\xA1\xA1", 3, 0, 0},
      {euc_jp, "\xA1\xDF\xA1\xE0\x8E\xDF", 3, 0, 0}, // columns 63 and 64,
                                                   // and ﾟ
      {euc_jp, "\xDE\xA1\xB1\xFE", 2, 0, 0}, // row 62, the last in lead
                                                 // bytes 0x81-0x9F, and
                                                 // column 94
      {euc_jp, "\xA9\xA1", 0, 1, 0},     // row 9 is empty
      {euc_jp, "\x8E\xE0", 0, 1, 0},     // no half-width katakana, then
                                         // a lead byte cut short
      {euc_jp, "\xA4", 0, 0, 0},         // cut short
      {euc_jp, "\x8F\xA1", 0, 0, 0},
      {euc_jp, "\xA4\x41", 1, 1, 0},
      {euc_jp, "\x80", 0, 1, 0},
      {euc_jp, "a\x8F\xA1\xA1", 2, 0, 0}, // JIS X 0212 after ASCII
      {euc_jp, "\x8F\xA1"
               "a",
       1, 2, 0}, // JIS X 0212 cut by ASCII
      {euc_jp, "a\xA9\xA1\xA1", 1, 1, 0}, // a pair of row 9, then a lead
                                         // byte cut short
      {utf16le, std::string("a\0\x3D\xD8\x00\xDE", 6), 2, 0, 0},
      {utf16le, std::string("\x00\xDE\x3D\xD8", 4), 0, 1, 0}, // cut short
      {utf16le, std::string("\x3D\xD8"
                            "a\0",
                            4),
       1, 1, 0},
      {utf16le, std::string("\x00\xD8"
                            "a\0",
                            4),
       1, 1, 0}, // U+D800 alone
      {utf16le, std::string("\x00\xDC\xFF\xDF", 4), 0, 2, 0}, // U+DC00, U+DFFF
      {utf16le, std::string("\x00\xD8\x00\xDC\xFF\xDB\xFF\xDF", 8), 2, 0,
       0}, // U+10000, U+10FFFF
      {utf16be, std::string("\0a\0\x01", 4), 2, 0, 1},
      {utf16be, std::string("\0a\0", 3), 1, 0, 0}, // an odd byte
  };
  for (const auto &r : rows) {
    const reading got = read_as(r.e, of(r.input), false);
    EXPECT_EQ(got.characters, r.characters) << testing::PrintToString(r.input);
    EXPECT_EQ(got.undecodable, r.undecodable)
        << testing::PrintToString(r.input);
    EXPECT_EQ(got.controls, r.controls) << testing::PrintToString(r.input);
  }
  // Each double-byte character of Windows code page 932 and JIS X 0208 in
  // EUC-JP, at the ends of their rows.
  EXPECT_EQ(shift_jis_pair(0x81, 0x40), U'\u3000');
  EXPECT_EQ(shift_jis_pair(0x88, 0x9F), U'\u4E9C');
  EXPECT_EQ(shift_jis_pair(0x9F, 0xFC), U'\u6ECC');
  EXPECT_EQ(shift_jis_pair(0xE0, 0x40), U'\u6F3E');
  EXPECT_EQ(shift_jis_pair(0xFC, 0x4B), U'\u9ED1');
  EXPECT_EQ(shift_jis_pair(0xFC, 0x4C), 0U);
  EXPECT_EQ(shift_jis_pair(0xA0, 0x40), 0U);
  EXPECT_EQ(read_as(euc_jp, of("\xB0\xA1\xDF\xA1\xF4\xA6"), true).undecodable,
            0U);
  for (encoding e : {shift_jis, utf8, euc_jp, utf16le, utf16be})
    EXPECT_EQ(read_as(e, of("\xE6"), true).undecodable, 1U);
  // The same characters cost the same in each encoding: ｡ｱﾟ and 亜.
  const std::uint64_t cost =
      read_as(shift_jis, of("\xA1\xB1\xDF\x88\x9F"), true).cost;
  const struct {
    encoding e;
    std::string input;
  } same[] = {
      {euc_jp, "\x8E\xA1\x8E\xB1\x8E\xDF\xB0\xA1"},
      {utf8, "\xEF\xBD\xA1\xEF\xBD\xB1\xEF\xBE\x9F\xE4\xBA\x9C"},
      {utf16le, std::string("\x61\xFF\x71\xFF\x9F\xFF\x9C\x4E", 8)},
  };
  for (const auto &r : same)
    EXPECT_EQ(read_as(r.e, of(r.input), true).cost, cost)
        << testing::PrintToString(r.input);
  EXPECT_EQ(read_as(utf8, of("\xE6\x97"), true).undecodable, 1U);
  // What follows a sequence no character of the reading starts afresh, as
  // the input's first character does.
  const std::string ma = "\xE3\x81\xBE", su = "\xE3\x81\x99"; // ま, す
  EXPECT_EQ(read_as(utf8, of(ma + "\xFF" + su), true).cost,
            read_as(utf8, of(ma), true).cost + UNDECODABLE_COST +
                read_as(utf8, of(su), true).cost);
  EXPECT_EQ(read_as(utf16le, of("a"), true).undecodable, 1U);
  EXPECT_EQ(read_as(utf16le, of("\x3D\xD8"), true).undecodable, 1U);
  // Characters past U+FFFF, 𠀋 and 😀, cost the same in UTF-16 as in UTF-8.
  const std::string supplementary("\x40\xD8\x0B\xDC\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(read_as(utf16le, of(supplementary), true).cost,
            read_as(utf8, of("\xF0\xA0\x80\x8B\xF0\x9F\x98\x80"), true).cost);
  // The bytes after those given are not read.
  EXPECT_EQ(read_as(utf8, of("\xE6\x97\xA5").first(2), false).characters, 0U);
}

// Within kana and within kanji, the model weighs a character by the one
// before it: a word that text holds costs less than its characters in an
// order that text does not, which the classes alone cannot tell apart.
TEST(Verdict, PairsThatTextHolds) {
  const struct {
    std::string held, not_held;
  } rows[] = {
      {"\xE3\x81\xBE\xE3\x81\x99", "\xE3\x81\x99\xE3\x81\xBE"}, // ます, すま
      {"\xE3\x81\xA7\xE3\x81\x99", "\xE3\x81\x99\xE3\x81\xA7"}, // です, すで
      {"\xE3\x81\x97\xE3\x81\x9F", "\xE3\x81\x9F\xE3\x81\x97"}, // した, たし
      {"\xE3\x81\xAA\xE3\x81\x84", "\xE3\x81\x84\xE3\x81\xAA"}, // ない, いな
      {"\xE3\x81\x8B\xE3\x82\x89", "\xE3\x82\x89\xE3\x81\x8B"}, // から, らか
      {"\xE3\x82\x8C\xE3\x82\x8B", "\xE3\x82\x8B\xE3\x82\x8C"}, // れる, るれ
      {"\xE3\x81\xBE\xE3\x81\x9B", "\xE3\x81\x9B\xE3\x81\xBE"}, // ませ, せま
      {"\xE3\x81\xA3\xE3\x81\xA6", "\xE3\x81\xA6\xE3\x81\xA3"}, // って, てっ
      {"\xE3\x83\x95\xE3\x82\xA1", "\xE3\x82\xA1\xE3\x83\x95"}, // ファ, ァフ
      {"\xE3\x83\x86\xE3\x82\xA3", "\xE3\x82\xA3\xE3\x83\x86"}, // ティ, ィテ
      {"\xE5\x89\x8A\xE9\x99\xA4", "\xE9\x99\xA4\xE5\x89\x8A"}, // 削除, 除削
      {"\xE9\x81\xB8\xE6\x8A\x9E", "\xE6\x8A\x9E\xE9\x81\xB8"}, // 選択, 択選
  };
  for (const auto &r : rows)
    EXPECT_LT(read_as(encoding::utf8, of(r.held), true).cost,
              read_as(encoding::utf8, of(r.not_held), true).cost)
        << testing::PrintToString(r.held);
}

// The charset a page declares, wherever the first declaration stands.
TEST(Verdict, Declarations) {
  const struct {
    std::string input;
    declared what;
  } rows[] = {
      {"<meta charset=\"utf-8\">", declared::utf8},
      {"<meta charset='UTF-8'>", declared::utf8},
      {"<META CHARSET=utf-8>", declared::utf8},
      {"<meta charset = \"utf8\" />", declared::utf8},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=EUC-JP\">",
       declared::euc_jp},
      {"<meta http-equiv='content-type' content='text/html;charset=x-sjis'>",
       declared::shift_jis},
      {"<meta charset=\"Windows-31J\">", declared::shift_jis},
      {"<meta charset=\"MS_Kanji\">", declared::shift_jis},
      {"<meta charset=cp932>", declared::shift_jis},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", declared::utf16},
      {"<?xml version='1.0' encoding='Shift_JIS'?>", declared::shift_jis},
      {utf16le("<meta charset=utf-16le>"), declared::utf16le},
      {"<meta charset=\"iso-8859-1\">", declared::other},
      {"<meta name=\"charset\">", declared::nothing},
      {"<metadata charset=\"utf-8\">", declared::nothing},
      {"<p>charset=utf-8</p>", declared::nothing},
      {"<meta name=x><meta charset=utf-8>", declared::utf8},
      {"<meta charset=shift_jis><meta charset=utf-8>", declared::shift_jis},
      {"<meta charset=", declared::other},
      {"", declared::nothing},
      // A name is all of its letters, digits and marks, however many.
      {"<meta charset=UTF-8Z>", declared::other},
      {"<meta charset=utf-80>", declared::other},
      {"<meta charset=" + std::string(64, 'x') + ">", declared::other},
  };
  for (const auto &r : rows)
    EXPECT_EQ(declared_charset(of(r.input)), r.what)
        << testing::PrintToString(r.input);
  // The bytes after those given are not read, even where they go on with
  // the name or hold a tag.
  const struct {
    std::string input;
    std::size_t given;
    declared what;
  } cut[] = {
      {"<meta charset=utf-8x", 19, declared::utf8},
      {std::string("<meta charset=utf-8\0x", 21), 19, declared::utf8},
      {"<p><meta charset=utf-8>", 3, declared::nothing},
  };
  for (const auto &r : cut)
    EXPECT_EQ(declared_charset(of(r.input).first(r.given)), r.what)
        << testing::PrintToString(r.input);
}

// The verdict at the edges of its rules: a declaration heard only where
// the bytes read well in it, data never judged, and a CR that the judged
// limit cuts from its LF.
TEST(Verdict, Rules) {
  using platform::note;
  const std::string copyright = "Copyright \xC2\xA9 2004</p>\n";
  const std::string ascii(JUDGED_SIZE - 2, 'x');
  const struct {
    std::string input;
    bool text_mode;
    std::optional<verdict> want;
  } rows[] = {
      {"<meta charset=utf-8><p>" + copyright, true, verdict{note::utf8, true}},
      {"<meta charset=utf-8><p>plain</p>\n", true, std::nullopt},
      {"<meta charset=utf-8><p>\xB1\xB2</p>\n", true, std::nullopt},
      {"<meta charset=utf-8>\x01\xC2\xA9", true, std::nullopt},
      {"<meta charset=euc-jp><p>\xB2\xF1\xBC\xD2</p>\n", true,
       verdict{note::euc_jp, true}},
      {utf16le("<meta charset=utf-16>\xA9"), true,
       verdict{note::utf16le, true}},
      {utf16le("<meta charset=utf-16>plain\n"), true,
       verdict{note::utf16le, true}},
      {utf16be("<meta charset=utf-16>plain\n"), true,
       verdict{note::utf16be, true}},
      // Declared UTF-16 without a NUL: no UTF-16 reading is made.
      {"<meta charset=utf-16>\xB1\xB2\n", true, std::nullopt},
      // Declared UTF-8 over UTF-16LE: its bytes do not read well so.
      {"<meta charset=utf-8>" + utf16le("Caf\xE9 \xA9\n"), true,
       verdict{note::utf16le}},
      // At a tie of the model's costs, found again when the model changes:
      // a declared page whose reading is exactly the margin worse than
      // Shift-JIS's is still heard, and of foreign readings that cost the
      // same (訶踦 in UTF-8 and EUC-JP), the first of UTF-8, EUC-JP,
      // UTF-16LE and UTF-16BE wins.
      {"<meta charset=utf-8>\xDF\x8C\xEA\x82\xA4", true,
       verdict{note::utf8, true}},
      {"\xE8\xA8\xB6\xE8\xB8\xA6", true, verdict{note::utf8}},
      // Declared Shift-JIS: UTF-8 bytes that also read as Shift-JIS.
      {"<meta charset=shift_jis>\xE6\x97\xA5\xE6\x9C\xAC\n", true,
       std::nullopt},
      {"\xE6\x97\xA5\xE6\x9C\xAC\n", true, verdict{note::utf8}},
      // Data: records, and binary with CRs and a 0x1A.
      {std::string("fix typo\n\0add menu\n\0", 20), true, std::nullopt},
      {std::string("./a\0./b\0./c\0./d\0", 16), true, std::nullopt},
      // UTF-16 among controls holds one character of other scripts in 16
      // at most, here a Hangul syllable.
      {std::string("\x48\xC5", 2) + utf16le(" is peace, ok.\n"), true,
       verdict{note::utf16le}},
      {std::string("\x48\xC5\x55\xB1", 4) + utf16le(" is peace.\n\n"), true,
       std::nullopt},
      {"a\x7F\rb\r", true, std::nullopt}, // DEL is a control of data
      // UTF-16's evidence is every byte but those of a unit with a NUL:
      // 句 and a LF in UTF-16BE after 40 spaces fall just short of the
      // margin data needs.
      {std::string(40, ' ') + std::string("S\xE5\0\n", 4), true, std::nullopt},
      // 一日東 in UTF-16LE: no more than the margin data needs.
      {std::string("\x00\x4E\xE5\x65\x71\x67", 6), true, std::nullopt},
      {std::string("\x80\x81"
                   "ab\rcd\r\x1A\0\x01\xFE",
                   12),
       true, std::nullopt},
      // A sequence that the limit cuts counts neither way, one that the end
      // of the input cuts against its reading.
      {ascii.substr(3) + "\xE6\x97\xA5\xE6\x97", true, verdict{note::utf8}},
      {"\xE6\x97\xA5\xE6\x97", true, std::nullopt},
      {"a\rb\r", true, verdict{note::mac_line_ends}},
      {"a\rb\r", false, std::nullopt},
      {"a\rb\r\x1A", true, std::nullopt},
      {"a\r" + ascii, true, std::nullopt},
      {"a\r" + ascii.substr(1) + "\r", true, std::nullopt},
      {"a\r" + ascii.substr(2) + "\r", true, verdict{note::mac_line_ends}},
      {"a\r" + ascii.substr(2) + "\r\r", true, verdict{note::mac_line_ends}},
      {"\xEF\xBB\xBF", false, verdict{note::utf8_marked}},
      {"\xFF\xFE", false, verdict{note::utf16_marked}},
      {"\xFE\xFF", false, verdict{note::utf16_marked}},
      {"\xFE", false, std::nullopt},
  };
  for (const auto &r : rows)
    EXPECT_EQ(judge_start(of(r.input), r.text_mode), r.want)
        << testing::PrintToString(r.input);
}

// Old Mac line ends.
TEST(Verdict, MacLineEnds) {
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
}

} // namespace
} // namespace hwkref
