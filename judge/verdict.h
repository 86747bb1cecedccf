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
// they came, gathered across reads, or all of it when it is shorter,
// whatever 0x1A bytes they hold: text mode ends the input at the first
// one, but the bytes after it still tell what the input is. So it is the
// same however the bytes arrive: at once, one at a time, or with pauses.
// Output is not held back for it: the note comes when the start is all in
// hand, and the status at the end.
//
// Each encoding's reading of the bytes is scored by one model of real
// text, and another encoding is judged only when its reading is clearly
// more likely text than the Shift-JIS reading of the same bytes; where the
// two are about as likely, Shift-JIS wins. A page that declares its
// charset says what it is, when its bytes read well so. Data, which holds
// controls that text does not, is never judged.
#ifndef HWKREF_JUDGE_VERDICT_H
#define HWKREF_JUDGE_VERDICT_H

#include "judge/readings.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hwkref {

// The bytes judged: as many as one read of a file brings, so that from a
// file the verdict is drawn on all of the first read, and from a pipe on
// more than its first reads; the head of any page, where its first
// Japanese text stands.
inline constexpr std::size_t JUDGED_SIZE = 128 * 1024;

// Of the bytes judged, how many the readings score, from a little before
// the first byte that is not plain ASCII text: plenty to tell the
// encodings apart, and few enough to score five times in well under a
// millisecond.
inline constexpr std::size_t SCORED_SIZE = 16 * 1024;

// How much more likely text another encoding's reading must be than the
// Shift-JIS reading, in eighths of a bit for each byte that is not plain
// ASCII, and the fewest such bytes it is counted over: a short input
// needs the whole of MARGIN * LEAST_EVIDENCE.
inline constexpr std::int64_t MARGIN = 6;
inline constexpr std::size_t LEAST_EVIDENCE = 32;

// The margin of UTF-16 where the Shift-JIS reading holds controls, as data
// does: NUL-separated records of short names read as UTF-16 of a letter
// each, and their NULs cost the Shift-JIS reading much.
inline constexpr std::int64_t DATA_MARGIN = 3 * MARGIN;

// A verdict: the note, and whether the charset the input declares drew it.
struct verdict {
  platform::note what;
  bool declared = false;
  friend bool operator==(const verdict &, const verdict &) = default;
};

// How the readings of the start were weighed.
struct weighing {
  std::optional<hwkref::verdict> judged;
  // The foreign reading that scored best, if any competed: data and plain
  // ASCII have none.
  std::optional<encoding> candidate;
  // Its score less the Shift-JIS reading's, in eighths of a bit for each
  // byte of evidence: above MARGIN (DATA_MARGIN among controls), it is
  // judged so.
  double margin = 0;
};

// Returns how the start of the input, `start`, was weighed. `text_mode`
// says whether CRs are dropped from the input, which makes lines ended by
// CR alone another format.
weighing weigh_start(bytes start, bool text_mode);

// Returns the verdict on the start of the input, or nothing for
// Shift-JIS, ASCII or data.
std::optional<verdict> judge_start(bytes start, bool text_mode);

// Returns whether the lines of `data` end in CR alone: it has two such
// line ends or more, no LF, and no control that text does not have. A CR
// that is the last of `data` ends a line only when `data` is the whole
// input, not when JUDGED_SIZE cut it.
bool has_mac_line_ends(bytes data);

} // namespace hwkref

#endif
