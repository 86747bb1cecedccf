#include "textstream/standard_streams.h"

#include "textstream/report.h"

#include <array>

namespace hwkref {

void open_standard_streams(standard_streams &streams) {
  platform::prepare_process();
  // Standard input and output are looked at once each, and again only where
  // an inherited mode table gives them other handles.
  std::array<handle_mode, STANDARD_HANDLE_COUNT> modes;
  std::array<platform::handle_info, 2> info;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    platform::handle h = platform::standard_handle(static_cast<int>(i));
    if (i < info.size())
      info[i] = platform::describe(h);
    modes[i] = handle_mode{h, true, i < info.size() && info[i].device, false};
  }
  apply_mode_table(platform::inherited_mode_block(), modes);
  set_diagnostic_handle(modes[2]);
  for (std::size_t i = 0; i < info.size(); ++i) {
    if (modes[i].handle != platform::standard_handle(static_cast<int>(i)))
      info[i] = platform::describe(modes[i].handle);
  }
  if (info[0].error != 0)
    fail(N_("read"), info[0].error);
  if (info[1].error != 0)
    fail(N_("write"), info[1].error);

  const auto &in_file = info[0].file;
  const auto &out_file = info[1].file;
  const bool files = in_file && out_file;
  // Output written into the input ahead of where it is read would be read
  // again, and converted again, until the disk is full, even from a file
  // that has no place to stand in. And an input file that is empty as
  // output opens is most often one the shell has just emptied for that
  // output, as `hwkref < f > f` does: the status stops a loop over many
  // files at the first.
  if (info[0].identity && info[1].identity &&
      platform::same_file(*info[0].identity, *info[1].identity)) {
    write_message(N_("hwkref: input file is output file"));
    platform::exit_process(1);
  }

  streams.input.mode = modes[0];
  streams.input.tie = &streams.output;
  streams.input.unread_at_start = files && in_file->offset < in_file->size
                                      ? in_file->size - in_file->offset
                                      : 0;
  streams.input.last_read_short = false;
  streams.input.begin = streams.input.end = 0;
  streams.input.end_seen = streams.input.failed = false;
  streams.input.end_pending = false;
  streams.input.error = 0;
  streams.input.file_left = in_file && in_file->offset < in_file->size
                                ? in_file->size - in_file->offset
                                : 0;
  streams.input.watcher = nullptr;
  streams.input.text_after_end_mark = false;
  streams.input.carriage_return_in_line = false;
  streams.output.mode = modes[1];
  streams.output.fill = 0;
  streams.output.page_size = files ? page_size_of(out_file->block_size) : 0;
  // Output that appends, by its handle or by the inherited mark, starts at
  // the end of the file.
  streams.output.offset = !out_file ? 0
                          : modes[1].append || out_file->appends
                              ? out_file->size
                              : out_file->offset;
  streams.output.mid_line = false;
  share_diagnostics_with(
      platform::same_place(modes[1].handle, modes[2].handle) ? &streams.output
                                                             : nullptr);
}

int close_standard_streams(standard_streams &streams) {
  flush_output(streams.output);
  // Told once all output is written, so that a failed write, which ends
  // the run at once, is the last word. A note makes the status 1, as
  // every word on standard error does: status 0 says that the whole input
  // was converted and there is nothing to say, and a script that takes it
  // so must not put such output in the place of its input.
  int status = tell_what_text_mode_dropped(streams.input) ? 1 : 0;
  if (streams.input.failed) {
    report(N_("read"), streams.input.error);
    status = 1;
  }
  // A parent may hand down one handle for both output and error: closing
  // it would leave a failure there nowhere to be reported, so it stays open.
  if (streams.output.mode.handle != diagnostic_handle()) {
    if (int error = platform::close(streams.output.mode.handle)) {
      report(N_("write"), error);
      status = 1;
    }
  }
  return status;
}

} // namespace hwkref
