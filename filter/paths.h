// The converter's paths: one for each kind of processor it has code for.
//
// Every path does the same work with the same rules; they differ only in
// how many bytes they look at in one step. The portable path runs anywhere,
// 8 bytes at a time, and is the only one on processors that have no other.
// On x86-64 the SSE2 path, 16 bytes a vector, is the baseline that every
// such processor has; the AVX2 path (32 bytes a vector) and the AVX-512
// path (64) are compiled for those instruction sets alone, in files of
// their own, so the rest of the program runs on any x86-64 processor, and
// are taken only where the processor has them. On 64-bit Arm the NEON path,
// 16 bytes a vector, is built for every such processor that runs its lanes
// little-endian, as they all have NEON. All but the portable path work in
// blocks of 64 bytes. The program takes the widest path the processor has,
// once, when it starts.
#ifndef HWKREF_FILTER_PATHS_H
#define HWKREF_FILTER_PATHS_H

#include "filter/scan.h"
#include "textstream/output.h"

#include <cstddef>
#include <span>

// The wider x86-64 paths need the compiler's target attributes.
#if defined(__x86_64__) && defined(__GNUC__)
#define HWKREF_WIDE_PATHS 1
#else
#define HWKREF_WIDE_PATHS 0
#endif

// The NEON path takes its masks' bits in the order of little-endian lanes,
// as Linux, Windows and the BSDs run 64-bit Arm.
#if defined(__aarch64__) && defined(__ARM_NEON) &&                             \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define HWKREF_NEON_PATH 1
#else
#define HWKREF_NEON_PATH 0
#endif

namespace hwkref {

using plain_copy = copy_position (*)(const unsigned char *from,
                                     const unsigned char *end,
                                     unsigned char *to,
                                     unsigned char line_feed);
using converter = std::size_t (*)(const unsigned char *piece, std::size_t size,
                                  output_stream &out);

struct conversion_path {
  const char *name;
  // Returns whether this processor has the instructions the path uses.
  bool (*supported)();
  // For a path built on `convert_line_with`: its copy of plain bytes, as
  // `copy_plain_bytes` does. A path that converts whole pieces in blocks
  // has none.
  plain_copy copy_plain;
  // Converts a piece as `convert_line` does: the path itself.
  converter convert;
};

// Returns true: the paths that take nothing beyond the baseline run on
// every processor they are built for.
inline bool every_processor() { return true; }

extern const conversion_path PORTABLE_PATH;
#if defined(__SSE2__)
extern const conversion_path SSE2_PATH;
#endif
#if HWKREF_NEON_PATH
extern const conversion_path NEON_PATH;
#endif
#if HWKREF_WIDE_PATHS
extern const conversion_path AVX2_PATH;
extern const conversion_path AVX512_PATH;
#endif

// Returns every path of this build, narrowest first, whether this
// processor has it or not.
std::span<const conversion_path *const> all_paths();

// Returns the path the program takes: the widest this processor has.
const conversion_path &chosen_path();

// Makes `convert_line` take `path` from now on, in place of the one chosen
// at start-up, so that the fuzzer can run the whole filter through each path
// this processor has. The program never calls it: nothing but the processor
// chooses its path.
void set_conversion_path(const conversion_path &path);

} // namespace hwkref

#endif
