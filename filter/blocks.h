// The converter's fast path: 64 bytes at a time with SSE2.
//
// Within a block, the bytes that need work are found all at once: LF (in
// text mode) and half-width katakana that are not trail bytes. Blocks of
// ASCII and double-byte text are copied whole but for their line ends; at a
// block that holds half-width katakana the fast path hands over to the plain
// path. Which bytes
// are trail bytes follows from the runs of lead bytes: a run that starts
// where a character starts alternates lead, trail, lead..., and the byte
// after a run of odd length is the trail byte of its last lead byte, so a
// run always starts where a character starts unless the block before ended
// inside a pair. That is worked out with the carries of one addition, so a
// block of double-byte text costs no more than a block of ASCII.
#ifndef HWKREF_FILTER_BLOCKS_H
#define HWKREF_FILTER_BLOCKS_H

#include "filter/reference.h"
#include "filter/scan.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hwkref {

inline constexpr std::size_t BLOCK_SIZE = 64;
// The fast path reads this far past a block for its whole-vector copies.
inline constexpr std::size_t BLOCK_OVERREAD = 16;

// Where the fast path stopped, and whether the byte there is the trail byte
// of a lead byte it has already written.
struct block_position {
  const unsigned char *from;
  unsigned char *to;
  bool inside_pair;
};

// Returns the bytes that follow a run of lead bytes of odd length, that is
// the trail bytes that are not themselves in `leads`. `inside_pair` says
// whether the block starts on a trail byte, and is set for the next block.
// These are the carries of a sum, as for escaped characters after runs of
// backslashes.
inline std::uint64_t trail_bytes_after_runs(std::uint64_t leads,
                                            bool &inside_pair) {
  constexpr std::uint64_t even_bits = 0x5555555555555555u;
  constexpr std::uint64_t odd_bits = ~even_bits;
  const std::uint64_t carried = inside_pair ? 1 : 0;
  std::uint64_t starts = leads & ~(leads << 1);
  std::uint64_t even_start_mask = even_bits ^ carried;
  std::uint64_t even_starts = starts & even_start_mask;
  std::uint64_t odd_starts = starts & ~even_start_mask;
  std::uint64_t even_carries = leads + even_starts;
  std::uint64_t odd_carries;
  inside_pair = __builtin_add_overflow(leads, odd_starts, &odd_carries);
  odd_carries |= carried;
  std::uint64_t even_carry_ends = even_carries & ~leads;
  std::uint64_t odd_carry_ends = odd_carries & ~leads;
  return (even_carry_ends & odd_bits) | (odd_carry_ends & even_bits);
}

#if defined(__SSE2__)
// The classes of the 64 bytes at `p`, one bit a byte.
struct block_classes {
  std::uint64_t leads, katakana, line_feeds;
};

// Returns the classes of the 64 bytes at `p`.
inline block_classes classify_block(const unsigned char *p) {
  const __m128i katakana_base = _mm_set1_epi8(static_cast<char>(0xA1));
  const __m128i katakana_last = _mm_set1_epi8(0xDF - 0xA1);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  block_classes c{0, 0, 0};
  for (unsigned i = 0; i < BLOCK_SIZE; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    __m128i offset = _mm_sub_epi8(v, katakana_base);
    __m128i katakana =
        _mm_cmpeq_epi8(_mm_min_epu8(offset, katakana_last), offset);
    auto high = static_cast<std::uint64_t>(_mm_movemask_epi8(v));
    auto kana = static_cast<std::uint64_t>(_mm_movemask_epi8(katakana));
    auto single = static_cast<std::uint64_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(v, x80)));
    c.leads |= (high & ~kana & ~single) << i;
    c.katakana |= kana << i;
    c.line_feeds |= static_cast<std::uint64_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))
                    << i;
  }
  return c;
}

// Copies the bytes [from, to) of the block at `p` to `out` in whole
// vectors, at least one. Returns the end of what it meant to copy.
inline unsigned char *copy_gap(const unsigned char *p, unsigned from,
                               unsigned to, unsigned char *out) {
  unsigned at = from;
  do {
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(out + (at - from)),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at)));
    at += 16;
  } while (at < to);
  return out + (to - from);
}

// Converts whole blocks from `from` while a block and its over-read fit
// before `stop`, up to a block with half-width katakana. `text` says whether
// LF becomes CR LF. The output needs room for 2 bytes a byte, and 15 more.
// Returns where it stopped.
inline block_position convert_blocks_sse2(const unsigned char *from,
                                          const unsigned char *stop,
                                          unsigned char *to, bool text,
                                          bool inside_pair) {
  while (static_cast<std::size_t>(stop - from) >=
         BLOCK_SIZE + BLOCK_OVERREAD) {
    block_classes c = classify_block(from);
    bool pair_before = inside_pair;
    std::uint64_t trails = trail_bytes_after_runs(c.leads, inside_pair);
    // A trail byte that is itself in the lead set is not in `trails`, but
    // it is no katakana either, so it needs no work. Katakana come in runs
    // that the plain path's own loop replaces faster than bit by bit.
    if ((c.katakana & ~trails) != 0)
      return {from, to, pair_before};
    // Copy the gaps between line ends whole.
    std::uint64_t work = text ? c.line_feeds : 0;
    unsigned done = 0;
    while (work != 0) {
      auto at = static_cast<unsigned>(__builtin_ctzll(work));
      work &= work - 1;
      if (at > done)
        to = copy_gap(from, done, at, to);
      to[0] = '\r';
      to[1] = '\n';
      to += 2;
      done = at + 1;
    }
    if (done < BLOCK_SIZE)
      to = copy_gap(from, done, BLOCK_SIZE, to);
    from += BLOCK_SIZE;
  }
  return {from, to, inside_pair};
}
#endif

// The plain path has no fast path: it returns where it was given.
inline block_position convert_no_blocks(const unsigned char *from,
                                        const unsigned char *,
                                        unsigned char *to, bool,
                                        bool inside_pair) {
  return {from, to, inside_pair};
}

} // namespace hwkref

#endif
