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
  set_diagnostic_handle(modes[2]);

  const auto in_file = platform::regular_file_info(modes[0].handle);
  const auto out_file = platform::regular_file_info(modes[1].handle);
  const bool files = in_file && out_file;
  // Output written into the input ahead of where it is read would be read
  // again, and converted again, until the disk is full.
  if (files && in_file->volume == out_file->volume &&
      in_file->index == out_file->index && in_file->offset < in_file->size) {
    write_message("hwkref: input file is output file");
    platform::exit_process(1);
  }

  streams.input.mode = modes[0];
  streams.input.tie = &streams.output;
  streams.input.reads_wait = !files;
  streams.input.last_read_short = false;
  streams.input.begin = streams.input.end = 0;
  streams.input.end_seen = streams.input.failed = false;
  streams.input.end_pending = false;
  streams.input.error = 0;
  streams.output.mode = modes[1];
  streams.output.fill = 0;
  streams.output.page_size = files ? page_size_of(out_file->block_size) : 0;
  streams.output.offset =
      out_file ? (modes[1].append ? out_file->size : out_file->offset) : 0;
}

int close_standard_streams(standard_streams &streams) {
  flush_output(streams.output);
  int status = 0;
  if (streams.input.failed) {
    report("read", streams.input.error);
    status = 1;
  }
  if (int error = platform::close(streams.output.mode.handle)) {
    report("write", error);
    status = 1;
  }
  return status;
}

} // namespace hwkref
