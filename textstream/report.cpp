#include "textstream/report.h"

#include "textstream/output.h"
#include "textstream/retry.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

handle_mode diagnostic_mode{platform::standard_handle(2)};
output_stream *shared_output = nullptr;

// The most bytes a message has, its line end left out: room for a note
// whose advice, a command of a few hundred bytes, and whose words in
// Japanese, of three bytes a character in UTF-8, all come whole.
constexpr std::size_t MESSAGE_SIZE = 2048;

// Copies `format`, a message marked with N_, in the user's language, with
// each "%s" in it replaced by the next of `arguments`, into `out`,
// NUL-terminated and cut to fit its `size` bytes. Returns the length.
std::size_t format_message(const char *format,
                           std::initializer_list<const char *> arguments,
                           char *out, std::size_t size) {
  std::size_t length = 0;
  auto append = [&](const char *part, std::size_t count) {
    const std::size_t taken = std::min(count, size - 1 - length);
    std::memcpy(out + length, part, taken);
    length += taken;
  };
  auto next = arguments.begin();
  const char *rest = platform::translate(format);
  while (const char *mark = std::strstr(rest, "%s")) {
    append(rest, static_cast<std::size_t>(mark - rest));
    const char *argument = next != arguments.end() ? *next++ : "";
    append(argument, std::strlen(argument));
    rest = mark + 2;
  }
  append(rest, std::strlen(rest));
  out[length] = '\0';
  return length;
}

// Writes `text`, a whole message, and a line end to standard error, on a
// line of its own: after a line end where standard error goes where the
// output goes, and the output written there ends in the middle of a line.
void write_line(const char *text) {
  const bool line_end_first =
      shared_output != nullptr && shared_output->mid_line;
  if (shared_output != nullptr)
    shared_output->mid_line = false;
  char message[MESSAGE_SIZE + 16];
  // The messages are the program's own text, not converted text: in text
  // mode their lines end as the system's text files do.
  const bool cr = diagnostic_mode.text && platform::LINES_END_IN_CR_LF;
  std::size_t size = 0;
  if (line_end_first) {
    if (cr)
      message[size++] = '\r';
    message[size++] = '\n';
  }
  // Room is kept for the line end.
  const auto length = std::min(std::strlen(text), sizeof message - size - 2);
  std::memcpy(message + size, text, length);
  size += length;
  if (cr)
    message[size++] = '\r';
  message[size++] = '\n';

  platform::handle h = diagnostic_mode.handle;
  // A console takes the message's characters; a file or a pipe its bytes.
  if (platform::write_to_console(h, message, size))
    return;
  size = platform::encode_message(message, size, sizeof message);
  auto *data = reinterpret_cast<const unsigned char *>(message);
  while (size > 0) {
    platform::io_result result =
        retrying(h, true, [&] { return platform::write(h, data, size); });
    if (result.status != platform::outcome::done || result.count == 0)
      return;
    data += result.count;
    size -= result.count;
  }
}

} // namespace

void set_diagnostic_handle(const handle_mode &mode) { diagnostic_mode = mode; }

platform::handle diagnostic_handle() { return diagnostic_mode.handle; }

void share_diagnostics_with(output_stream *output) { shared_output = output; }

void write_message(const char *text) { write_formatted(text, {}); }

void write_formatted(const char *format,
                     std::initializer_list<const char *> arguments) {
  char message[MESSAGE_SIZE];
  format_message(format, arguments, message, sizeof message);
  write_line(message);
}

std::size_t note_text(platform::note what, char *out, std::size_t size,
                      bool declared) {
  const platform::advice advice = platform::note_advice(what);
  const char *afterword = platform::note_afterword(what);
  const char *fact = platform::translate(platform::note_fact(what, declared));
  if (*advice.words == '\0')
    // TRANSLATORS: a note on the input, what the program saw, where there
    // is nothing to do first.
    return format_message(N_("hwkref: %s"), {fact}, out, size);
  const char *words = platform::translate(advice.words);
  if (*afterword == '\0')
    // TRANSLATORS: a note on the input: what the program saw, what to do
    // first, and the command that does it, which stays as it is.
    return format_message(N_("hwkref: %s; %s %s"),
                          {fact, words, advice.command}, out, size);
  if (*advice.declaration == '\0')
    // TRANSLATORS: as the note before, and then what is left to do.
    return format_message(
        N_("hwkref: %s; %s %s; %s"),
        {fact, words, advice.command, platform::translate(afterword)}, out,
        size);
  // TRANSLATORS: as the note before, then what is left to do, and the
  // command that does it, which stays as it is.
  return format_message(N_("hwkref: %s; %s %s; %s %s"),
                        {fact, words, advice.command,
                         platform::translate(afterword), advice.declaration},
                        out, size);
}

void write_note(platform::note what, bool declared) {
  char message[MESSAGE_SIZE];
  note_text(what, message, sizeof message, declared);
  // Written out now rather than held, the output comes before the note,
  // which would else land inside it. Output is never held back the less.
  if (shared_output != nullptr)
    flush_output(*shared_output);
  write_line(message);
}

void report(const char *what, int error) {
  // Translated first: the system's reason follows the language it chose.
  const char *failed = platform::translate(what);
  char reason[400];
  platform::error_text(error, reason, sizeof reason);
  // TRANSLATORS: the first %s is "read" or "write", translated on its own;
  // the second is the system's reason.
  write_formatted(N_("hwkref: %s error: %s"), {failed, reason});
}

void fail(const char *what, int error) {
  report(what, error);
  platform::exit_process(1);
}

} // namespace hwkref
