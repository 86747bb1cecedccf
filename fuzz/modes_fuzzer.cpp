// A libFuzzer target: the parser of the mode table that a parent hands down
// at start-up, fed the fuzzer's input as the block, and held to a plain
// reading of the table: a 4-byte little-endian count n, then n mode bytes,
// then n handles of 4 bytes (exactly 4 + 5n bytes in all) or of 8 bytes
// (exactly 4 + 9n). A block of any other length, or with a negative count,
// is not used. The first three entries give the standard handles their
// modes; entries past them change nothing, and a standard handle past the
// last entry keeps the mode it had.
#include "textstream/modes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

using namespace hwkref;

// Returns the number of `size` bytes at `p`, least significant first.
std::uint64_t little_endian(const std::uint8_t *p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | p[i];
  return value;
}

// Returns the mode the parser should give a standard handle from the
// mode byte `flags` and the handle's bytes at `p`, `size` of them. A handle
// of 4 bytes is a signed 32-bit number; one of 8 bytes is kept as far as
// the system's handles hold it.
handle_mode entry(std::uint8_t flags, const std::uint8_t *p, std::size_t size) {
  std::uint64_t bits = little_endian(p, size);
  if (size == 4 && (bits & 0x80000000u) != 0)
    bits |= 0xFFFFFFFF00000000u;
  return {static_cast<platform::handle>(bits), (flags & 0x80) != 0,
          (flags & 0x40) != 0, (flags & 0x20) != 0};
}

// Returns the modes the standard handles start with: handles that a table
// seldom holds, and modes unlike each other, so that a mode wrongly left
// alone or wrongly replaced shows.
std::array<handle_mode, STANDARD_HANDLE_COUNT> defaults() {
  return {handle_mode{-1000, true, true, true},
          handle_mode{-1001, false, false, false},
          handle_mode{-1002, true, false, true}};
}

// Returns whether `a` and `b` are the same in every part.
bool same(const handle_mode &a, const handle_mode &b) {
  return a.handle == b.handle && a.text == b.text && a.device == b.device &&
         a.append == b.append;
}

// Reports how the parser's modes differ from the plain reading's, with the
// block in hex, then stops the fuzzer.
[[noreturn]] void report_difference(const std::uint8_t *data, std::size_t size,
                                    bool used, bool want_used,
                                    std::span<const handle_mode> got,
                                    std::span<const handle_mode> want) {
  std::string block;
  char byte[4];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02X ", data[i]);
    block += byte;
  }
  std::fprintf(stderr, "block (%zu bytes): %s\nused %d, want %d\n", size,
               block.c_str(), used, want_used);
  for (std::size_t i = 0; i < got.size(); ++i)
    std::fprintf(stderr,
                 "handle %zu: %lld text %d device %d append %d, want %lld "
                 "text %d device %d append %d\n",
                 i, static_cast<long long>(got[i].handle), got[i].text,
                 got[i].device, got[i].append,
                 static_cast<long long>(want[i].handle), want[i].text,
                 want[i].device, want[i].append);
  std::abort();
}

} // namespace

// Parses one block and compares the outcome with the plain reading's.
// Returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  std::array<handle_mode, STANDARD_HANDLE_COUNT> want = defaults();
  bool want_used = false;
  if (size >= 4 && (data[3] & 0x80) == 0) {
    const std::uint64_t n = little_endian(data, 4);
    const std::size_t handle_size = size == 4 + 5 * n   ? 4
                                    : size == 4 + 9 * n ? 8
                                                        : 0;
    want_used = handle_size != 0;
    for (std::uint64_t i = 0; want_used && i < n && i < want.size(); ++i)
      want[i] = entry(data[4 + i], data + 4 + n + handle_size * i, handle_size);
  }

  std::array<handle_mode, STANDARD_HANDLE_COUNT> got = defaults();
  const bool used =
      apply_mode_table(std::span<const unsigned char>(data, size), got);
  bool differs = used != want_used;
  for (std::size_t i = 0; i < got.size(); ++i)
    differs = differs || !same(got[i], want[i]);
  if (differs)
    report_difference(data, size, used, want_used, got, want);
  return 0;
}
