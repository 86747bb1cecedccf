// Input that is not Shift-JIS text.
//
// hwkref converts whatever it is given, but text in another encoding comes
// out changed without being converted: UTF-8 from most editors and web
// pages, UTF-16 from a redirect of Windows PowerShell. The start of the
// input shows it: a byte order mark, or failing that the first read. Such
// input gets a note on standard error, with how to convert it first, and
// the run ends with status 1; the output is the same either way. Only the
// bytes as they came are looked at, before text mode drops any CR or cuts
// at a 0x1A.
#ifndef HWKREF_FILTER_INPUT_CHECK_H
#define HWKREF_FILTER_INPUT_CHECK_H

#include "platform/platform.h"
#include "textstream/input.h"

#include <cstddef>
#include <optional>
#include <span>

namespace hwkref {

struct input_check {
  unsigned char start[3]; // the first bytes, while they may be a mark
  std::size_t start_size = 0;
  bool settled = false; // the start has shown what the input is
  bool foreign = false; // the input looks like UTF-8 or UTF-16
};

// Shows `check` the bytes of each read of `in`, as they came, until they
// settle what the input looks like; the note, if any, is written then,
// before the read's bytes are delivered.
void watch_input(input_stream &in, input_check &check);

// Settles `check` at the end of the input when the bytes before it could
// still have been the start of a byte order mark: they were not one.
void settle_at_end(input_stream &in, input_check &check);

// The least count of sequences of three or four bytes that marks the first
// read as UTF-8 text. Japanese in UTF-8 is almost all such sequences;
// Shift-JIS text is never well-formed UTF-8 for long, as its kana and
// punctuation start with 0x81-0x9F, which only continue a UTF-8 sequence.
inline constexpr std::size_t UTF8_LEAST_LONG_SEQUENCES = 4;

// Returns whether `data` looks like UTF-8 text: well-formed throughout (a
// sequence cut short by the end of `data` aside), with at least
// UTF8_LEAST_LONG_SEQUENCES sequences of three or four bytes.
bool looks_like_utf8(std::span<const unsigned char> data);

// The least count of NUL bytes that marks the first read as UTF-16 text.
inline constexpr std::size_t UTF16_LEAST_NULS = 4;

// Returns the conversion for `data` when it looks like UTF-16 text without
// a byte order mark: at least UTF16_LEAST_NULS of its NUL bytes, the high
// halves of ASCII characters, stand at odd offsets (little-endian) or even
// ones (big-endian), three times as many as at the other, and no two-byte
// unit is NUL whole, as no text holds U+0000. Shift-JIS text has no NUL
// bytes, and binary data has them at both.
std::optional<platform::conversion>
utf16_without_mark(std::span<const unsigned char> data);

} // namespace hwkref

#endif
