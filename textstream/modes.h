// The modes of the standard handles.
//
// All three standard handles start in text mode. A parent may hand down a
// table of modes at start-up instead: a 4-byte little-endian count n, then n
// mode bytes, then n handles. The C runtimes of 32-bit Windows store each
// handle in 4 bytes, exactly 4 + 5n bytes in all; those of 64-bit Windows in
// 8 bytes, exactly 4 + 9n bytes. Handles are little-endian too. Bit 0x80 of
// a mode byte means text mode (binary mode without it), 0x40 a character
// device, 0x20 append.
#ifndef HWKREF_TEXTSTREAM_MODES_H
#define HWKREF_TEXTSTREAM_MODES_H

#include "platform/platform.h"

#include <cstddef>
#include <span>

namespace hwkref {

// The layer keeps modes for this many handles; later table entries are
// ignored.
inline constexpr std::size_t HANDLE_TABLE_SIZE = 50;
inline constexpr std::size_t STANDARD_HANDLE_COUNT = 3;

inline constexpr unsigned char MODE_TEXT = 0x80;
inline constexpr unsigned char MODE_DEVICE = 0x40;
inline constexpr unsigned char MODE_APPEND = 0x20;

struct handle_mode {
  platform::handle handle = platform::no_handle;
  bool text = true;
  bool device = false;
  bool append = false;
};

// Replaces the modes of the standard handles that an inherited table covers,
// in either layout. A block of any other length is ignored, and so is every
// entry past the layer's 50 handles. A standard handle the table does not
// cover keeps the mode it has: dropping it would silently lose that stream.
// Returns whether the block was used.
bool apply_mode_table(std::span<const unsigned char> block,
                      std::span<handle_mode, STANDARD_HANDLE_COUNT> modes);

} // namespace hwkref

#endif
