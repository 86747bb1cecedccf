// The converter's portable path: plain bytes are copied 8 at a time in a
// 64-bit word, on any processor, and the bytes that need work one at a
// time.
#include "filter/paths.h"

#include "filter/byte_classes.h"
#include "filter/convert_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace hwkref {

namespace {

// Copies as `copy_plain_bytes` does, 8 bytes at a time in a 64-bit word, on
// any processor. It stores whole words, so `to` must have 7 bytes of room
// beyond what the copy needs. Returns where it stopped.
copy_position copy_plain_words(const unsigned char *from,
                               const unsigned char *end, unsigned char *to,
                               unsigned char line_feed) {
  static_assert(sizeof(std::uint64_t) - 1 <= COPY_SLACK);
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t high_bits = TOP_BIT * ones;
  constexpr std::uint64_t low_bits = ~high_bits;
  // In binary mode no byte without the top bit stops the copy.
  const std::uint64_t line_feeds = line_feed * ones;
  const std::uint64_t lf_test = (line_feed & TOP_BIT) == 0 ? high_bits : 0;
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
    // Exact for every byte, not only the first: a byte's low seven bits
    // plus 0x7F carries into its own top bit alone, and sets it unless the
    // byte equals LF. (The shorter test for a zero byte would flag bytes
    // beyond a true one as well, which lie before it in a big-endian word.)
    std::uint64_t same = (word ^ line_feeds) & low_bits;
    std::uint64_t stops = (word & high_bits) | (~(same + low_bits) & lf_test);
    if (stops != 0) {
      unsigned run =
          static_cast<unsigned>(std::endian::native == std::endian::little
                                    ? std::countr_zero(stops)
                                    : std::countl_zero(stops)) /
          8;
      return {from + run, to + run};
    }
    from += 8;
    to += 8;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}

} // namespace

const conversion_path PORTABLE_PATH = {
    "portable", every_processor, copy_plain_words,
    convert_line_with<copy_plain_words, convert_no_blocks>};

} // namespace hwkref
