#include "textstream/modes.h"

#include <algorithm>
#include <cstdint>

namespace hwkref {
namespace {

// Returns the little-endian 32-bit value at `p`.
std::uint32_t load_u32(const unsigned char *p) {
  return static_cast<std::uint32_t>(p[0]) |
         static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

bool apply_mode_table(std::span<const unsigned char> block,
                      std::span<handle_mode, STANDARD_HANDLE_COUNT> modes) {
  if (block.size() < 4)
    return false;
  std::int32_t count = static_cast<std::int32_t>(load_u32(block.data()));
  if (count < 0 ||
      block.size() != 4 + 5 * static_cast<std::uint64_t>(count))
    return false;

  const unsigned char *flags = block.data() + 4;
  const unsigned char *handles = flags + count;
  std::size_t covered =
      std::min({static_cast<std::size_t>(count), HANDLE_TABLE_SIZE,
                STANDARD_HANDLE_COUNT});
  for (std::size_t i = 0; i < covered; ++i) {
    // A handle is stored in 32 bits and widened with its sign, so that the
    // invalid handle, all ones, stays invalid.
    auto value = static_cast<std::int32_t>(load_u32(handles + 4 * i));
    modes[i] = handle_mode{static_cast<platform::handle>(value),
                           (flags[i] & MODE_TEXT) != 0,
                           (flags[i] & MODE_DEVICE) != 0,
                           (flags[i] & MODE_APPEND) != 0};
  }
  return true;
}

} // namespace hwkref
