/*
 * Decides from the first bytes of input, which may arrive over several pieces, whether it starts
 * with a UTF-8 or UTF-16 byte order mark. `settle_byte_order_mark` is called with each piece until
 * it returns true; meanwhile `input_start` keeps the bytes that could still begin a mark, and the
 * matching note is written once.
 */
#include "filter/byte_order_mark.h"

#include "textstream/report.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

// A mark, and the note that input starting with it gets.
struct byte_order_mark {
  unsigned char bytes[3];
  std::size_t size;
  const char *note;
};

const char UTF16_NOTE[] =
    "hwkref: the input looks like UTF-16 (it starts with a byte order "
    "mark); convert it first: iconv -f UTF-16 -t CP932 | hwkref";

const byte_order_mark MARKS[] = {
    {{0xEF, 0xBB, 0xBF},
     3,
     "hwkref: the input looks like UTF-8 (it starts with a byte order "
     "mark); convert it first, without the mark: tail -c +4 | iconv -f UTF-8 "
     "-t CP932 | hwkref"},
    {{0xFF, 0xFE}, 2, UTF16_NOTE},
    {{0xFE, 0xFF}, 2, UTF16_NOTE},
};

} // namespace

bool settle_byte_order_mark(input_start &start,
                            std::span<const unsigned char> piece) {
  unsigned char seen[sizeof start.bytes];
  std::memcpy(seen, start.bytes, start.size);
  // Takes only what fills `seen`: with EF held and a piece BB BF 41, taken is 2 and size 3, so the
  // UTF-8 mark matches.
  std::size_t taken = std::min(piece.size(), sizeof seen - start.size);
  std::copy_n(piece.begin(), taken, seen + start.size);
  std::size_t size = start.size + taken;
  bool partial = false;
  for (const byte_order_mark &mark : MARKS) {
    // A mark is compared only over the bytes seen so far, so a shorter prefix of it counts as
    // partial rather than a mismatch.
    if (!std::equal(seen, seen + std::min(size, mark.size), mark.bytes))
      continue;
    if (size >= mark.size) {
      write_message(mark.note);
      start.settled = true;
      return true;
    }
    partial = true;
  }
  if (partial && !piece.empty()) {
    std::memcpy(start.bytes, seen, size);
    start.size = size;
    return false;
  }
  start.settled = true;
  return true;
}

} // namespace hwkref
