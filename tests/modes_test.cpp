// The parser of the mode table a parent hands down at start-up.
#include "textstream/modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace hwkref {
namespace {

using block = std::vector<unsigned char>;

// Returns a table of `count` entries with the given modes and handles
// 100, 101, ...; entries past the given modes get mode 0x81.
block table(std::int32_t count, std::vector<unsigned char> modes) {
  auto n = static_cast<std::uint32_t>(count);
  block b = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
             static_cast<unsigned char>(n >> 16),
             static_cast<unsigned char>(n >> 24)};
  modes.resize(static_cast<std::size_t>(count), 0x81);
  b.insert(b.end(), modes.begin(), modes.end());
  for (std::int32_t i = 0; i < count; ++i) {
    b.push_back(static_cast<unsigned char>(100 + i));
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
  }
  return b;
}

// Returns a table as `table` does in the layout of 64-bit Windows: 8-byte
// handles, 0x0807060504030200 plus 100, 101, ..., whose bytes all differ, so
// that a byte read out of place shows.
block table64(std::int32_t count, std::vector<unsigned char> modes) {
  block b = table(count, std::move(modes));
  b.resize(4 + static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    b.push_back(static_cast<unsigned char>(100 + i));
    for (unsigned char byte = 2; byte <= 8; ++byte)
      b.push_back(byte);
  }
  return b;
}

// Returns handle `i` of `table64` as the layer keeps it: whole, or on a
// 32-bit system its low half.
platform::handle wide_handle(int i) {
  if constexpr (sizeof(platform::handle) == 8)
    return static_cast<platform::handle>(0x0807060504030200 + 100 + i);
  else
    return static_cast<platform::handle>(0x04030200 + 100 + i);
}

TEST(ApplyModeTable, Table) {
  const handle_mode d0{0, true, true, false}, d1{1, true, false, false},
      d2{2, true, false, false};
  struct row {
    const char *name;
    block input;
    bool used;
    std::array<handle_mode, 3> want;
  };
  const row rows[] = {
      {"none", {}, false, {d0, d1, d2}},
      {"too short", {1, 0, 0}, false, {d0, d1, d2}},
      {"empty table", table(0, {}), true, {d0, d1, d2}},
      {"three",
       table(3, {0x00, 0xE0, 0x40}),
       true,
       {handle_mode{100, false, false, false},
        handle_mode{101, true, true, true},
        handle_mode{102, false, true, false}}},
      {"one entry keeps the others",
       table(1, {0x00}),
       true,
       {handle_mode{100, false, false, false}, d1, d2}},
      {"two entries keep error", table(2, {0x80, 0x20}), true,
       {handle_mode{100, true, false, false},
        handle_mode{101, false, false, true}, d2}},
      {"more than 50", table(60, {0x80, 0x80, 0x80}), true,
       {handle_mode{100, true, false, false},
        handle_mode{101, true, false, false},
        handle_mode{102, true, false, false}}},
      // Every byte of each handle differs, and so does each entry's mode.
      {"handle bytes in order",
       {3, 0, 0, 0, 0x80, 0x40, 0x20, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
        0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B},
       true,
       {handle_mode{0x03020100, true, false, false},
        handle_mode{0x07060504, false, true, false},
        handle_mode{0x0B0A0908, false, false, true}}},
      // 0x0103 entries, past the 50 kept: the block is still 4 + 5n bytes
      // long, and the handles follow all n modes.
      {"count in two bytes", table(0x0103, {0x00, 0xE0, 0x40}), true,
       {handle_mode{100, false, false, false},
        handle_mode{101, true, true, true},
        handle_mode{102, false, true, false}}},
      {"one byte long", [] { block b = table(3, {}); b.pop_back(); return b; }(),
       false, {d0, d1, d2}},
      {"one byte more", [] { block b = table(3, {}); b.push_back(0); return b; }(),
       false, {d0, d1, d2}},
      {"negative count", [] { block b = table(1, {}); b[3] = 0x80; return b; }(),
       false, {d0, d1, d2}},
      // 4 + 5n wraps to 9 in 32 bits for this count.
      {"count that overflows", {0x34, 0x33, 0x33, 0x33, 0, 0, 0, 0, 0}, false,
       {d0, d1, d2}},
      {"64-bit: three",
       table64(3, {0x00, 0xE0, 0x40}),
       true,
       {handle_mode{wide_handle(0), false, false, false},
        handle_mode{wide_handle(1), true, true, true},
        handle_mode{wide_handle(2), false, true, false}}},
      {"64-bit: one entry keeps the others",
       table64(1, {0x00}),
       true,
       {handle_mode{wide_handle(0), false, false, false}, d1, d2}},
      {"64-bit: more than 50", table64(60, {0x00, 0x20, 0x80}), true,
       {handle_mode{wide_handle(0), false, false, false},
        handle_mode{wide_handle(1), false, false, true},
        handle_mode{wide_handle(2), true, false, false}}},
      {"64-bit: invalid handle",
       [] {
         block b = table64(1, {0x80});
         std::fill(b.begin() + 5, b.end(), 0xFF);
         return b;
       }(),
       true, {handle_mode{platform::no_handle, true, false, false}, d1, d2}},
      {"64-bit: one byte long",
       [] { block b = table64(3, {}); b.pop_back(); return b; }(), false,
       {d0, d1, d2}},
      {"64-bit: one byte more",
       [] { block b = table64(3, {}); b.push_back(0); return b; }(), false,
       {d0, d1, d2}},
      // 4 + 9n wraps to 5 in 32 bits for this count, as the length of a
      // block would on a 32-bit system.
      {"64-bit: count that overflows", {0x39, 0x8E, 0xE3, 0x38, 0}, false,
       {d0, d1, d2}},
  };
  for (const row &r : rows) {
    std::array<handle_mode, 3> modes = {d0, d1, d2};
    EXPECT_EQ(apply_mode_table(r.input, modes), r.used) << r.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(modes[i].handle, r.want[i].handle) << r.name << " " << i;
      EXPECT_EQ(modes[i].text, r.want[i].text) << r.name << " " << i;
      EXPECT_EQ(modes[i].device, r.want[i].device) << r.name << " " << i;
      EXPECT_EQ(modes[i].append, r.want[i].append) << r.name << " " << i;
    }
  }
  // The invalid handle keeps its sign when widened.
  block b = table(1, {0x80});
  b[5] = b[6] = b[7] = b[8] = 0xFF;
  std::array<handle_mode, 3> modes = {d0, d1, d2};
  ASSERT_TRUE(apply_mode_table(b, modes));
  EXPECT_EQ(modes[0].handle, platform::no_handle);
}

} // namespace
} // namespace hwkref
