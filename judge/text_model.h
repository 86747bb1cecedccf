// The model of text that each reading of the input is scored with.
//
// Text is a chain of character classes: a character costs what its class
// costs after the class of the character before it, and what it costs
// among the characters of its class. Both are -log2 of their share in real
// Japanese text, in eighths of a bit, learnt by tools/make_text_model.py
// (text_model.cpp is its output). A character the text never held costs
// what an unseen one of its class does: much, but no more than that.
// Within kana and kanji the chain looks at the character before itself:
// kana carry the grammar, and text strings kanji into words, where a
// misreading strings both at random.
#ifndef HWKREF_JUDGE_TEXT_MODEL_H
#define HWKREF_JUDGE_TEXT_MODEL_H

#include <cstddef>
#include <cstdint>

namespace hwkref::model {

// The classes, as tools/make_text_model.py orders them.
enum character_class : std::uint8_t {
  space,       // space, TAB, LF, CR, FF
  digit,       // 0-9
  letter,      // ASCII letters
  punctuation, // the rest of printable ASCII, and ESC
  latin,       // Latin letters beyond ASCII
  symbol,      // Latin-1's signs, general punctuation, arrows, shapes,
               // enclosed and squared forms, pictographs
  greek,       // Greek and Cyrillic
  hiragana,
  katakana,
  halfwidth,      // half-width katakana
  halfwidth_stop, // ｡｢｣､･, which stand between them
  kanji,
  fullwidth,   // CJK punctuation, full-width forms
  other,       // what Japanese and Western text hardly use: other scripts,
               // combining marks, private use, specials
  control,     // C0 and C1 controls but for spaces and ESC, and DEL
  CLASSES
};

// The costs are in eighths of a bit.
inline constexpr unsigned COST_UNIT = 8;

extern const std::uint8_t LOW_CLASS[256];     // of U+0000-U+00FF
extern const std::uint8_t BLOCK_CLASS[4096];  // of each 16 code points,
                                              // but ｡｢｣､･
extern const std::uint8_t PAIR_COST[CLASSES][CLASSES];
extern const std::uint8_t UNSEEN_COST[CLASSES];
extern const std::uint8_t CHAR_COST[65536];   // of the Basic Multilingual
                                              // Plane, given its class

// Within kana, a kana costs what it costs after the kana before it, in
// place of its class's cost and its cost among its class: U+3040-U+30FF
// by index.
inline constexpr std::size_t KANA = 0xC0;
extern const std::uint16_t KANA_PAIR_COST[KANA * KANA];

// Returns the index of `c` among the kana, or KANA where it is none.
inline std::size_t kana_index(char32_t c) {
  return c >= 0x3040 && c < 0x3100 ? c - 0x3040 : KANA;
}

// A kanji after a kanji costs KANJI_PAIR_SEEN_COST more (it is below 0)
// where their pair is in the filter of pairs that text holds, KANJI_PAIRS,
// and KANJI_PAIR_UNSEEN_COST more where it is not.
inline constexpr unsigned KANJI_PAIR_BITS = 20;
inline constexpr std::size_t KANJI_PAIR_WORDS = (1u << KANJI_PAIR_BITS) / 64;
extern const int KANJI_PAIR_SEEN_COST;
extern const int KANJI_PAIR_UNSEEN_COST;
extern const std::uint64_t KANJI_PAIRS[KANJI_PAIR_WORDS];

// Returns whether the pair of kanji `a` then `b` is in the filter: its
// one bit, hashed as tools/make_text_model.py hashes it.
inline bool kanji_pair_seen(char32_t a, char32_t b) {
  const std::uint32_t bit =
      static_cast<std::uint32_t>((a * 40503u + b) * 2654435761u) >>
      (32 - KANJI_PAIR_BITS);
  return KANJI_PAIRS[bit / 64] >> (bit % 64) & 1;
}

// Windows code page 932's double-byte characters: the code point of lead
// byte 0x81-0x9F, 0xE0-0xFC by index, and trail byte 0x40-0x7E,
// 0x80-0xFC by index; 0 where the pair is none.
inline constexpr std::size_t SHIFT_JIS_LEADS = 60;
inline constexpr std::size_t SHIFT_JIS_TRAILS = 188;
extern const std::uint16_t SHIFT_JIS[SHIFT_JIS_LEADS * SHIFT_JIS_TRAILS];

// Returns the class of the code point `c`.
inline character_class class_of(char32_t c) {
  if (c < 0x100)
    return static_cast<character_class>(LOW_CLASS[c]);
  if (c >= 0xFF60 && c < 0xFF66)
    return halfwidth_stop;
  if (c < 0x10000)
    return static_cast<character_class>(BLOCK_CLASS[c >> 4]);
  if (c >= 0x20000 && c < 0x40000)
    return kanji;
  return c >= 0x1F000 && c < 0x1FB00 ? symbol : other;
}

// Returns what `c`, of class `k`, costs among its class.
inline unsigned char_cost(char32_t c, character_class k) {
  return c < 0x10000 ? CHAR_COST[c] : UNSEEN_COST[k];
}

} // namespace hwkref::model

#endif
