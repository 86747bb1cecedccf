#include "filter/convert_line.h"

#include "filter/paths.h"

namespace hwkref {

namespace {
// Chosen once, when the program starts, rather than on each call.
const converter chosen = chosen_path().convert;
} // namespace

std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out) {
  return chosen(piece, size, out);
}

} // namespace hwkref
