/*
 * Writes one half-width katakana byte's numeric character reference, then a NUL, to `out`, and
 * returns the reference's length.
 */
#include "filter/reference.h"

#include <cstring>

namespace hwkref {

int encode_halfwidth_katakana(unsigned byte, unsigned char *out,
                              unsigned capacity) {
  // Any other byte returns 0 and writes nothing; a `capacity` below REFERENCE_LENGTH returns -1.
  if (!is_halfwidth_katakana(byte))
    return 0;
  if (REFERENCE_LENGTH > capacity)
    return -1;
  std::memcpy(out, reference_of(static_cast<unsigned char>(byte)).data(),
              REFERENCE_LENGTH);
  out[REFERENCE_LENGTH] = '\0';
  return static_cast<int>(REFERENCE_LENGTH);
}

} // namespace hwkref
