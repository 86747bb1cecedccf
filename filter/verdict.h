// What the input is, judged from its start.
//
// hwkref converts whatever it is given, but text in another encoding or
// format comes out changed without being converted: UTF-8 from most
// editors and web pages, UTF-16 from a redirect of Windows PowerShell,
// EUC-JP from old Unix sites, and lines ended by CR alone from old Macs.
// Such input gets a note on standard error, with how to convert it first,
// and the run ends with status 1; the output is the same either way.
//
// The verdict is drawn from the first JUDGED_SIZE bytes of the input as
// they came, gathered across reads, or all of it when it is shorter; in
// text mode they end at the first 0x1A, where the input ends. So it is the
// same however the bytes arrive: at once, one at a time, or with pauses.
// Output is not held back for it: the note comes when the start is all in
// hand, and the status at the end.
//
// Shift-JIS text, ASCII and binary data are never judged. Another encoding
// is judged only when both readings of the bytes agree on it: its own reads
// as text, of characters that such text uses, and the Shift-JIS reading
// does not read as well (see each reading below).
#ifndef HWKREF_FILTER_VERDICT_H
#define HWKREF_FILTER_VERDICT_H

#include "platform/platform.h"

#include <cstddef>
#include <optional>
#include <span>

namespace hwkref {

// The bytes judged: as many as one read of a file brings, so that from a
// file the verdict is drawn on all of the first read, and from a pipe on
// more than its first reads; the head of any page, where its first
// Japanese text stands, and few enough to look at in a blink.
inline constexpr std::size_t JUDGED_SIZE = 128 * 1024;

using bytes = std::span<const unsigned char>;

// Returns the note for the start of the input, `start`, or nothing for
// Shift-JIS, ASCII or binary data. `text_mode` says whether CRs are
// dropped from the input, which makes lines ended by CR alone another
// format. A byte order mark settles it; failing that, UTF-16, UTF-8,
// EUC-JP and old Mac line ends are tried in turn.
std::optional<platform::note> judge_start(bytes start, bool text_mode);

// Returns whether `data` reads as UTF-8 text rather than as Shift-JIS.
bool reads_as_utf8(bytes data);

// Returns the note for UTF-16 without a byte order mark when `data` reads
// as such text, little-endian first.
std::optional<platform::note> reads_as_utf16(bytes data);

// Returns whether `data` reads as EUC-JP text rather than as Shift-JIS.
bool reads_as_euc_jp(bytes data);

// Returns how many things the Shift-JIS reading of `data` has that
// Shift-JIS text does not: bytes that are no Shift-JIS character (0x80,
// 0xA0, 0xFD-0xFF), a trail byte out of range, a lead byte of rows that no
// character set of Windows fills or of user-defined characters, and a
// small half-width katakana, long vowel mark or sound mark that follows no
// half-width katakana.
std::size_t shift_jis_oddities(bytes data);

// Returns whether the lines of `data` end in CR alone: it has two such
// line ends or more, no LF, and no control that text does not have.
bool has_mac_line_ends(bytes data);

} // namespace hwkref

#endif
