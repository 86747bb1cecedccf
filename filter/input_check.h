// The watch the filter keeps on its input.
//
// It is shown the bytes of each read as they came, before text mode drops
// any CR or cuts at a 0x1A. It gathers the start of the input, 0x1A bytes
// and all, and draws the verdict on it (judge/verdict.h) once the start is
// all in hand, writing its note then; and in text mode it finds a CR
// inside a line, which text mode drops, joining the text on each side, for
// a note at the end. A CR that is the trail byte of a double-byte
// character ends no line.
//
// It lives here, beside the reader, as it is the glue between the input
// stream and the judgement: it knows reads, not encodings.
#ifndef HWKREF_FILTER_INPUT_CHECK_H
#define HWKREF_FILTER_INPUT_CHECK_H

#include "judge/verdict.h"
#include "textstream/input.h"

#include <cstddef>

namespace hwkref {

// The watch's state, but for the start itself, which is kept in static
// storage: one input is watched at a time, and a stack of 64 KiB must do.
struct input_check {
  std::size_t start_size = 0; // bytes of the start gathered
  bool text = true;        // the input is read in text mode
  bool settled = false;    // the verdict is drawn
  bool foreign = false;    // the input is in another encoding or format
  bool trail_next = false; // the next byte is the trail byte of a lead
                           // byte of the read before
  bool carriage_return_last = false; // that read ended in a CR that may
                                     // end a line
  bool past_end_mark = false; // a 0x1A ended the text input: the bytes
                              // after it are wanted for the start alone
};

// Shows `check`, which starts afresh, the bytes of each read of `in` from
// now on.
void watch_input(input_stream &in, input_check &check);

// Draws the verdict at the end of the input, if the start was shorter than
// JUDGED_SIZE, and stops watching.
void settle_at_end(input_stream &in, input_check &check);

} // namespace hwkref

#endif
