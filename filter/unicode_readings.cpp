// The UTF-8 and UTF-16 readings of the start of the input.
//
// Well-formed UTF-8 alone says little: a half-width katakana pair such as
// ﾘｽ (D8 BD) is a two-byte UTF-8 sequence, a Shift-JIS lead byte such as
// 0x82 continues one, and a trail byte in E0-EF starts one of three bytes.
// What such sequences make are characters that Japanese and Western text do
// not use: Arabic, Hangul, combining marks with nothing to combine with,
// C1 controls. So each reading counts only when all its characters are
// ones that text uses, and only on evidence that the Shift-JIS reading
// cannot give as well: characters of three or four bytes, which Shift-JIS
// bytes make only by rare chance, or a Latin letter beyond ASCII that
// stands in a word with ASCII letters (Café), where Shift-JIS would have
// half-width katakana glued to ASCII letters.
#include "filter/verdict.h"

#include "filter/jis_kanji.h"

#include <algorithm>
#include <iterator>

namespace hwkref {
namespace {

// What a character says of the text that holds it.
enum class kind {
  plain,   // ASCII text: the same bytes in Shift-JIS
  control, // an ASCII control other than TAB, LF, FF and CR
  letter,  // a Latin letter beyond ASCII
  mark,    // a combining mark: text after a letter, and nowhere else
  neutral, // text, but of kinds that Shift-JIS bytes make as easily:
           // Latin-1's signs, Greek, Cyrillic, variation selectors
  common,  // text that Japanese and Western text uses, beyond Latin-1
  foreign, // what neither uses, or what no text holds
};

// The least count of kana that makes text without spaces UTF-16.
constexpr std::size_t UTF16_LEAST_KANA = 2;

struct kind_range {
  char32_t first, last;
  kind what;
};

// The kinds of the characters beyond ASCII, in order; what lies between
// the ranges is foreign.
constexpr kind_range KINDS[] = {
    {0x00A0, 0x00BF, kind::neutral},   // Latin-1's signs
    {0x00C0, 0x00D6, kind::letter},    // Latin-1's letters, less × and ÷
    {0x00D7, 0x00D7, kind::neutral},   //
    {0x00D8, 0x00F6, kind::letter},    //
    {0x00F7, 0x00F7, kind::neutral},   //
    {0x00F8, 0x017F, kind::letter},    // and Latin Extended-A
    {0x0180, 0x024F, kind::neutral},   // Latin Extended-B
    {0x0300, 0x036F, kind::mark},      // combining diacritical marks
    {0x0370, 0x04FF, kind::neutral},   // Greek and Cyrillic
    {0x1E00, 0x1FFF, kind::neutral},   // Latin and Greek, extended
    {0x2000, 0x23FF, kind::common},    // punctuation, currency, letterlike
                                       // symbols, arrows, mathematics
    {0x2460, 0x2BFF, kind::common},    // enclosed numbers, box drawing,
                                       // shapes, symbols, dingbats
    {0x3000, 0x30FF, kind::common},    // CJK punctuation, hiragana, katakana
    {0x31F0, 0x31FF, kind::common},    // small katakana
    {0x3200, 0x33FF, kind::neutral},   // enclosed and squared CJK
    {0x4E00, 0x9FFF, kind::neutral},   // CJK ideographs: those in everyday
                                       // use are common (jis_kanji.h)
    {0xF900, 0xFAFF, kind::neutral},   // CJK compatibility ideographs
    {0xFE00, 0xFE0F, kind::neutral},   // variation selectors
    {0xFE10, 0xFE1F, kind::common},    // vertical forms
    {0xFE30, 0xFE6F, kind::common},    // CJK compatibility and small forms
    {0xFF00, 0xFFEF, kind::common},    // full-width and half-width forms
    {0x1F000, 0x1FAFF, kind::common},  // emoji and other pictographs
    {0x20000, 0x3FFFF, kind::neutral}, // CJK ideographs, extensions
};

// Returns the kind of the character `c`.
kind kind_of(char32_t c) {
  if (c < 0x80) {
    const bool control =
        (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') ||
        c == 0x7F;
    return control ? kind::control : kind::plain;
  }
  if (is_jis_level_1_kanji(c))
    return kind::common;
  const auto *after = std::upper_bound(
      std::begin(KINDS), std::end(KINDS), c,
      [](char32_t x, const kind_range &r) { return x < r.first; });
  if (after == std::begin(KINDS) || c > std::prev(after)->last)
    return kind::foreign;
  return std::prev(after)->what;
}

// Weighs the characters of one reading, in order.
struct weighing {
  bool foreign = false;    // a character that text does not use
  std::size_t common = 0;  // common characters
  std::size_t kana = 0;    // of them, kana of either width
  bool latin_word = false; // a word of Latin script with a letter beyond
                           // ASCII, and at least two ASCII letters
  bool spaced = false;     // TAB, LF, CR or space came
  std::size_t others = 0;  // characters other than spaces
  // The word being read: its ASCII letters, and whether it has a letter
  // beyond ASCII.
  std::size_t ascii_letters = 0;
  bool beyond_ascii = false;
  kind last_kind = kind::plain;
  bool last_ascii_letter = false;

  // Weighs the next character, `c`; `controls` says whether ASCII
  // controls are text in this reading.
  void take(char32_t c, bool controls) {
    const kind k = kind_of(c);
    const bool space = c == '\t' || c == '\n' || c == '\r' || c == ' ';
    spaced |= space;
    others += !space;
    const bool ascii_letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // A mark combines with the letter before it, as in text whose accented
    // letters are decomposed, where that letter is ASCII.
    const bool mark =
        k == kind::mark && (last_ascii_letter || last_kind == kind::mark);
    foreign |= k == kind::foreign || (k == kind::mark && !mark) ||
               (k == kind::control && !controls);
    common += k == kind::common;
    kana += (c >= 0x3040 && c <= 0x30FF) || (c >= 0xFF61 && c <= 0xFF9F);
    if (ascii_letter || k == kind::letter || mark) {
      ascii_letters += ascii_letter;
      beyond_ascii |= !ascii_letter;
    } else {
      end_word();
    }
    last_kind = k;
    last_ascii_letter = ascii_letter;
  }

  // Counts the word that the last character ended.
  void end_word() {
    latin_word |= beyond_ascii && ascii_letters >= 2;
    ascii_letters = 0;
    beyond_ascii = false;
  }
};

// Returns whether the weighing `w` of `data`, which is well-formed UTF-8,
// says UTF-8 rather than Shift-JIS: a word of Latin script, which
// Shift-JIS would read as half-width katakana glued to ASCII letters; two
// common characters; or one, and a Shift-JIS reading that is odd. A
// Shift-JIS kanji of the second level whose trail byte starts a sequence
// may make one common character, and then the rest reads as kanji too.
bool says_utf8(weighing &w, bytes data) {
  w.end_word();
  return !w.foreign && (w.latin_word || w.common >= 2 ||
                        (w.common >= 1 && shift_jis_oddities(data) >= 1));
}

// Returns whether the UTF-16 text of `data`, in the byte order `big`,
// reads as text.
bool utf16_text(bytes data, bool big) {
  weighing w;
  const std::size_t units = data.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const unsigned high = data[2 * i + (big ? 0 : 1)];
    const unsigned low = data[2 * i + (big ? 1 : 0)];
    return high << 8 | low;
  };
  for (std::size_t i = 0; i < units && !w.foreign; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == units)
        break; // cut short by the end of the bytes judged
      const char32_t next = unit(++i);
      if (next < 0xDC00 || next > 0xDFFF)
        return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
    }
    w.take(c, false);
  }
  // Text has spaces or line ends, and these put a NUL byte beside their
  // code, which Shift-JIS text and ASCII never have. Binary data has
  // characters that no text uses, and NUL-separated records pair their
  // bytes into such characters too. Japanese text without either (a 0x1A
  // may end the bytes judged early, as U+xx1A is one) is UTF-16 when much
  // of it is kana, which Shift-JIS and ASCII read as UTF-16 make only of
  // a "0" and the byte after it, and the Shift-JIS reading is odd.
  return !w.foreign && w.others >= 2 &&
         (w.spaced ||
          (w.kana >= UTF16_LEAST_KANA && w.common >= 4 &&
           4 * w.kana >= w.others && shift_jis_oddities(data) >= 1));
}

} // namespace

bool reads_as_utf8(bytes data) {
  weighing w;
  for (std::size_t i = 0; i < data.size() && !w.foreign;) {
    const unsigned char lead = data[i];
    // The length of the sequence, and the range of its second byte, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length;
    unsigned char least = 0x80, most = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      least = lead == 0xE0 ? 0xA0 : 0x80;
      most = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      least = lead == 0xF0 ? 0x90 : 0x80;
      most = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == data.size())
        return says_utf8(w, data); // cut short by the end of the bytes judged
      const unsigned char next = data[i + k];
      if (next < (k == 1 ? least : 0x80) || next > (k == 1 ? most : 0xBF))
        return false;
      c = c << 6 | (next & 0x3F);
    }
    w.take(c, true);
    i += length;
  }
  return says_utf8(w, data);
}

std::optional<platform::note> reads_as_utf16(bytes data) {
  if (utf16_text(data, false))
    return platform::note::utf16le;
  if (utf16_text(data, true))
    return platform::note::utf16be;
  return std::nullopt;
}

} // namespace hwkref
