// The kanji in everyday use: the first level of JIS X 0208.
#ifndef HWKREF_FILTER_JIS_KANJI_H
#define HWKREF_FILTER_JIS_KANJI_H

namespace hwkref {

// Returns whether `c` is a kanji of the first level of JIS X 0208.
bool is_jis_level_1_kanji(char32_t c);

} // namespace hwkref

#endif
