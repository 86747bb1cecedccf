// Setting up the standard streams before the filter runs, and closing them
// after it.
#ifndef HWKREF_TEXTSTREAM_STANDARD_STREAMS_H
#define HWKREF_TEXTSTREAM_STANDARD_STREAMS_H

#include "textstream/input.h"
#include "textstream/output.h"

namespace hwkref {

struct standard_streams {
  input_stream input;
  output_stream output;
};

// Gives the standard handles their modes: text mode, with the device mark
// where the system reports a character device, unless an inherited mode
// table says otherwise. Ties input to output.
void open_standard_streams(standard_streams &streams);

// Writes out what output still holds, then reports a failed read of the
// input, if any. Returns the process's exit status: 0, or 1 after a failure.
int close_standard_streams(standard_streams &streams);

} // namespace hwkref

#endif
