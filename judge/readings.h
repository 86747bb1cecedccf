// The readings of the start of the input: its bytes decoded as Shift-JIS
// and as each encoding it may be in instead, each scored by the model of
// text (text_model.h). A reading that is more likely text costs less.
#ifndef HWKREF_JUDGE_READINGS_H
#define HWKREF_JUDGE_READINGS_H

#include <cstddef>
#include <cstdint>
#include <span>

namespace hwkref {

using bytes = std::span<const unsigned char>;

// The encodings the bytes are read in.
enum class encoding { shift_jis, utf8, euc_jp, utf16le, utf16be };

inline constexpr std::size_t ENCODINGS = 5;

// What one reading of the bytes cost.
struct reading {
  std::uint64_t cost = 0;       // in the model's units, undecodable
                                // sequences included
  std::size_t characters = 0;   // characters decoded
  std::size_t undecodable = 0;  // byte sequences no character of it
  std::size_t controls = 0;     // controls that text does not hold
  std::size_t end_marks = 0;    // of them, 0x1A, which ends DOS text
  std::size_t others = 0;       // characters that text hardly holds
  std::size_t beyond_ascii = 0; // characters beyond ASCII
};

// What a byte sequence that the reading cannot decode costs: more than any
// character, as real text in that encoding has none.
inline constexpr std::uint64_t UNDECODABLE_COST = 320;

// Returns the reading of `data` in `e`. `whole` says that `data` ends
// where the input does, so that a sequence cut short there is undecodable;
// else it costs nothing, as the bytes after it are not there to say.
reading read_as(encoding e, bytes data, bool whole);

// Returns the code point of the Shift-JIS double-byte character `lead`
// `trail`, or 0 where it is none.
char32_t shift_jis_pair(unsigned lead, unsigned trail);

} // namespace hwkref

#endif
