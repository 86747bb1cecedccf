// The notes the filter writes on standard error, as plainly as they can be
// put: the note on the start of the input, drawn once it is all in hand,
// and the notes on what text mode dropped, told at the end. The texts are
// the program's own, and so is the verdict on the start (judge_start),
// which a table of inputs and verdicts holds to account (Filter.Verdicts):
// the model says which bytes are judged, and which notes come, whatever
// the reads are. The yardstick the tests and the fuzzer hold the real
// code to.
#ifndef HWKREF_TESTS_NOTES_MODEL_H
#define HWKREF_TESTS_NOTES_MODEL_H

#include "filter/byte_classes.h"
#include "judge/verdict.h"
#include "textstream/output.h"
#include "textstream/report.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hwkref::test {

// Returns the note `what` as the program writes it, with the advice of a
// POSIX system, which the tests link.
inline std::string note_text(platform::note what, bool declared = false) {
  char text[4096];
  return std::string(text,
                     hwkref::note_text(what, text, sizeof text, declared)) +
         "\n";
}

// How standard input is read.
struct reading {
  std::vector<std::size_t> sizes = {}; // the most each read gives, in turn
  bool repeat = false; // `sizes` start over after the last, else no limit
  std::size_t fails_at = static_cast<std::size_t>(-1); // a read fails here
  bool device = false;
  bool text = true;
};

// Returns the reads that the filter makes of `input`, each as it came: at
// most the next of the sizes and the stream's buffer, up to a failure, the
// end of the input, or in text mode a read that holds a 0x1A. In text mode,
// from a device, a read that ends in a CR and holds no 0x1A is followed by
// a read of one byte, for the byte after the CR.
inline std::vector<std::string> model_reads(const std::string &input,
                                            const reading &how) {
  std::vector<std::string> reads;
  std::size_t at = 0;
  std::size_t index = 0;
  auto next_read = [&](std::size_t wanted) {
    std::size_t most = wanted;
    if (index < how.sizes.size() || (how.repeat && !how.sizes.empty()))
      most = std::min(most, how.sizes[index % how.sizes.size()]);
    most = std::min({most, input.size() - at, how.fails_at - at});
    ++index;
    reads.push_back(input.substr(at, most));
    at += most;
  };
  while (at < input.size() && at < how.fails_at) {
    next_read(STREAM_BUFFER_SIZE);
    const std::string &read = reads.back();
    if (how.text && read.find('\x1A') != std::string::npos)
      break;
    if (how.text && how.device && !read.empty() && read.back() == '\r' &&
        at < input.size() && at < how.fails_at) {
      next_read(1);
      if (reads.back() == "\x1A")
        break;
    }
  }
  return reads;
}

// Returns the bytes that the filter takes in from `reads`: all of them, up
// to the first 0x1A in text mode, which ends the input.
inline std::string model_taken(const std::vector<std::string> &reads,
                               bool text) {
  std::string taken;
  for (const std::string &read : reads)
    taken += read;
  return text ? taken.substr(0, taken.find('\x1A')) : taken;
}

// Returns the note on the start of the input read in `reads`, or "": the
// verdict on its first JUDGED_SIZE bytes as they came, 0x1A bytes and
// all, or all of them when fewer. When the input is `file`, a regular
// file, they are its first bytes, read on past a 0x1A; else they are what
// the reads brought, which stop at the read that holds the 0x1A.
inline std::string
model_start_note(const std::vector<std::string> &reads, bool text = true,
                 const std::optional<std::string> &file = std::nullopt) {
  std::string start;
  if (file) {
    start = *file;
  } else {
    for (const std::string &read : reads)
      start += read;
  }
  const auto verdict =
      judge_start({reinterpret_cast<const unsigned char *>(start.data()),
                   std::min(start.size(), JUDGED_SIZE)},
                  text);
  return verdict ? note_text(verdict->what, verdict->declared) : "";
}

// Returns the notes on what text mode dropped from the input read in
// `reads`: a CR, or a run of them, that ends a line other than the last,
// read from the start in pairs where a lead byte takes the byte after it,
// a CR too; and text other than CR, LF and 0x1A after the 0x1A that ended
// the input, looked for in `file`, the whole input, when it is a regular
// file, else in the read that held that 0x1A.
inline std::string
model_end_notes(const std::vector<std::string> &reads,
                const std::optional<std::string> &file = std::nullopt) {
  const std::string text = model_taken(reads, true);
  std::string notes;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\r' && text[i + 1] != '\r' && text[i + 1] != '\n') {
      notes += note_text(platform::note::carriage_return);
      break;
    }
    i += is_lead_byte(static_cast<unsigned char>(text[i]));
  }
  for (const std::string &read : reads) {
    const std::size_t mark = read.find('\x1A');
    if (mark == std::string::npos)
      continue;
    const std::string &after = file ? *file : read;
    if (after.find_first_not_of("\r\n\x1A", after.find('\x1A')) !=
        std::string::npos)
      notes += note_text(platform::note::end_mark);
    break;
  }
  return notes;
}

} // namespace hwkref::test

#endif
