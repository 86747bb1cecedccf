#include "filter/verdict.h"

#include "filter/byte_classes.h"

#include <algorithm>

namespace hwkref {
namespace {

// A byte order mark, and the note for input that starts with it.
struct byte_order_mark {
  unsigned char bytes[3];
  std::size_t size;
  platform::note what;
};

const byte_order_mark MARKS[] = {
    {{0xEF, 0xBB, 0xBF}, 3, platform::note::utf8_marked},
    {{0xFF, 0xFE}, 2, platform::note::utf16_marked},
    {{0xFE, 0xFF}, 2, platform::note::utf16_marked},
};

// Returns whether `kana` is one of the half-width ｡､･, which end a
// sentence or a word.
bool is_halfwidth_stop(unsigned kana) {
  return kana == 0xA1 || kana == 0xA4 || kana == 0xA5;
}

// Returns whether `kana` is a half-width katakana letter, ｦ to ﾝ.
bool is_halfwidth_letter(unsigned kana) { return kana >= 0xA6 && kana <= 0xDD; }

// Returns whether the half-width katakana `kana` may follow `before`, the
// one before it or 0: a small kana, the long vowel mark and the sound
// marks follow a kana.
bool follows_well(unsigned kana, unsigned before) {
  const bool follower = (kana >= 0xA7 && kana <= 0xB0) || kana >= 0xDE;
  return !follower || before >= 0xA6;
}

} // namespace

std::optional<platform::note> judge_start(bytes start, bool text_mode) {
  for (const byte_order_mark &mark : MARKS) {
    if (start.size() >= mark.size &&
        std::equal(mark.bytes, mark.bytes + mark.size, start.begin()))
      return mark.what;
  }
  if (auto utf16 = reads_as_utf16(start))
    return utf16;
  if (reads_as_utf8(start))
    return platform::note::utf8;
  if (reads_as_euc_jp(start))
    return platform::note::euc_jp;
  // Binary mode keeps every CR, so such lines stay apart.
  if (text_mode && has_mac_line_ends(start))
    return platform::note::mac_line_ends;
  return std::nullopt;
}

bool has_mac_line_ends(bytes data) {
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const unsigned char byte = data[i];
    // Text has no LF here, and no control but TAB, FF and ESC: binary data
    // has them.
    if (byte < 0x20 && byte != '\t' && byte != '\f' && byte != 0x1B &&
        byte != '\r')
      return false;
    // A CR, or the last of a run of them. A byte after a lead byte is its
    // trail byte, even a CR: it ends no line.
    line_ends += byte == '\r' && (i + 1 == data.size() || data[i + 1] != '\r');
    i += is_lead_byte(byte);
  }
  // Of two line ends, the first has text after it.
  return line_ends >= 2;
}

std::size_t shift_jis_oddities(bytes data) {
  std::size_t odd = 0;
  unsigned kana_before = 0;  // the half-width katakana before, else 0
  unsigned kana_before2 = 0; // and the one before that
  unsigned last_lead = 0;    // the lead byte of the kanji before, else 0
  std::size_t same_lead = 0; // kanji in a row with that lead byte
  for (std::size_t i = 0; i < data.size();) {
    const unsigned char byte = data[i];
    if (is_halfwidth_katakana(byte)) {
      odd += !follows_well(byte, kana_before);
      // A kana set between two of ｡､･ is odd: EUC-JP text makes it of
      // each kana and punctuation of its own.
      odd += is_halfwidth_stop(byte) && is_halfwidth_letter(kana_before) &&
             is_halfwidth_stop(kana_before2);
      kana_before2 = kana_before;
      kana_before = byte;
      last_lead = 0;
      ++i;
      continue;
    }
    kana_before = kana_before2 = 0;
    if (!is_lead_byte(byte)) {
      odd += byte == 0x80;
      last_lead = 0;
      ++i;
      continue;
    }
    if (byte == 0xA0 || byte >= 0xFD) {
      ++odd;
      ++i;
      continue;
    }
    if (i + 1 == data.size())
      break; // cut short by the end of the bytes judged
    const unsigned char trail = data[i + 1];
    odd += trail < 0x40 || trail == 0x7F || trail > 0xFC || byte == 0x85 ||
           byte == 0x86 || byte == 0xEB || byte == 0xEC ||
           (byte >= 0xEF && byte <= 0xF9);
    // Kanji are ordered by reading, so three in a row of one lead byte
    // would be three words of much the same sound.
    const bool kanji = byte >= 0x88;
    same_lead = kanji && byte == last_lead ? same_lead + 1 : 1;
    last_lead = kanji ? byte : 0;
    odd += same_lead == 3;
    i += 2;
  }
  return odd;
}

} // namespace hwkref
