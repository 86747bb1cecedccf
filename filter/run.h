// The program's run, from its arguments to its exit status.
#ifndef HWKREF_FILTER_RUN_H
#define HWKREF_FILTER_RUN_H

#include "textstream/standard_streams.h"

namespace hwkref {

// The exit statuses. A failure outranks a wrong call: either way the
// output is not what was asked for, and 1 says more.
inline constexpr int STATUS_SUCCESS = 0;
inline constexpr int STATUS_FAILURE = 1; // a failed read or write, or a note
                                         // on the input: status 0 means the
                                         // whole input was converted and
                                         // there is nothing to say
inline constexpr int STATUS_USAGE = 2;   // arguments, which it takes none of

// Converts standard input to standard output on the `streams` opened, and
// closes them. With `arguments`, which change nothing, a note says how the
// program is used; where standard input is a terminal, nothing is read, as
// whoever typed them wanted something other than to type text. Returns the
// exit status.
int run(standard_streams &streams, bool arguments);

} // namespace hwkref

#endif
