#include "filter/run.h"

#include "filter/fetch_line.h"
#include "textstream/report.h"

namespace hwkref {

int run(standard_streams &streams, bool arguments) {
  if (arguments) {
    // Said before the first read, it shows at once in the log of a script
    // that passed a file name, and the status then stops the script before
    // it takes the output for the file's conversion.
    write_formatted(N_("hwkref %s: it takes no arguments, and converts "
                       "standard input to standard output: hwkref < IN > OUT"),
                    {HWKREF_VERSION});
    if (platform::is_terminal(streams.input.mode.handle))
      return close_standard_streams(streams) != 0 ? STATUS_FAILURE
                                                  : STATUS_USAGE;
  }
  const bool shift_jis = filter(streams.input, streams.output);
  if (close_standard_streams(streams) != 0 || !shift_jis)
    return STATUS_FAILURE;
  return arguments ? STATUS_USAGE : STATUS_SUCCESS;
}

} // namespace hwkref
