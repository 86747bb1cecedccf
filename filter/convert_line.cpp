#include "filter/convert_line.h"

#include "filter/paths.h"

namespace hwkref {

namespace {
// Chosen once, when the program starts, rather than on each call.
converter chosen = chosen_path().convert;
} // namespace

void set_conversion_path(const conversion_path &path) { chosen = path.convert; }

std::size_t convert_line(const unsigned char *piece, std::size_t size,
                         output_stream &out) {
  return chosen(piece, size, out);
}

} // namespace hwkref
