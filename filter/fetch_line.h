// The filter's reader and main loop.
#ifndef HWKREF_FILTER_FETCH_LINE_H
#define HWKREF_FILTER_FETCH_LINE_H

#include "textstream/input.h"
#include "textstream/output.h"

#include <cstddef>
#include <span>

namespace hwkref {

// The most a piece holds is LINE_BUFFER_SIZE - 1 bytes.
inline constexpr std::size_t LINE_BUFFER_SIZE = 65536;

// Returns the next piece of input: the bytes standard input has ready, at
// most `limit` - 1 of them, which may be many lines or part of one. Nothing
// is copied: the piece stays valid until the next call. An empty piece is
// the end of input.
std::span<const unsigned char> fetch_line(input_stream &in,
                                          std::size_t limit);

// Converts all of `in` to `out`, piece by piece. A double-byte character cut
// apart between two pieces is joined again, so where the pieces end never
// shows in the output. End of input met at the start of a line ends the
// run; met inside a line, it ends that line, and the next end of input ends
// the run, as a terminal user expects from Ctrl+D. Input in another
// encoding or format gets a note on standard error once its start is in
// hand (see verdict.h). Returns false for such input, else true.
bool filter(input_stream &in, output_stream &out);

} // namespace hwkref

#endif
