#include "textstream/report.h"

#include "textstream/retry.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

handle_mode diagnostic_mode{platform::standard_handle(2)};

// Writes `text`, a whole message, and a line end to standard error.
void write_line(const char *text) {
  char message[1040];
  // Room is kept for the line end.
  auto size = std::min(std::strlen(text), sizeof message - 2);
  std::memcpy(message, text, size);
  // The messages are the program's own text, not converted text: in text
  // mode their lines end as the system's text files do.
  if (diagnostic_mode.text && platform::LINES_END_IN_CR_LF)
    message[size++] = '\r';
  message[size++] = '\n';

  platform::handle h = diagnostic_mode.handle;
  // A console takes the message's characters; a file or a pipe its bytes.
  if (platform::write_to_console(h, message, size))
    return;
  size = platform::encode_message(message, size, sizeof message);
  auto *data = reinterpret_cast<const unsigned char *>(message);
  while (size > 0) {
    platform::io_result result = retrying(
        h, true, [&] { return platform::write(h, data, size); });
    if (result.status != platform::outcome::done || result.count == 0)
      return;
    data += result.count;
    size -= result.count;
  }
}

} // namespace

void set_diagnostic_handle(const handle_mode &mode) { diagnostic_mode = mode; }

platform::handle diagnostic_handle() { return diagnostic_mode.handle; }

void write_message(const char *text) { write_formatted(text, {}); }

void write_formatted(const char *format,
                     std::initializer_list<const char *> arguments) {
  // The message is put together from its parts, cut to fit its buffer.
  char message[1024];
  std::size_t size = 0;
  auto append = [&](const char *part, std::size_t length) {
    length = std::min(length, sizeof message - 1 - size);
    std::memcpy(message + size, part, length);
    size += length;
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
  message[size] = '\0';
  write_line(message);
}

void write_note(platform::note what) {
  const char *fact = platform::translate(platform::note_fact(what));
  const char *advice = platform::note_advice(what);
  if (*advice == '\0') {
    // TRANSLATORS: a note on the input, what the program saw, where there
    // is nothing to do first.
    write_formatted(N_("hwkref: %s"), {fact});
    return;
  }
  // TRANSLATORS: a note on the input: what the program saw, then what to
  // do first, each translated on its own.
  write_formatted(N_("hwkref: %s; %s"), {fact, platform::translate(advice)});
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
