// hwkref: copies Shift-JIS text from standard input to standard output,
// writing each half-width katakana character as a numeric character
// reference. It takes no options; arguments are ignored.
#include "filter/fetch_line.h"
#include "textstream/standard_streams.h"

namespace {
hwkref::standard_streams streams;
}

int main() {
  hwkref::open_standard_streams(streams);
  hwkref::filter(streams.input, streams.output);
  return hwkref::close_standard_streams(streams);
}
