// hwkref: copies Shift-JIS text from standard input to standard output,
// writing each half-width katakana character as a numeric character
// reference. It takes no options and no file names.
#include "filter/fetch_line.h"
#include "textstream/report.h"
#include "textstream/standard_streams.h"

namespace {
hwkref::standard_streams streams;
}

int main(int argc, char **) {
  hwkref::open_standard_streams(streams);
  // Arguments change nothing, yet whoever gives one expects something of
  // it: help, a version, a file read. Said before the first read, the note
  // shows at once at a terminal that would otherwise wait in silence, and
  // in the log of a script that passed a file name and got empty output.
  if (argc > 1)
    hwkref::write_message("hwkref " HWKREF_VERSION
                          ": arguments are ignored; it converts standard "
                          "input to standard output: hwkref < IN > OUT");
  hwkref::filter(streams.input, streams.output);
  return hwkref::close_standard_streams(streams);
}
