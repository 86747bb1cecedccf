// Copying the bytes of a piece that need no work.
//
// Most bytes below 0x80 are copied as they are, so the converter copies them
// in bulk and stops only at a byte that needs work: one at 0x80 or above (a
// lead byte, a half-width katakana byte, or 0x80, which stands alone) and,
// when the output is in text mode, LF. Each path has a copy of its own that
// looks at many bytes at a time; this byte version finishes their tails and
// never reads past the end of the piece.
#ifndef HWKREF_FILTER_SCAN_H
#define HWKREF_FILTER_SCAN_H

namespace hwkref {

// Where a plain copy stopped: the first byte that needs work (or the end of
// the input), and the end of what was written.
struct copy_position {
  const unsigned char *from;
  unsigned char *to;
};

// Copies bytes from `from` to `to` up to the first one in [from, end) that
// needs work: 0x80 or above, or `line_feed` when that is LF. In binary mode
// the caller passes 0x80 as `line_feed`, which is a stop byte anyway.
// Returns where it stopped.
inline copy_position copy_plain_bytes(const unsigned char *from,
                                      const unsigned char *end,
                                      unsigned char *to,
                                      unsigned char line_feed) {
  while (from < end && *from < 0x80 && *from != line_feed)
    *to++ = *from++;
  return {from, to};
}

} // namespace hwkref

#endif
