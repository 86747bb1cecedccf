// What the paths that work in 64-byte blocks share.
//
// Within a block, the bytes that need work are found all at once: LF (in
// text mode) and half-width katakana that are not trail bytes. Which bytes
// are trail bytes follows from the runs of lead bytes (see `pairs_of`), so a
// block of double-byte text costs no more than a block of ASCII.
#ifndef HWKREF_FILTER_BLOCKS_H
#define HWKREF_FILTER_BLOCKS_H

#include "filter/byte_classes.h"
#include "filter/reference.h"
#include "filter/scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace hwkref {

inline constexpr std::size_t BLOCK_SIZE = 64;
// The most runs of bytes needing work in a block that the fast path
// replaces itself; a block of more goes to the plain path's loops.
inline constexpr int SPARSE_RUNS = 16;
// The fast path copies whole blocks from any place in a block, so it reads
// and writes up to a block past where it means to.
inline constexpr std::size_t BLOCK_OVERREAD = BLOCK_SIZE;

// Where the fast path stopped, and whether the byte there is the trail byte
// of a lead byte it has already written.
struct block_position {
  const unsigned char *from;
  unsigned char *to;
  bool inside_pair;
};

// Returns the reference of each half-width katakana byte as a 64-bit word of
// text, indexed by any byte value: a step of the fast path looks up the
// bytes after a short run too, and whatever they give is overwritten.
constexpr std::array<std::uint64_t, 256> make_replacement_table() {
  static_assert(REFERENCE_LENGTH == sizeof(std::uint64_t));
  std::array<std::uint64_t, 256> t{};
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA;
       ++b) {
    const reference_text &reference =
        REFERENCE_TABLE[b - FIRST_HALFWIDTH_KATAKANA];
    for (unsigned i = 0; i < REFERENCE_LENGTH; ++i)
      t[b] |= std::uint64_t{reference[i]} << (8 * i);
  }
  return t;
}

inline constexpr std::array<std::uint64_t, 256> REPLACEMENTS =
    make_replacement_table();

// The double-byte characters of a block: their trail bytes, and the lead
// bytes that begin them.
struct block_pairs {
  std::uint64_t trails;
  std::uint64_t leads;
};

// Returns the pairs of a block whose bytes in the lead set are `leads`.
// A run of such bytes that starts where a character starts alternates
// lead, trail, lead..., so a byte is a trail byte when an odd number of
// them stand before it in the run; that is worked out with the borrows of
// one subtraction, as for characters escaped by runs of backslashes.
// `inside_pair` says whether the block starts on the trail byte of a lead
// byte before it, and is set for the next block.
inline block_pairs pairs_of(std::uint64_t leads, bool &inside_pair) {
  constexpr std::uint64_t odd_bits = 0xAAAAAAAAAAAAAAAAu;
  const std::uint64_t carried = inside_pair;
  const std::uint64_t starts = leads & ~carried;
  const std::uint64_t code = (((starts << 1) | odd_bits) - starts) ^ odd_bits;
  const block_pairs pairs = {code ^ (leads | carried), code & leads};
  inside_pair = pairs.leads >> 63;
  return pairs;
}

// Writes `*p`, the trail byte of a pair whose lead byte is written, to `to`
// (in text mode a LF as CR LF), and moves both on. Returns the new `p`.
inline const unsigned char *copy_trail_byte(const unsigned char *p,
                                            unsigned char *&to, bool text) {
  if (text && *p == '\n')
    *to++ = '\r';
  *to++ = *p;
  return p + 1;
}

// How many katakana of a run a step of `replace_runs` takes at most.
inline constexpr unsigned STEP_REFERENCES = 8;
// A step reads the bytes after its run, and writes their references past
// it, up to a whole step's; the last copy of a whole block starts within
// the block. Neither reaches past the over-read.
static_assert((STEP_REFERENCES - 1) * REFERENCE_LENGTH <= BLOCK_OVERREAD &&
              BLOCK_SIZE <= BLOCK_OVERREAD);

// Writes the block at `from` to `to` with the runs of bytes in `work`
// replaced: each LF by CR LF, each half-width katakana in `katakana_work` by
// its reference. It copies a whole block from before each run, which the
// replacements and the next copy partly overwrite. A step takes a LF, or up
// to STEP_REFERENCES katakana of a run, writing that many references
// whatever the run's length, without a branch: only those it counts are
// kept. `copy` copies 64 bytes; `work` must not be 0. Returns the end of
// what was written.
template <auto copy>
[[gnu::always_inline]] inline unsigned char *
replace_runs(const unsigned char *from, unsigned char *to, std::uint64_t work,
             std::uint64_t katakana_work) {
  unsigned done = 0;
  do {
    auto at = static_cast<unsigned>(std::countr_zero(work));
    copy(from + done, to);
    to += at - done;
    // 0 at a LF, else the katakana in a row here, at most a step's.
    auto run = static_cast<unsigned>(std::countr_zero(
        ~(katakana_work >> at) | std::uint64_t{1} << STEP_REFERENCES));
    unsigned taken;
    if (run == 0) {
      to[0] = '\r';
      to[1] = '\n';
      to += 2;
      taken = 1;
    } else {
      for (unsigned i = 0; i < STEP_REFERENCES; ++i)
        std::memcpy(to + REFERENCE_LENGTH * i, &REPLACEMENTS[from[at + i]],
                    REFERENCE_LENGTH);
      to += REFERENCE_LENGTH * run;
      taken = run;
    }
    work &= ~(((std::uint64_t{1} << taken) - 1) << at);
    done = at + taken;
  } while (work != 0);
  copy(from + done, to);
  return to + BLOCK_SIZE - done;
}

// The plain path has no fast path: it returns where it was given.
inline block_position convert_no_blocks(const unsigned char *from,
                                        const unsigned char *,
                                        unsigned char *to, bool,
                                        bool inside_pair) {
  return {from, to, inside_pair};
}

} // namespace hwkref

#endif
