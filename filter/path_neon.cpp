// The converter's path for 64-bit Arm processors, which all have NEON: 16
// bytes a vector, 64-byte blocks of four.
#include "filter/paths.h"

#if HWKREF_NEON_PATH

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"

#include <arm_neon.h>
#include <bit>
#include <cstdint>

namespace hwkref {

namespace {

// Returns the top bits of the 16 bytes of `v` as 4 bits a byte, in the
// order of the bytes.
inline std::uint64_t nibble_mask(uint8x16_t v) {
  return vget_lane_u64(
      vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(v), 4)), 0);
}

// Copies as `copy_plain_bytes` does, 16 bytes at a time. It stores whole
// vectors, so `to` must have 15 bytes of room beyond what the copy needs.
// Returns where it stopped.
copy_position copy_plain_neon(const unsigned char *from,
                              const unsigned char *end, unsigned char *to,
                              unsigned char line_feed) {
  static_assert(sizeof(uint8x16_t) - 1 <= COPY_SLACK);
  const uint8x16_t lf = vdupq_n_u8(line_feed);
  while (end - from >= 16) {
    const uint8x16_t v = vld1q_u8(from);
    vst1q_u8(to, v);
    const std::uint64_t stops = nibble_mask(
        vorrq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)),
                 vceqq_u8(v, lf)));
    if (stops != 0) {
      auto run = static_cast<unsigned>(std::countr_zero(stops)) / 4;
      return {from + run, to + run};
    }
    from += 16;
    to += 16;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}

// Returns the top bits of a block's 64 bytes, as loaded by `vld4q_u8`
// (byte 4j + k in lane j of vector k), as a mask of one bit a byte, in the
// order of the bytes.
inline std::uint64_t block_mask(uint8x16x4_t v) {
  const uint8x16_t odd = vsriq_n_u8(v.val[1], v.val[0], 1);
  const uint8x16_t even = vsriq_n_u8(v.val[3], v.val[2], 1);
  const uint8x16_t quads = vsriq_n_u8(even, odd, 2);
  return nibble_mask(vsriq_n_u8(quads, quads, 4));
}

// Returns `test` applied to each vector of a block.
template <class Test> inline uint8x16x4_t each(uint8x16x4_t v, Test test) {
  return {{test(v.val[0]), test(v.val[1]), test(v.val[2]), test(v.val[3])}};
}

// Copies the 64 bytes at `from` to `to`.
inline void copy_block(const unsigned char *from, unsigned char *to) {
  vst1q_u8_x4(to, vld1q_u8_x4(from));
}

// Converts whole blocks from `from` while a block and its over-read fit
// before `stop`. `text` says whether LF becomes CR LF. The output needs room
// for 8 bytes a byte, and a block more. Returns where it stopped.
block_position convert_blocks_neon(const unsigned char *from,
                                   const unsigned char *stop, unsigned char *to,
                                   bool text, bool inside_pair) {
  const uint8x16_t line_feed = vdupq_n_u8(text ? '\n' : TOP_BIT);
  const uint8x16_t first = vdupq_n_u8(FIRST_HALFWIDTH_KATAKANA);
  const uint8x16_t span =
      vdupq_n_u8(LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA);
  const uint8x16_t last_single = vdupq_n_u8(LAST_SINGLE_BYTE);
  while (static_cast<std::size_t>(stop - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    const uint8x16x4_t b = vld4q_u8(from);
    // In binary mode the byte compared is one with the top bit, which
    // the test below leaves out.
    const std::uint64_t high = block_mask(b);
    const std::uint64_t line_feeds =
        block_mask(
            each(b, [&](uint8x16_t v) { return vceqq_u8(v, line_feed); })) &
        ~high;
    std::uint64_t work = line_feeds;
    bool pair_before = false;
    std::uint64_t katakana_work = 0;
    if (high == 0) {
      // ASCII alone: the block ends no pair.
      inside_pair = false;
    } else {
      pair_before = inside_pair;
      const std::uint64_t katakana = block_mask(each(
          b, [&](uint8x16_t v) { return vcleq_u8(vsubq_u8(v, first), span); }));
      const std::uint64_t leads =
          block_mask(
              each(b, [&](uint8x16_t v) { return vcgtq_u8(v, last_single); })) &
          ~katakana;
      katakana_work = katakana & ~pairs_of(leads, inside_pair).trails;
      work |= katakana_work;
    }
    if (work == 0) {
      copy_block(from, to);
      to += BLOCK_SIZE;
    } else if (std::popcount(work & ~(work << 1)) <= SPARSE_RUNS) {
      // A few runs, replaced between copies of the block.
      to = replace_runs<copy_block>(from, to, work, katakana_work);
    } else {
      // Many short runs: the plain path's loops for each class do better.
      return {from, to, pair_before};
    }
    from += BLOCK_SIZE;
  }
  return {from, to, inside_pair};
}

} // namespace

const conversion_path NEON_PATH = {
    "neon", every_processor, copy_plain_neon,
    convert_line_with<copy_plain_neon, convert_no_blocks>,
    convert_line_with<copy_plain_neon, convert_blocks_neon>};

} // namespace hwkref

#endif
