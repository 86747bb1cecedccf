// Copying the bytes of a piece that need no work.
//
// Most bytes without the top bit are copied as they are, so the converter
// copies them in bulk and stops only at a byte that needs work: one with the
// top bit (a lead byte, a half-width katakana byte, or the one single byte
// with it, which stands alone) and, when the output is in text mode, LF.
// Each path has a copy of its own that looks at many bytes at a time; this
// byte version finishes their tails and never reads past the end of the
// piece.
#ifndef HWKREF_FILTER_SCAN_H
#define HWKREF_FILTER_SCAN_H

#include "filter/byte_classes.h"

namespace hwkref {

// Where a plain copy stopped: the first byte that needs work (or the end of
// the input), and the end of what was written.
struct copy_position {
  const unsigned char *from;
  unsigned char *to;
};

// Copies bytes from `from` to `to` up to the first one in [from, end) that
// needs work: one with the top bit, or `line_feed` when that is LF. In
// binary mode the caller passes TOP_BIT as `line_feed`, a stop byte anyway.
// Returns where it stopped.
inline copy_position copy_plain_bytes(const unsigned char *from,
                                      const unsigned char *end,
                                      unsigned char *to,
                                      unsigned char line_feed) {
  while (from < end && (*from & TOP_BIT) == 0 && *from != line_feed)
    *to++ = *from++;
  return {from, to};
}

} // namespace hwkref

#endif
