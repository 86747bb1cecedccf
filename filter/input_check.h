// The watch the filter keeps on its input.
//
// It is shown the bytes of each read as they came, before text mode drops
// any CR or cuts at a 0x1A. It gathers the start of the input and draws
// the verdict on it (verdict.h) once the start is all in hand, writing its
// note then; and in text mode it finds a CR inside a line, which text mode
// drops, joining the text on each side, for a note at the end. A CR that
// is the trail byte of a double-byte character ends no line.
#ifndef HWKREF_FILTER_INPUT_CHECK_H
#define HWKREF_FILTER_INPUT_CHECK_H

#include "filter/verdict.h"
#include "textstream/input.h"

#include <cstddef>

namespace hwkref {

struct input_check {
  unsigned char start[JUDGED_SIZE]; // the start of the input
  std::size_t start_size = 0;
  bool text = true;        // the input is read in text mode
  bool settled = false;    // the verdict is drawn
  bool foreign = false;    // the input is in another encoding or format
  bool trail_next = false; // the next byte is the trail byte of a lead
                           // byte of the read before
  bool carriage_return_last = false; // that read ended in a CR that may
                                     // end a line
};

// Shows `check` the bytes of each read of `in` from now on.
void watch_input(input_stream &in, input_check &check);

// Draws the verdict at the end of the input, if the start was shorter than
// JUDGED_SIZE, and stops watching.
void settle_at_end(input_stream &in, input_check &check);

} // namespace hwkref

#endif
