#include "filter/convert_line.h"

namespace hwkref {

std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out) {
  return convert_line_with<find_high_byte>(piece, size, out);
}

} // namespace hwkref
