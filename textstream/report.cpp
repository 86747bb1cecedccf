#include "textstream/report.h"

#include "textstream/retry.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace hwkref {
namespace {

handle_mode diagnostic_mode{platform::standard_handle(2)};

// Writes `parts`, NUL-terminated texts, one after another as one message,
// as `write_message` does, cut to fit its buffer.
void write_parts(std::initializer_list<const char *> parts) {
  char message[1024];
  std::size_t size = 0;
  for (const char *part : parts) {
    const std::size_t length =
        std::min(std::strlen(part), sizeof message - 1 - size);
    std::memcpy(message + size, part, length);
    size += length;
  }
  message[size] = '\0';
  write_message(message);
}

} // namespace

void set_diagnostic_handle(const handle_mode &mode) { diagnostic_mode = mode; }

platform::handle diagnostic_handle() { return diagnostic_mode.handle; }

void write_message(const char *text) {
  char message[1040];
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

void write_note(platform::note what) {
  const char *advice = platform::note_advice(what);
  write_parts({"hwkref: ", platform::note_fact(what), *advice ? "; " : "",
               advice});
}

void report(const char *what, int error) {
  char reason[400];
  platform::error_text(error, reason, sizeof reason);
  write_parts({"hwkref: ", what, " error: ", reason});
}

void fail(const char *what, int error) {
  report(what, error);
  platform::exit_process(1);
}

} // namespace hwkref
