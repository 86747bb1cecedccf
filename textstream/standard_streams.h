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
// table says otherwise. Ties input to output. When both are the same
// regular file and input is not at its end, it says "input file is output
// file" and ends the process with status 1, having written nothing.
void open_standard_streams(standard_streams &streams);

// Writes out what output still holds, tells what text mode dropped that
// the user may not have meant, reports a failed read of the input, if any,
// then closes output, reporting a failure there as a write error.
// Returns the process's exit status: 0, or 1 after a failure or a note.
int close_standard_streams(standard_streams &streams);

} // namespace hwkref

#endif
