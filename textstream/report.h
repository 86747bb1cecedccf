// Diagnostics on standard error.
#ifndef HWKREF_TEXTSTREAM_REPORT_H
#define HWKREF_TEXTSTREAM_REPORT_H

#include "textstream/modes.h"

#include <cstddef>
#include <initializer_list>

namespace hwkref {

// Sets the handle and mode that diagnostics go to.
void set_diagnostic_handle(const handle_mode &mode);

// Returns the handle that diagnostics go to.
platform::handle diagnostic_handle();

struct output_stream;

// Tells that diagnostics go where `output` goes, the same pipe, file or
// terminal, as after `2>&1`; nullptr, the start, that they go elsewhere.
// Every message then starts on a line of its own, and a note comes after
// all output so far.
void share_diagnostics_with(output_stream *output);

// Writes `text`, a message marked with N_, in the user's language, and a
// line end to standard error. A failure to write it is ignored: there is
// nowhere left to report it.
void write_message(const char *text);

// Writes `format`, a message marked with N_, in the user's language, with
// each "%s" in it replaced by the next of `arguments`, as `write_message`
// does.
void write_formatted(const char *format,
                     std::initializer_list<const char *> arguments);

// Writes "hwkref: <fact>; <how to convert such input first>; <what is
// left to do then>", without the clauses that are empty, as
// `write_message` does: a note on input that the user most likely meant
// otherwise. `declared` says that the charset the input declares drew it.
// Where diagnostics share the output's place, all output so far is written
// out first, and a line end before the note when that output ends in the
// middle of a line, so that the note is not glued to it.
void write_note(platform::note what, bool declared = false);

// Copies the note `what`, as `write_note` writes it, in the user's
// language, but without the line end, into `out`, NUL-terminated and cut to
// fit its `size` bytes. Returns its length.
std::size_t note_text(platform::note what, char *out, std::size_t size,
                      bool declared = false);

// Writes "hwkref: <what> error: <the system's reason>" as `write_message`
// does.
void report(const char *what, int error);

// Reports the failure as `report` does and ends the process with status 1.
[[noreturn]] void fail(const char *what, int error);

} // namespace hwkref

#endif
