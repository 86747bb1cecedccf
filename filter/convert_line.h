// The line converter: the Shift-JIS rules of the filter, by the byte
// classes of byte_classes.h.
#ifndef HWKREF_FILTER_CONVERT_LINE_H
#define HWKREF_FILTER_CONVERT_LINE_H

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/reference.h"
#include "filter/scan.h"
#include "textstream/output.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hwkref {

// The most one input byte becomes: a reference.
inline constexpr std::size_t MOST_OUTPUT_PER_BYTE = REFERENCE_LENGTH;
// Room past the worst case for the whole-block stores of the fast path.
inline constexpr std::size_t COPY_SLACK = BLOCK_OVERREAD;
// The least room worth converting into: with less, the buffer is written
// out first, so that writes stay large. It is made with output_space, and
// leaves room for a step of at least one byte and its pair's trail byte.
inline constexpr std::size_t LEAST_CONVERT_ROOM = 4096;
static_assert(LEAST_CONVERT_ROOM <= OUTPUT_BUFFER_SIZE - MOST_PAGE_SIZE);
static_assert(LEAST_CONVERT_ROOM >= COPY_SLACK + 2 * MOST_OUTPUT_PER_BYTE);

// Writes one piece of input to `out`, replacing each half-width katakana
// byte by its reference, and in text mode each LF by CR LF. The converter
// writes straight into the stream's buffer: each step takes as much input as
// the buffer's room holds at the worst, so no byte needs a check for room.
// `convert_blocks` is the fast path over whole blocks, and `copy_plain`
// copies the runs of bytes that need no work.
// Returns the number of bytes left unwritten at the end of the piece: 1 when
// it ends in a lead byte whose trail byte is still to come, else 0.
template <auto copy_plain, auto convert_blocks>
std::size_t convert_line_with(const unsigned char *piece, std::size_t size,
                              output_stream &out) {
  const unsigned char *p = piece;
  const unsigned char *const end = piece + size;
  const bool text = out.mode.text;
  const unsigned char line_feed = text ? '\n' : TOP_BIT;
  while (p < end) {
    std::size_t room = output_space(out, LEAST_CONVERT_ROOM);
    // A pair may take one byte past the step, so the room counts one more.
    std::size_t step =
        std::min(static_cast<std::size_t>(end - p),
                 (room - COPY_SLACK) / MOST_OUTPUT_PER_BYTE - 1);
    unsigned char *o = out.buffer + out.fill;
    const unsigned char *const stop = p + step;
    // A pair that starts before this has its trail byte in the piece.
    const unsigned char *const pairs_stop = stop == end ? end - 1 : stop;
    // Where the fast path may next be tried: after it gives up on a block,
    // the plain path takes at least that block.
    const unsigned char *plain_until = p;
    while (p < stop) {
      if (p >= plain_until) {
        block_position fast = convert_blocks(p, stop, o, text, false);
        p = fast.from;
        o = fast.to;
        if (fast.inside_pair) // the fast path stops short of a trail byte
          p = copy_trail_byte(p, o, text);
        plain_until = p + BLOCK_SIZE;
      }
      copy_position at = copy_plain(p, stop, o, line_feed);
      p = at.from;
      o = at.to;
      // The bytes that need work, until the next plain one, or until the
      // fast path may be tried again. Runs of one class are common in real
      // text, so each class has its own loop.
      while (p < stop && p < plain_until) {
        while (p < pairs_stop && is_lead_byte(*p)) {
          std::memcpy(o, p, 2);
          if (text && p[1] == '\n') {
            o[1] = '\r';
            o[2] = '\n';
            ++o;
          }
          o += 2;
          p += 2;
        }
        while (p < stop && is_halfwidth_katakana(*p)) {
          std::memcpy(o, reference_of(*p).data(), REFERENCE_LENGTH);
          o += REFERENCE_LENGTH;
          ++p;
        }
        if (p >= stop)
          break;
        unsigned char b = *p;
        if (b == LAST_SINGLE_BYTE) {
          *o++ = b;
          ++p;
        } else if (text && b == '\n') {
          o[0] = '\r';
          o[1] = '\n';
          o += 2;
          ++p;
        } else if (is_lead_byte(b)) {
          if (p < pairs_stop)
            continue;
          // The last byte of the piece; its trail byte is yet to come.
          out.fill = static_cast<std::size_t>(o - out.buffer);
          return 1;
        } else {
          break; // a plain byte, for the copy
        }
      }
    }
    out.fill = static_cast<std::size_t>(o - out.buffer);
  }
  return 0;
}

// Writes one piece of input as `convert_line_with` does, through the widest
// path this processor has (see paths.h).
std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out);

} // namespace hwkref

#endif
