#include "judge/readings.h"

#include "judge/text_model.h"

#include <algorithm>

namespace hwkref {
namespace {

// Scores the characters of one reading, in order.
struct scorer {
  reading r;
  model::character_class before = model::space;
  char32_t last = 0; // the character before

  // Takes the next character, `c`.
  void take(char32_t c) {
    const model::character_class k = model::class_of(c);
    const std::size_t kana = model::kana_index(c);
    const std::size_t kana_before = model::kana_index(last);
    if (kana_before != model::KANA && kana != model::KANA) {
      r.cost += model::KANA_PAIR_COST[kana_before * model::KANA + kana];
    } else {
      int cost = static_cast<int>(model::PAIR_COST[before][k] +
                                  model::char_cost(c, k));
      if (k == model::kanji && before == model::kanji && c < 0x10000 &&
          last < 0x10000)
        cost += model::kanji_pair_seen(last, c) ? model::KANJI_PAIR_SEEN_COST
                                                : model::KANJI_PAIR_UNSEEN_COST;
      r.cost += static_cast<unsigned>(std::max(cost, 0));
    }
    before = k;
    last = c;
    ++r.characters;
    r.controls += k == model::control;
    r.end_marks += c == 0x1A;
    r.others += k == model::other;
    r.beyond_ascii += c >= 0x80;
  }

  // Returns the reading, where `cut` says whether the bytes ended inside a
  // sequence and `whole` whether the input ends there too.
  reading end(bool whole) {
    if (cut && whole)
      undecodable();
    return r;
  }

  bool cut = false; // the bytes ended inside a sequence

  // Takes a byte sequence that is no character; what follows it starts
  // afresh.
  void undecodable() {
    r.cost += UNDECODABLE_COST;
    ++r.undecodable;
    before = model::space;
    last = 0;
  }
};

// A JIS X 0212 character in EUC-JP, which Shift-JIS lacks: a kanji of the
// rarest kind, as the model has none of them.
constexpr char32_t SUPPLEMENTARY_KANJI = 0x20000;

reading read_shift_jis(bytes data, bool whole) {
  scorer s;
  const std::size_t size = data.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned byte = data[i];
    if (byte < 0x80) {
      s.take(byte);
      ++i;
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      s.take(0xFF61 + (byte - 0xA1));
      ++i;
    } else if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
      s.undecodable();
      ++i;
    } else if (i + 1 == size) {
      s.cut = true; // by the end of the bytes
      break;
    } else if (const char32_t c = shift_jis_pair(byte, data[i + 1])) {
      s.take(c);
      i += 2;
    } else {
      s.undecodable();
      // A trail byte that no lead byte takes starts a character of its own.
      i += data[i + 1] < 0x40 ? 1 : 2;
    }
  }
  return s.end(whole);
}

reading read_utf8(bytes data, bool whole) {
  scorer s;
  const std::size_t size = data.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned lead = data[i];
    if (lead < 0x80) {
      s.take(lead);
      ++i;
      continue;
    }
    // The length of the sequence, and the range of its second byte, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length;
    unsigned least = 0x80, most = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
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
      s.undecodable();
      ++i;
      continue;
    }
    char32_t c = lead & (0x7F >> length);
    std::size_t k = 1;
    for (; k < length && i + k < size; ++k) {
      const unsigned next = data[i + k];
      if (next < (k == 1 ? least : 0x80) || next > (k == 1 ? most : 0xBF))
        break;
      c = c << 6 | (next & 0x3F);
    }
    if (k == length) {
      s.take(c);
    } else if (i + k == size) {
      s.cut = true; // by the end of the bytes
      break;
    } else {
      s.undecodable();
    }
    i += k;
  }
  return s.end(whole);
}

// Returns the Shift-JIS double-byte character of JIS X 0208's row `row`
// and column `column`, 1-94, as its code point.
char32_t jis_character(unsigned row, unsigned column) {
  const unsigned lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  const unsigned trail =
      row % 2 == 1 ? column + (column <= 63 ? 0x3F : 0x40) : column + 0x9E;
  return shift_jis_pair(lead, trail);
}

reading read_euc_jp(bytes data, bool whole) {
  scorer s;
  const std::size_t size = data.size();
  auto is_euc_byte = [](unsigned b) { return b >= 0xA1 && b <= 0xFE; };
  for (std::size_t i = 0; i < size;) {
    const unsigned byte = data[i];
    if (byte < 0x80) {
      s.take(byte);
      ++i;
      continue;
    }
    const std::size_t length = byte == 0x8F ? 3 : 2;
    if (byte != 0x8E && byte != 0x8F && !is_euc_byte(byte)) {
      s.undecodable();
      ++i;
    } else if (i + length > size) {
      s.cut = true; // by the end of the bytes
      break;
    } else if (byte == 0x8E) {
      const unsigned next = data[i + 1];
      if (next >= 0xA1 && next <= 0xDF) {
        s.take(0xFF61 + (next - 0xA1));
        i += 2;
      } else {
        s.undecodable();
        ++i;
      }
    } else if (byte == 0x8F) {
      if (is_euc_byte(data[i + 1]) && is_euc_byte(data[i + 2])) {
        s.take(SUPPLEMENTARY_KANJI);
        i += 3;
      } else {
        s.undecodable();
        ++i;
      }
    } else if (const char32_t c = is_euc_byte(data[i + 1])
                                      ? jis_character(byte - 0xA0,
                                                      data[i + 1] - 0xA0)
                                      : 0) {
      s.take(c);
      i += 2;
    } else {
      s.undecodable();
      i += is_euc_byte(data[i + 1]) ? 2 : 1;
    }
  }
  return s.end(whole);
}

reading read_utf16(bytes data, bool big, bool whole) {
  scorer s;
  const std::size_t units = data.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const unsigned high = data[2 * i + (big ? 0 : 1)];
    const unsigned low = data[2 * i + (big ? 1 : 0)];
    return high << 8 | low;
  };
  s.cut = data.size() % 2 != 0;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t c = unit(i);
    if (c < 0xD800 || c > 0xDFFF) {
      s.take(c);
    } else if (c >= 0xDC00) {
      s.undecodable();
    } else if (i + 1 == units) {
      s.cut = true; // by the end of the bytes
      break;
    } else if (const char32_t next = unit(i + 1);
               next >= 0xDC00 && next <= 0xDFFF) {
      s.take(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else {
      s.undecodable();
    }
  }
  return s.end(whole);
}

} // namespace

char32_t shift_jis_pair(unsigned lead, unsigned trail) {
  std::size_t l;
  if (lead >= 0x81 && lead <= 0x9F)
    l = lead - 0x81;
  else if (lead >= 0xE0 && lead <= 0xFC)
    l = lead - 0xE0 + 31;
  else
    return 0;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
    return 0;
  const std::size_t t = trail - 0x40 - (trail > 0x7F);
  return model::SHIFT_JIS[l * model::SHIFT_JIS_TRAILS + t];
}

reading read_as(encoding e, bytes data, bool whole) {
  switch (e) {
  case encoding::shift_jis:
    return read_shift_jis(data, whole);
  case encoding::utf8:
    return read_utf8(data, whole);
  case encoding::euc_jp:
    return read_euc_jp(data, whole);
  case encoding::utf16le:
    return read_utf16(data, false, whole);
  case encoding::utf16be:
    return read_utf16(data, true, whole);
  }
  return {};
}

} // namespace hwkref
