#include "filter/convert_line.h"

namespace hwkref {

std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out) {
#if defined(__SSE2__)
  return convert_line_with<copy_plain_sse2, convert_blocks_sse2>(piece, size,
                                                                 out);
#else
  return convert_line_with<copy_plain_words, convert_no_blocks>(piece, size,
                                                                out);
#endif
}

} // namespace hwkref
