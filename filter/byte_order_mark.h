// Byte order marks: the sign of input that is not Shift-JIS.
//
// Shift-JIS text has no byte order mark, but many Windows editors start
// UTF-8 text with EF BB BF, and a PowerShell redirect starts UTF-16 text
// with FF FE. hwkref would change such input without converting it, so the
// user is told what the input looks like and how to convert it first. The
// output is the same either way, and only the first bytes of a run are
// looked at.
#ifndef HWKREF_FILTER_BYTE_ORDER_MARK_H
#define HWKREF_FILTER_BYTE_ORDER_MARK_H

#include <cstddef>
#include <span>

namespace hwkref {

// The first bytes of the input, while they may still be a byte order mark.
struct input_start {
  unsigned char bytes[3];
  std::size_t size = 0; // how many the pieces before this one gave
  bool settled = false; // whether they have shown if a mark is there
};

// Looks at `piece`, the next piece of input, after the bytes of the pieces
// before it that `start` holds. Returns false while all of them are the
// start of a byte order mark, with the bytes of `piece` added to `start`.
// Returns true once they show whether the input starts with a mark, after
// writing the note on standard error if it does; `start` then holds just
// the bytes of the pieces before. An empty piece, an end of input, settles
// it with no note.
bool settle_byte_order_mark(input_start &start,
                            std::span<const unsigned char> piece);

} // namespace hwkref

#endif
