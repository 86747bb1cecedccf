// Text-mode standard input.
//
// In text mode every CR is dropped wherever it stands, and the first 0x1A
// byte ends the input for good: it is dropped with everything after it. In
// binary mode the bytes come as they are. Before each read that may wait
// the tied output stream is written out, so output never waits behind a
// read: on a terminal a line comes back as soon as it is typed.
#ifndef HWKREF_TEXTSTREAM_INPUT_H
#define HWKREF_TEXTSTREAM_INPUT_H

#include "textstream/modes.h"
#include "textstream/output.h"

#include <cstddef>
#include <cstdint>

namespace hwkref {

inline constexpr unsigned char END_OF_FILE_MARK = 0x1A;

struct input_stream {
  handle_mode mode;
  output_stream *tie = nullptr; // written out before every read that may wait
  // How much of a regular input file, as large as it was at the start, is
  // left to read while output goes to a regular file too. Reads of an
  // ordinary file find those bytes there at once, and nobody waits for the
  // output, so it is held back across them. Beyond them, or after a read
  // that came back short, the next read may wait (for the writer of a live
  // file, as of a kernel trace pipe or a FUSE file system), and all output
  // goes before it, as it does before every read of a pipe or terminal.
  std::uint64_t unread_at_start = 0;
  bool last_read_short = false;
  std::size_t begin = 0; // the delivered bytes not yet taken
  std::size_t end = 0;
  bool end_seen = false; // a 0x1A was read: the input is over for good
  bool failed = false;   // a read failed: the input is over for good
  int error = 0;         // the system's code for the failure
  // A device's read of nothing came in place of the byte after a CR: the
  // next refill gives the end of input it stood for.
  bool end_pending = false;
  // Of a regular input file, how many bytes were there at the start
  // beyond those read so far: reads find them at once, without waiting.
  std::uint64_t file_left = 0;
  // Shown the bytes of each read as they came, before any CR is dropped or
  // 0x1A cut, for as long as it returns true; and, from a regular file, the
  // bytes that the file holds past the 0x1A that ended text input, read
  // ahead while it wants them (such reads cannot wait). `watcher_context`
  // is handed back to it.
  bool (*watcher)(void *context, input_stream &in, const unsigned char *data,
                  std::size_t size) = nullptr;
  void *watcher_context = nullptr;
  // What text mode dropped that the user may not have meant, told at the
  // end: text after the 0x1A that ended the input (CR, LF and further 0x1A
  // bytes after it are only how DOS files end), found in the file itself
  // when the input is a regular file, else in the read that held the
  // 0x1A; and a CR inside a line, which the watcher finds.
  bool text_after_end_mark = false;
  bool carriage_return_in_line = false;
  unsigned char buffer[STREAM_BUFFER_SIZE];
};

// Writes a note on standard error for each thing text mode dropped that
// the user may not have meant, with how to convert such input first.
// Returns whether it wrote any: the output is then not all that the user
// may have wanted, and the run must not end as if it were.
bool tell_what_text_mode_dropped(const input_stream &in);

// Reads into the empty buffer until it holds at least one byte to deliver.
// Returns false at the end of input, which lasts for good after a 0x1A or a
// failed read; after a read of 0 bytes the next call reads again.
bool refill_input(input_stream &in);

} // namespace hwkref

#endif
