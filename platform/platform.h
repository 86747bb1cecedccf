// The operations the text stream layer needs from the operating system.
//
// Each build links exactly one implementation: platform/posix on Unix,
// platform/win32 on Windows, and a scripted fake in the tests. Nothing above
// this interface knows which one it runs on.
#ifndef HWKREF_PLATFORM_PLATFORM_H
#define HWKREF_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace hwkref::platform {

// A descriptor on POSIX, a HANDLE on Windows.
using handle = std::intptr_t;
inline constexpr handle no_handle = -1;

// How a read or a write went.
enum class outcome {
  done,        // `count` bytes moved; a read of 0 bytes is the end of input
  interrupted, // a signal arrived before anything moved: try again
  would_block, // a non-blocking handle is not ready: wait, then try again
  failed,      // `error` holds the system's code for what went wrong
};

struct io_result {
  outcome status;
  std::size_t count;
  int error;
};

// Returns the handle of standard input (0), output (1) or error (2).
handle standard_handle(int index);

// What the stream layer knows of a regular file: which file it is, where
// the handle stands in it, and what size of write its file system prefers.
struct regular_file {
  std::uint64_t volume;   // the device or volume that holds the file
  std::uint64_t index[2]; // its number there: the volume and the number
                          // name one file
  std::uint64_t offset;   // where the handle stands: its next read falls
                          // there
  std::uint64_t size;
  std::size_t block_size;
  bool appends; // every write goes to the end of the file, wherever the
                // handle stands
};

// Which file a regular file is: the volume and the number there, as in
// regular_file.
struct file_identity {
  std::uint64_t volume;
  std::uint64_t index[2];
};

// Returns whether `a` and `b` are the same file.
inline bool same_file(const file_identity &a, const file_identity &b) {
  return a.volume == b.volume && a.index[0] == b.index[0] &&
         a.index[1] == b.index[1];
}

// Returns whether `a` and `b` are the same file.
inline bool same_file(const regular_file &a, const regular_file &b) {
  return same_file(file_identity{a.volume, {a.index[0], a.index[1]}},
                   file_identity{b.volume, {b.index[0], b.index[1]}});
}

// What a handle is, as far as the stream layer cares.
struct handle_info {
  bool device = false;              // a character device, such as a
                                    // terminal, a console or a serial port
  std::optional<regular_file> file; // a regular file on a disk
  // Which regular file the handle names, known from the first answer
  // about it: also for a file that has no place to stand in, a stream, and
  // where a later question failed. Output written to the file that is
  // read would be read back, however the file is read.
  std::optional<file_identity> identity;
  int error = 0; // the system's code when it could not say what the handle
                 // is; a handle that is not open is no such failure
};

// Returns what `h` is: a character device, a regular file, or neither (a
// pipe, a socket, a handle that is not open).
handle_info describe(handle h);

// Returns whether `h` is a terminal or a console, where a person types.
bool is_terminal(handle h);

// Returns whether `a` and `b` write to the same place: one pipe, file,
// terminal or console, as standard output and error do after `2>&1`.
// Returns false where the system cannot tell.
bool same_place(handle a, handle b);

// Prepares the process for its transfers: a write that the system refuses
// must fail and be reported, not end the process by a signal.
void prepare_process();

// Returns the block of inherited handle modes that the parent passed at
// start-up, or an empty span when there is none.
std::span<const unsigned char> inherited_mode_block();

// Reads at most `size` bytes from `h` into `buffer`.
io_result read(handle h, unsigned char *buffer, std::size_t size);

// Writes at most `size` bytes from `buffer` to `h`; it may write fewer.
io_result write(handle h, const unsigned char *buffer, std::size_t size);

// Blocks until `h` is ready for reading (or writing, when `for_writing`).
void wait_until_ready(handle h, bool for_writing);

// Moves `h` to the end of its file. Returns 0, or the system's error code.
int seek_to_end(handle h);

// Closes `h`. Returns 0, or the system's error code: some file systems
// (NFS, FUSE, disk quotas) report a failed write only here. A handle that
// was not open has nothing to lose, and gives 0.
int close(handle h);

// Whether lines of text on this system end in CR LF, as on Windows, rather
// than LF alone. The program's own messages on standard error follow it:
// only its output keeps CR LF everywhere.
extern const bool LINES_END_IN_CR_LF;

// What the program notes on standard error about its input: input in
// another encoding or format, which the program judges from its start and
// which ends the run with status 1, and what text mode dropped from text
// that the user may not have meant, told at the end.
enum class note {
  utf8_marked,     // UTF-8 that starts with a byte order mark
  utf8,            // UTF-8 without one
  utf16_marked,    // UTF-16 that starts with a byte order mark
  utf16le,         // UTF-16, little-endian, without one
  utf16be,         // UTF-16, big-endian, without one
  euc_jp,          // EUC-JP, the other legacy encoding of Japanese
  mac_line_ends,   // lines that end in CR alone, which would be joined
  end_mark,        // text after the 0x1A that ends the input
  carriage_return, // a CR inside a line of text with LF line ends
};

// Returns what the program saw: the note's first clause, the same on every
// system. `declared` says that the charset the input declares drew the
// verdict, which the clause then says.
const char *note_fact(note what, bool declared = false);

// How a user of this system converts such input first, with the commands
// this system has: words that say what to do, and the command that does
// it, which stays as it is in every language. Both are "" when there is
// nothing to do first. Each command reads the file IN and writes the
// converted page to PAGE, by way of the file OUT, and fails, with a
// status other than 0, when any of its steps fails. `declaration` is the
// command that then changes the charset PAGE declares to Shift_JIS,
// whichever quotes hold it, or "" where there is none to change.
struct advice {
  const char *words;
  const char *command;
  const char *declaration = "";
};

// Returns the advice that follows the note's fact.
advice note_advice(note what);

// Returns what is left to do after converting, the note's last clause,
// which the advice's declaration command, if any, follows: a page in
// another encoding declares it, and must then declare Shift_JIS; a file
// after whose 0x1A more than text may follow is not for hwkref if it is
// not text. Returns "" for the other notes.
const char *note_afterword(note what);

// Marks `text` as a message to translate: xgettext collects the texts so
// marked into po/hwkref.pot, and `translate` gives them in the user's
// language when they are written.
#define N_(text) text

// Returns `english`, a message marked with N_, in the user's language, or
// `english` itself where there is no translation. The first call, and only
// it, looks at the user's locale or interface language and the program's
// catalog, so a run that writes no message never does; from then on
// `error_text` gives the system's texts in the same language.
const char *translate(const char *english);

// Writes `size` bytes of `text`, a whole message with its line end, to `h`
// and returns true when `h` is a console, which takes characters rather
// than bytes; returns false, having written nothing, for any other handle.
bool write_to_console(handle h, const char *text, std::size_t size);

// Recodes `size` bytes of `text`, a whole message, in place into the bytes
// that a file or a pipe takes, within `capacity` bytes. Returns their count.
std::size_t encode_message(char *text, std::size_t size, std::size_t capacity);

// Copies the system's text for `error` into `out`, NUL-terminated and cut to
// fit `size` bytes, without a trailing line end. Returns its length.
std::size_t error_text(int error, char *out, std::size_t size);

// Ends the process with `status` at once, running nothing more.
[[noreturn]] void exit_process(int status);

} // namespace hwkref::platform

#endif
