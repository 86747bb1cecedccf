#include "textstream/standard_streams.h"

#include "textstream/report.h"

#include <array>

namespace hwkref {

void open_standard_streams(standard_streams &streams) {
  std::array<handle_mode, STANDARD_HANDLE_COUNT> modes;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    platform::handle h = platform::standard_handle(static_cast<int>(i));
    modes[i] = handle_mode{h, true, platform::is_character_device(h), false};
  }
  apply_mode_table(platform::inherited_mode_block(), modes);

  streams.input.mode = modes[0];
  streams.input.tie = &streams.output;
  // A read of a regular file never waits, so nobody can see output held
  // back across it.
  streams.input.reads_wait = !platform::is_regular_file(modes[0].handle);
  streams.input.begin = streams.input.end = 0;
  streams.input.end_seen = streams.input.failed = false;
  streams.input.end_pending = false;
  streams.input.error = 0;
  streams.output.mode = modes[1];
  streams.output.fill = 0;
  streams.output.whole_pages = !streams.input.reads_wait;
  set_diagnostic_handle(modes[2]);
}

int close_standard_streams(standard_streams &streams) {
  flush_output(streams.output);
  if (streams.input.failed) {
    report("read", streams.input.error);
    return 1;
  }
  return 0;
}

} // namespace hwkref
