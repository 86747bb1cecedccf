// The system operations for the kernel benchmark: every write is taken
// whole and dropped without a system call, so that the benchmark times the
// conversion and the output stream alone. A system call costs something
// different on every machine, and on a virtual one it varies from minute to
// minute, more than the conversion itself. Nothing else is used.
#include "platform/platform.h"

#include <cstdlib>

namespace hwkref::platform {

handle standard_handle(int index) { return index; }

handle_info describe(handle) { return {}; }

bool is_terminal(handle) { return false; }
bool same_place(handle, handle) { return false; }

void prepare_process() {}

std::span<const unsigned char> inherited_mode_block() { return {}; }

io_result read(handle, unsigned char *, std::size_t) {
  return {outcome::done, 0, 0};
}

io_result write(handle, const unsigned char *, std::size_t size) {
  return {outcome::done, size, 0};
}

void wait_until_ready(handle, bool) {}

int seek_to_end(handle) { return 0; }

int close(handle) { return 0; }

std::size_t error_text(int, char *out, std::size_t size) {
  if (size > 0)
    out[0] = '\0';
  return 0;
}

const bool LINES_END_IN_CR_LF = false;

void exit_process(int status) { std::_Exit(status); }

} // namespace hwkref::platform
