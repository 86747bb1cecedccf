#include "textstream/modes.h"

#include <algorithm>
#include <cstdint>

namespace hwkref {
namespace {

// Returns the little-endian 32-bit value at `p`, whatever the processor's
// byte order.
std::uint32_t load_u32(const unsigned char *p) {
  return static_cast<std::uint32_t>(p[0]) |
         static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

// Returns the little-endian 64-bit value at `p`, whatever the processor's
// byte order.
std::uint64_t load_u64(const unsigned char *p) {
  return static_cast<std::uint64_t>(load_u32(p)) |
         static_cast<std::uint64_t>(load_u32(p + 4)) << 32;
}

} // namespace

bool apply_mode_table(std::span<const unsigned char> block,
                      std::span<handle_mode, STANDARD_HANDLE_COUNT> modes) {
  if (block.size() < 4)
    return false;
  std::int32_t count = static_cast<std::int32_t>(load_u32(block.data()));
  if (count < 0)
    return false;
  // The count decides the layout, and the two never clash: 4 + 5n and
  // 4 + 9n bytes are one length only for n = 0, a table of no entries in
  // either. The sizes are worked out in 64 bits, where no count overflows.
  const auto n = static_cast<std::uint64_t>(count);
  std::size_t handle_size;
  if (block.size() == 4 + 5 * n)
    handle_size = 4;
  else if (block.size() == 4 + 9 * n)
    handle_size = 8;
  else
    return false;

  const unsigned char *flags = block.data() + 4;
  const unsigned char *handles = flags + count;
  std::size_t covered =
      std::min({static_cast<std::size_t>(count), HANDLE_TABLE_SIZE,
                STANDARD_HANDLE_COUNT});
  for (std::size_t i = 0; i < covered; ++i) {
    // A handle stored in 32 bits is widened with its sign, so that the
    // invalid handle, all ones, stays invalid. One stored in 64 bits is
    // taken whole (on a 32-bit system, its low half: handles fit in 32
    // bits so that 32-bit and 64-bit processes can share them).
    const unsigned char *at = handles + handle_size * i;
    auto value =
        handle_size == 4
            ? static_cast<std::int64_t>(static_cast<std::int32_t>(load_u32(at)))
            : static_cast<std::int64_t>(load_u64(at));
    modes[i] = handle_mode{static_cast<platform::handle>(value),
                           (flags[i] & MODE_TEXT) != 0,
                           (flags[i] & MODE_DEVICE) != 0,
                           (flags[i] & MODE_APPEND) != 0};
  }
  return true;
}

} // namespace hwkref
