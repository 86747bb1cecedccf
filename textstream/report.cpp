#include "textstream/report.h"

#include "textstream/retry.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace hwkref {
namespace {

handle_mode diagnostic_mode{platform::standard_handle(2)};

// Copies `parts`, NUL-terminated texts, one after another into `out`,
// NUL-terminated and cut to fit its `size` bytes. Returns the length.
std::size_t join(std::initializer_list<const char *> parts, char *out,
                 std::size_t size) {
  std::size_t length = 0;
  for (const char *part : parts) {
    const std::size_t taken = std::min(std::strlen(part), size - 1 - length);
    std::memcpy(out + length, part, taken);
    length += taken;
  }
  out[length] = '\0';
  return length;
}

// Writes `parts` one after another as one message, as `write_message`
// does, cut to fit its buffer.
void write_parts(std::initializer_list<const char *> parts) {
  char message[1024];
  join(parts, message, sizeof message);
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

std::size_t note_text(platform::note what, char *out, std::size_t size) {
  const platform::advice advice = platform::note_advice(what);
  const char *afterword = platform::note_afterword(what);
  return join({"hwkref: ", platform::note_fact(what),
               *advice.words ? "; " : "", advice.words,
               *advice.command ? " " : "", advice.command,
               *afterword ? "; " : "", afterword},
              out, size);
}

void write_note(platform::note what) {
  char message[1024];
  note_text(what, message, sizeof message);
  write_message(message);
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
