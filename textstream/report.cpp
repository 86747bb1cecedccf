#include "textstream/report.h"

#include "textstream/retry.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

handle_mode diagnostic_mode{platform::standard_handle(2)};

// Appends the NUL-terminated `text` at `p`, never past `end`; returns the
// new end of the message.
char *append(char *p, const char *end, const char *text) {
  std::size_t size = std::strlen(text);
  std::size_t room = static_cast<std::size_t>(end - p);
  if (size > room)
    size = room;
  std::memcpy(p, text, size);
  return p + size;
}

} // namespace

void set_diagnostic_handle(const handle_mode &mode) { diagnostic_mode = mode; }

platform::handle diagnostic_handle() { return diagnostic_mode.handle; }

void write_message(const char *text) {
  char message[512];
  // Room is kept for the line end.
  auto size = std::min(std::strlen(text), sizeof message - 2);
  std::memcpy(message, text, size);
  // The messages are the program's own text, not converted text: in text
  // mode their lines end as the system's text files do.
  if (diagnostic_mode.text && platform::LINES_END_IN_CR_LF)
    message[size++] = '\r';
  message[size++] = '\n';

  auto *data = reinterpret_cast<const unsigned char *>(message);
  platform::handle h = diagnostic_mode.handle;
  while (size > 0) {
    platform::io_result result = retrying(
        h, true, [&] { return platform::write(h, data, size); });
    if (result.status != platform::outcome::done || result.count == 0)
      return;
    data += result.count;
    size -= result.count;
  }
}

void write_note(const char *fact, platform::conversion advice) {
  char message[500];
  const char *end = message + sizeof message - 1;
  char *p = append(message, end, "hwkref: ");
  p = append(p, end, fact);
  p = append(p, end, "; ");
  p = append(p, end, platform::conversion_advice(advice));
  *p = '\0';
  write_message(message);
}

void report(const char *what, int error) {
  char message[500];
  char reason[400];
  platform::error_text(error, reason, sizeof reason);
  const char *end = message + sizeof message - 1;
  char *p = append(message, end, "hwkref: ");
  p = append(p, end, what);
  p = append(p, end, " error: ");
  p = append(p, end, reason);
  *p = '\0';
  write_message(message);
}

void fail(const char *what, int error) {
  report(what, error);
  platform::exit_process(1);
}

} // namespace hwkref
