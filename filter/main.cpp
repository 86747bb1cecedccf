// hwkref: copies Shift-JIS text from standard input to standard output,
// writing each half-width katakana character as a numeric character
// reference. It takes no options and no file names.
#include "filter/run.h"
#include "textstream/standard_streams.h"

namespace {
hwkref::standard_streams streams;
}

int main(int argc, char **) {
  hwkref::open_standard_streams(streams);
  return hwkref::run(streams, argc > 1);
}
