// The converter's path for x86-64 processors, which all have SSE2: 16
// bytes a vector, 64-byte blocks of four.
//
// Within a block, the bytes that need work are found all at once: LF (in
// text mode) and half-width katakana that are not trail bytes. Blocks of
// ASCII and double-byte text are copied whole; in a block with a few runs of
// such bytes, the runs are replaced between copies; a block of many short
// runs is left to the plain path's loops.
#include "filter/paths.h"

#if defined(__SSE2__)

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"

#include <bit>
#include <cstdint>
#include <emmintrin.h>

namespace hwkref {

namespace {

// Copies as `copy_plain_bytes` does, 16 bytes at a time. It stores whole
// blocks, so `to` must have 15 bytes of room beyond what the copy needs.
// Returns where it stopped.
copy_position copy_plain_sse2(const unsigned char *from,
                              const unsigned char *end, unsigned char *to,
                              unsigned char line_feed) {
  static_assert(sizeof(__m128i) - 1 <= COPY_SLACK);
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  while (end - from >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), block);
    unsigned stops =
        static_cast<unsigned>(_mm_movemask_epi8(block) |
                              _mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    if (stops != 0) {
      auto run = static_cast<unsigned>(std::countr_zero(stops));
      return {from + run, to + run};
    }
    from += 16;
    to += 16;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}

// The 64 bytes of a block, in four vectors.
struct block_vectors {
  __m128i v[4];
};

// Returns the bits of a block's bytes for which `test` gives all ones.
template <class Test>
std::uint64_t block_mask(const block_vectors &b, Test test) {
  std::uint64_t mask = 0;
  for (unsigned i = 0; i < 4; ++i)
    mask |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(test(b.v[i]))))
            << (16 * i);
  return mask;
}

// Returns the bytes of a block with the top bit.
inline std::uint64_t high_bytes(const block_vectors &b) {
  return block_mask(b, [](__m128i v) { return v; });
}

// Returns the bytes of a block equal to `byte`.
inline std::uint64_t bytes_equal(const block_vectors &b, unsigned char byte) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  return block_mask(b, [&](__m128i v) { return _mm_cmpeq_epi8(v, wanted); });
}

// Returns the half-width katakana bytes of a block.
inline std::uint64_t katakana_bytes(const block_vectors &b) {
  const __m128i base =
      _mm_set1_epi8(static_cast<char>(FIRST_HALFWIDTH_KATAKANA));
  const __m128i last =
      _mm_set1_epi8(LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA);
  return block_mask(b, [&](__m128i v) {
    __m128i offset = _mm_sub_epi8(v, base);
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, last), offset);
  });
}

// Returns the number of bits set in `x`. The baseline has no instruction
// for it, and the compiler's own count is a call into its run-time library:
// this one is inlined.
inline int count_ones(std::uint64_t x) {
  x -= x >> 1 & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>(x * 0x0101010101010101u >> 56);
}

// Copies the 64 bytes at `from` to `to`.
inline void copy_block(const unsigned char *from, unsigned char *to) {
  for (unsigned i = 0; i < 4; ++i)
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(to) + i,
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from) + i));
}

// Converts whole blocks from `from` while a block and its over-read fit
// before `stop`. `text` says whether LF becomes CR LF. The output needs room
// for 8 bytes a byte, and a block more. Returns where it stopped.
block_position convert_blocks_sse2(const unsigned char *from,
                                   const unsigned char *stop, unsigned char *to,
                                   bool text, bool inside_pair) {
  while (static_cast<std::size_t>(stop - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    block_vectors b;
    for (unsigned i = 0; i < 4; ++i)
      b.v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from) + i);
    const std::uint64_t line_feeds = text ? bytes_equal(b, '\n') : 0;
    std::uint64_t work = line_feeds;
    std::uint64_t high = high_bytes(b);
    bool pair_before = false;
    std::uint64_t katakana_work = 0;
    if (high == 0) {
      // ASCII alone: the block ends no pair.
      inside_pair = false;
    } else {
      pair_before = inside_pair;
      std::uint64_t katakana = katakana_bytes(b);
      std::uint64_t leads =
          high & ~katakana & ~bytes_equal(b, LAST_SINGLE_BYTE);
      katakana_work = katakana & ~pairs_of(leads, inside_pair).trails;
      work |= katakana_work;
    }
    if (work == 0) {
      for (unsigned i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to) + i, b.v[i]);
      to += BLOCK_SIZE;
    } else if (count_ones(work & ~(work << 1)) <= SPARSE_RUNS) {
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

const conversion_path SSE2_PATH = {
    "sse2", every_processor, copy_plain_sse2,
    convert_line_with<copy_plain_sse2, convert_blocks_sse2>};

} // namespace hwkref

#endif
