// The converter's path for 64-bit Arm processors, which all have NEON: 16
// bytes a vector, 64-byte blocks of four.
//
// A block's masks come from one deinterleaving load, each folded into 64
// bits by a few shifts with insertion; its pairs, out of one subtraction.
// Blocks of ASCII and double-byte text are copied whole, and a block whose
// only work is LFs is copied once more from each LF on, behind a CR. In a
// block with a few runs of katakana, the runs are replaced between copies of
// the block, the references of up to 8 katakana looked up at once. Any other
// block is written 8 bytes at a time without a branch on what they are: each
// byte's output is looked up among the bytes, their digits and the bytes
// every reference shares, by one table lookup that also packs the lanes the
// 8 bytes keep.
//
// The last two are written in assembly, with the tables of the digits held
// in registers: GCC 12 loads them again for each lookup, as its lookup
// writes over them, and copies the vectors of a lookup into registers in a
// row once for each.
#include "filter/paths.h"

#if HWKREF_NEON_PATH

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"
#include "filter/reference.h"

#include <arm_neon.h>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// The 64 bytes of a block as `vld4q_u8` loads them: byte 4j + k in lane j
// of vector k. A plain structure: GCC copies a tuple of vectors into
// registers in a row wherever one is made.
struct block_vectors {
  uint8x16_t v[4];
};

// Returns `a` with its low 8 - n bits each byte taken from `b` >> n, as
// vsriq_n_u8 does. GCC 12 puts the result of vsriq_n_u8 in another register
// than `a` even where `a` is not used again, and copies `a` there first.
template <int n> inline uint8x16_t shift_in(uint8x16_t a, uint8x16_t b) {
  asm("sri %0.16b, %1.16b, %2" : "+w"(a) : "w"(b), "i"(n));
  return a;
}

// Returns the top bits of a block's bytes as a mask of one bit a byte, in
// the order of the bytes.
inline std::uint64_t block_mask(const block_vectors &b) {
  const uint8x16_t pairs =
      shift_in<2>(shift_in<1>(b.v[3], b.v[2]), shift_in<1>(b.v[1], b.v[0]));
  return nibble_mask(shift_in<4>(pairs, pairs));
}

// Returns `test` applied to each vector of a block.
template <class Test>
inline block_vectors each(const block_vectors &b, Test test) {
  return {{test(b.v[0]), test(b.v[1]), test(b.v[2]), test(b.v[3])}};
}

// Copies the 64 bytes at `from` to `to`.
inline void copy_block(const unsigned char *from, unsigned char *to) {
  vst1q_u8_x4(to, vld1q_u8_x4(from));
}

// A reference has 8 bytes; three of them, the last digits, differ from one
// katakana to the next, and the others are the same in all.
static_assert(REFERENCE_LENGTH == 8);
constexpr unsigned FIRST_DIGIT_LANE = 4;
constexpr unsigned DIGIT_LANES = 3;

// Returns whether `lane` of a reference is one of the digits that differ.
constexpr bool is_digit_lane(unsigned lane) {
  return lane - FIRST_DIGIT_LANE < DIGIT_LANES;
}

// Returns whether all references share the bytes of the other lanes, which
// the lookup takes from the first reference.
constexpr bool references_share_other_lanes() {
  for (const reference_text &reference : REFERENCE_TABLE)
    for (unsigned lane = 0; lane < REFERENCE_LENGTH; ++lane)
      if (!is_digit_lane(lane) && reference[lane] != REFERENCE_TABLE[0][lane])
        return false;
  return true;
}
static_assert(references_share_other_lanes());

// The digits of lane `lane` of each half-width katakana's reference, indexed
// by byte - FIRST_HALFWIDTH_KATAKANA, for a lookup in 4 vectors.
static_assert(HALFWIDTH_KATAKANA_COUNT <= 64);
constexpr std::array<unsigned char, 64> make_digits(unsigned lane) {
  std::array<unsigned char, 64> t{};
  for (unsigned i = 0; i < HALFWIDTH_KATAKANA_COUNT; ++i)
    t[i] = REFERENCE_TABLE[i][lane];
  return t;
}
constexpr std::array<std::array<unsigned char, 64>, DIGIT_LANES> DIGITS = {
    make_digits(FIRST_DIGIT_LANE), make_digits(FIRST_DIGIT_LANE + 1),
    make_digits(FIRST_DIGIT_LANE + 2)};

// The output of 8 bytes is looked up in 3 vectors: the bytes in lanes 0-7
// and their first digits in lanes 8-15; the second and third digits; and a
// reference, whose lanes that do not differ serve all.
constexpr unsigned DIGITS_AT = 8;
constexpr unsigned SHARED_AT = 32;

// For each pattern of katakana among 8 bytes, a bit a byte, the lanes of
// the lookup that give their output, packed: a byte alone, or a reference.
// Lanes past the output are left out of the lookup, which gives 0.
constexpr std::array<std::array<unsigned char, 64>, 256> make_group_lanes() {
  std::array<std::array<unsigned char, 64>, 256> t{};
  for (unsigned katakana = 0; katakana < 256; ++katakana) {
    t[katakana].fill(0xFF);
    unsigned lane = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((katakana >> i & 1) == 0) {
        t[katakana][lane++] = static_cast<unsigned char>(i);
        continue;
      }
      for (unsigned j = 0; j < REFERENCE_LENGTH; ++j)
        t[katakana][lane++] = static_cast<unsigned char>(
            is_digit_lane(j) ? DIGITS_AT + 8 * (j - FIRST_DIGIT_LANE) + i
                             : SHARED_AT + j);
    }
  }
  return t;
}
alignas(64) constexpr auto GROUP_LANES = make_group_lanes();

// The length of the output of 8 bytes, for each pattern of katakana.
constexpr std::array<unsigned char, 256> make_group_lengths() {
  std::array<unsigned char, 256> t{};
  for (unsigned katakana = 0; katakana < 256; ++katakana) {
    const auto count = static_cast<unsigned>(std::popcount(katakana));
    t[katakana] =
        static_cast<unsigned char>(8 - count + REFERENCE_LENGTH * count);
  }
  return t;
}
constexpr auto GROUP_LENGTHS = make_group_lengths();

// Where the output of each of 8 bytes starts in theirs, for each pattern of
// katakana among them.
constexpr std::array<std::array<unsigned char, 8>, 256> make_group_places() {
  std::array<std::array<unsigned char, 8>, 256> t{};
  for (unsigned katakana = 0; katakana < 256; ++katakana)
    for (unsigned i = 0; i < 8; ++i)
      t[katakana][i] = static_cast<unsigned char>(
          GROUP_LENGTHS[katakana & ((1u << i) - 1)] - (8 - i));
  return t;
}
constexpr auto GROUP_PLACES = make_group_places();

// The first reference in a vector, whose lanes that do not differ serve
// all.
constexpr std::array<unsigned char, 16> make_shared() {
  std::array<unsigned char, 16> t{};
  for (unsigned lane = 0; lane < REFERENCE_LENGTH; ++lane)
    t[lane] = REFERENCE_TABLE[0][lane];
  return t;
}
alignas(16) constexpr auto SHARED = make_shared();

// The lanes of the references of 8 katakana, looked up in 4 vectors:
// their first, second and third digits, and the first reference, whose
// lanes that do not differ serve all.
constexpr std::array<unsigned char, 64> make_reference_lanes() {
  std::array<unsigned char, 64> t{};
  for (unsigned i = 0; i < 8; ++i)
    for (unsigned lane = 0; lane < REFERENCE_LENGTH; ++lane)
      t[REFERENCE_LENGTH * i + lane] = static_cast<unsigned char>(
          is_digit_lane(lane) ? 16 * (lane - FIRST_DIGIT_LANE) + i
                              : 16 * DIGIT_LANES + lane);
  return t;
}
alignas(64) constexpr auto REFERENCE_LANES = make_reference_lanes();

// The most steps of `replace_runs_by_lookup` that a block's katakana may
// take for their runs to be replaced between copies of the block; a block
// whose katakana take more is written 8 bytes at a time.
constexpr int FEW_STEPS = 5;
// The last byte of each 8 of a block, a bit a byte.
constexpr std::uint64_t EVERY_EIGHTH_BYTE = 0x8080808080808080u;

// Writes the block at `from` to `to`, which has no katakana to replace,
// each LF in `line_feeds` as CR LF: the block is copied whole, then once
// more from each LF on, one place further, behind a CR. `line_feeds` must
// not be 0. Returns the end of what was written.
inline unsigned char *write_line_ends(const unsigned char *from,
                                      unsigned char *to,
                                      std::uint64_t line_feeds) {
  // Each copy reads a block from within the block, and writes it past the
  // block's output by at most a block less one.
  static_assert(BLOCK_SIZE <= BLOCK_OVERREAD);
  copy_block(from, to);
  do {
    const auto at = static_cast<unsigned>(std::countr_zero(line_feeds));
    copy_block(from + at, to + at + 1);
    to[at] = '\r';
    ++to;
    // Left to the loop: GCC would count the LFs again after it instead.
    asm("" : "+r"(to));
    line_feeds &= line_feeds - 1;
  } while (line_feeds != 0);
  return to + BLOCK_SIZE;
}

// The tables of the digits, loaded into v16-v27 at the start of the
// assembly below.
#define HWKREF_NEON_LOAD_DIGITS                                                \
  "ld1 {v16.16b - v19.16b}, [%[digits]]\n\t"                                   \
  "add %[scratch], %[digits], #64\n\t"                                         \
  "ld1 {v20.16b - v23.16b}, [%[scratch]]\n\t"                                  \
  "add %[scratch], %[digits], #128\n\t"                                        \
  "ld1 {v24.16b - v27.16b}, [%[scratch]]\n\t"

// Does what `replace_runs` does, in assembly, with the tables of the
// digits held in registers: a step of up to STEP_REFERENCES katakana looks
// up the digits of all their references at once, from the 16 bytes at its
// run, and places them among the lanes every reference shares, by one more
// lookup. `work` must not be 0. Returns the end of what was written. With
// intrinsics, GCC 12 made prose and the manual pages with katakana take 8-9%
// more instructions a byte: besides loading the tables again, it repeats
// some of a step's work and moves some before the test for a LF.
inline unsigned char *replace_runs_by_lookup(const unsigned char *from,
                                             unsigned char *to,
                                             std::uint64_t work,
                                             std::uint64_t katakana_work) {
  // The assembly spells these numbers out. A step reads a vector from its
  // run on, within the over-read as the steps of `replace_runs` do.
  static_assert(STEP_REFERENCES == 8 && REFERENCE_LENGTH == 8 &&
                BLOCK_SIZE == 64 && sizeof(uint8x16_t) <= BLOCK_OVERREAD);
  std::uint64_t at, done, here, scratch, crlf;
  asm(HWKREF_NEON_LOAD_DIGITS
      "movi v1.16b, %[first]\n\t"
      "ldr q31, [%[shared]]\n\t"
      "mov %[done], #0\n\t"
      "mov %w[crlf], %[crlf_bytes]\n"
      "1:\n\t"
      // Byte `at` is the next to replace: the block from `done` on first.
      "rbit %[at], %[work]\n\t"
      "clz %[at], %[at]\n\t"
      "add %[scratch], %[from], %[done]\n\t"
      "ld1 {v4.16b - v7.16b}, [%[scratch]]\n\t"
      "st1 {v4.16b - v7.16b}, [%[to]]\n\t"
      "sub %[scratch], %[at], %[done]\n\t"
      "add %[to], %[to], %[scratch]\n\t"
      "lsr %[here], %[katakana], %[at]\n\t"
      "tbnz %[here], #0, 2f\n\t"
      // A LF.
      "strh %w[crlf], [%[to]], #2\n\t"
      "add %[done], %[at], #1\n\t"
      "sub %[scratch], %[work], #1\n\t"
      "ands %[work], %[work], %[scratch]\n\t"
      "b.ne 1b\n\t"
      "b 3f\n"
      "2:\n\t"
      // The katakana in a row here, at most 8, and their references.
      "mvn %[here], %[here]\n\t"
      "orr %[here], %[here], #0x100\n\t"
      "rbit %[here], %[here]\n\t"
      "clz %[here], %[here]\n\t"
      "ldr q0, [%[from], %[at]]\n\t"
      "sub v0.16b, v0.16b, v1.16b\n\t"
      "tbl v28.16b, {v16.16b - v19.16b}, v0.16b\n\t"
      "tbl v29.16b, {v20.16b - v23.16b}, v0.16b\n\t"
      "tbl v30.16b, {v24.16b - v27.16b}, v0.16b\n\t"
      "ld1 {v4.16b - v7.16b}, [%[lanes]]\n\t"
      "tbl v4.16b, {v28.16b - v31.16b}, v4.16b\n\t"
      "tbl v5.16b, {v28.16b - v31.16b}, v5.16b\n\t"
      "tbl v6.16b, {v28.16b - v31.16b}, v6.16b\n\t"
      "tbl v7.16b, {v28.16b - v31.16b}, v7.16b\n\t"
      "st1 {v4.16b - v7.16b}, [%[to]]\n\t"
      "add %[to], %[to], %[here], lsl #3\n\t"
      "add %[done], %[at], %[here]\n\t"
      // No bit of `work` stands below `at`: those of the run go.
      "cmp %[done], #64\n\t"
      "b.hs 3f\n\t"
      "lsr %[work], %[work], %[done]\n\t"
      "lsl %[work], %[work], %[done]\n\t"
      "cbnz %[work], 1b\n"
      "3:\n\t"
      // The rest of the block.
      "add %[scratch], %[from], %[done]\n\t"
      "ld1 {v4.16b - v7.16b}, [%[scratch]]\n\t"
      "st1 {v4.16b - v7.16b}, [%[to]]\n\t"
      "sub %[to], %[to], %[done]\n\t"
      "add %[to], %[to], #64"
      // Every register written is early-clobbered: written before the last
      // input is read, it may share no register with one, even with one
      // that the compiler knows to hold the same value, as `katakana_work`
      // is `work` in a block without LFs.
      : [to] "+&r"(to), [work] "+&r"(work), [at] "=&r"(at), [done] "=&r"(done),
        [here] "=&r"(here), [scratch] "=&r"(scratch), [crlf] "=&r"(crlf)
      : [from] "r"(from), [katakana] "r"(katakana_work),
        [digits] "r"(DIGITS.data()), [shared] "r"(SHARED.data()),
        [lanes] "r"(REFERENCE_LANES.data()),
        [first] "i"(FIRST_HALFWIDTH_KATAKANA),
        [crlf_bytes] "i"('\r' | '\n' << 8)
      : "v0", "v1", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20",
        "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30",
        "v31", "cc", "memory");
  return to;
}

// The output of the 8 bytes of a group, whose katakana are in bits `bit`
// to `bit` + 7 of %[katakana] and whose LFs in the same bits of
// %[line_feeds]: `zip` takes their half of the 16 bytes in v0 and of their
// digits in v2, v3 and v1 into the vectors of the lookup, v28 and v29. The
// 64 bytes stored hold the output first. Each LF, written as itself, then
// takes a CR before it: the output from the LF on is written once more, one
// place further.
#define HWKREF_NEON_GROUP(zip, bit)                                            \
  zip " v28.2d, v0.2d, v2.2d\n\t" zip " v29.2d, v3.2d, v1.2d\n\t"              \
      "ubfx %[key], %[katakana], #" #bit ", #8\n\t"                            \
      "add %[scratch], %[lanes], %[key], lsl #6\n\t"                           \
      "ld1 {v4.16b - v7.16b}, [%[scratch]]\n\t"                                \
      "tbl v4.16b, {v28.16b - v30.16b}, v4.16b\n\t"                            \
      "tbl v5.16b, {v28.16b - v30.16b}, v5.16b\n\t"                            \
      "tbl v6.16b, {v28.16b - v30.16b}, v6.16b\n\t"                            \
      "tbl v7.16b, {v28.16b - v30.16b}, v7.16b\n\t"                            \
      "st1 {v4.16b - v7.16b}, [%[to]]\n\t"                                     \
      "ldrb %w[length], [%[lengths], %[key]]\n\t"                              \
      "ubfx %[lfs], %[line_feeds], #" #bit ", #8\n\t"                          \
      "cbz %w[lfs], 2f\n\t"                                                    \
      "add %[key], %[places], %[key], lsl #3\n"                                \
      "1:\n\t"                                                                 \
      "rbit %w[scratch], %w[lfs]\n\t"                                          \
      "clz %w[scratch], %w[scratch]\n\t"                                       \
      "ldrb %w[scratch], [%[key], %[scratch]]\n\t"                             \
      "add %[scratch], %[to], %[scratch]\n\t"                                  \
      "ld1 {v4.16b - v7.16b}, [%[scratch]]\n\t"                                \
      "mov %w[cr], %[cr_byte]\n\t"                                             \
      "strb %w[cr], [%[scratch]], #1\n\t"                                      \
      "st1 {v4.16b - v7.16b}, [%[scratch]]\n\t"                                \
      "add %[to], %[to], #1\n\t"                                               \
      "sub %w[scratch], %w[lfs], #1\n\t"                                       \
      "ands %w[lfs], %w[lfs], %w[scratch]\n\t"                                 \
      "b.ne 1b\n"                                                              \
      "2:\n\t"                                                                 \
      "add %[to], %[to], %[length]\n\t"

// The output of the 16 bytes at `offset` of the block, in two groups: the
// bytes in v0, and the three digits of their references, looked up by the
// bytes' offsets from the first katakana, in v2, v3 and v1.
#define HWKREF_NEON_SIXTEEN(offset, low, high)                                 \
  "ldr q0, [%[from], #" #offset "]\n\t"                                        \
  "sub v1.16b, v0.16b, v31.16b\n\t"                                            \
  "tbl v2.16b, {v16.16b - v19.16b}, v1.16b\n\t"                                \
  "tbl v3.16b, {v20.16b - v23.16b}, v1.16b\n\t"                                \
  "tbl v1.16b, {v24.16b - v27.16b}, v1.16b\n\t" HWKREF_NEON_GROUP("zip1", low) \
      HWKREF_NEON_GROUP("zip2", high)

// Writes the block at `from` to `to`, each half-width katakana in
// `katakana_work` as its reference and each LF in `line_feeds` as CR LF, 8
// bytes at a time. Returns the end of what was written. With intrinsics,
// GCC 12 made text of half-width katakana take 13% more instructions a
// byte.
inline unsigned char *write_groups(const unsigned char *from, unsigned char *to,
                                   std::uint64_t katakana_work,
                                   std::uint64_t line_feeds) {
  std::uint64_t key, length, lfs, scratch, cr;
  asm(HWKREF_NEON_LOAD_DIGITS
      "ldr q30, [%[shared]]\n\t"
      "movi v31.16b, %[first]\n\t" HWKREF_NEON_SIXTEEN(0, 0, 8)
          HWKREF_NEON_SIXTEEN(16, 16, 24) HWKREF_NEON_SIXTEEN(32, 32, 40)
              HWKREF_NEON_SIXTEEN(48, 48, 56)
      // Early-clobbered, as in `replace_runs_by_lookup`.
      : [to] "+&r"(to), [key] "=&r"(key), [length] "=&r"(length),
        [lfs] "=&r"(lfs), [scratch] "=&r"(scratch), [cr] "=&r"(cr)
      : [from] "r"(from), [katakana] "r"(katakana_work),
        [line_feeds] "r"(line_feeds), [lanes] "r"(GROUP_LANES.data()),
        [lengths] "r"(GROUP_LENGTHS.data()), [places] "r"(GROUP_PLACES.data()),
        [digits] "r"(DIGITS.data()), [shared] "r"(SHARED.data()),
        [first] "i"(FIRST_HALFWIDTH_KATAKANA), [cr_byte] "i"('\r')
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18",
        "v19", "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28",
        "v29", "v30", "v31", "cc", "memory");
  return to;
}

#undef HWKREF_NEON_SIXTEEN
#undef HWKREF_NEON_GROUP
#undef HWKREF_NEON_LOAD_DIGITS

// Converts whole blocks from `from` while a block and its over-read fit
// before `stop`. `text` says whether LF becomes CR LF. The output needs room
// for 8 bytes a byte, and a block more. Returns where it stopped.
block_position convert_blocks_neon(const unsigned char *from,
                                   const unsigned char *stop, unsigned char *to,
                                   bool text, bool inside_pair) {
  const uint8x16_t first_katakana = vdupq_n_u8(FIRST_HALFWIDTH_KATAKANA);
  const uint8x16_t line_feed = vdupq_n_u8('\n');
  const uint8x16_t span =
      vdupq_n_u8(LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA);
  const uint8x16_t last_single = vdupq_n_u8(LAST_SINGLE_BYTE);
  bool ascii_before = true;
  while (static_cast<std::size_t>(stop - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    const uint8x16x4_t loaded = vld4q_u8(from);
    const block_vectors b = {
        {loaded.val[0], loaded.val[1], loaded.val[2], loaded.val[3]}};
    const std::uint64_t line_feeds =
        text ? block_mask(each(
                   b, [&](uint8x16_t v) { return vceqq_u8(v, line_feed); }))
             : 0;
    std::uint64_t katakana_work = 0;
    // Blocks of ASCII alone come in runs, in ASCII text: after one, the top
    // bits are tested first, which spares working out the pairs of the next.
    // Elsewhere the pairs are worked out at once.
    if (ascii_before && block_mask(b) == 0) {
      // The block ends no pair.
      inside_pair = false;
    } else {
      const std::uint64_t katakana = block_mask(each(b, [&](uint8x16_t v) {
        return vcleq_u8(vsubq_u8(v, first_katakana), span);
      }));
      const std::uint64_t leads =
          block_mask(
              each(b, [&](uint8x16_t v) { return vcgtq_u8(v, last_single); })) &
          ~katakana;
      katakana_work = katakana & ~pairs_of(leads, inside_pair).trails;
      ascii_before = (katakana | leads) == 0;
    }
    const std::uint64_t work = line_feeds | katakana_work;
    if (work == 0) {
      copy_block(from, to);
      to += BLOCK_SIZE;
    } else if (katakana_work == 0) {
      to = write_line_ends(from, to, line_feeds);
      // The steps are counted as the first katakana of each run and the
      // others in every eighth byte.
    } else if (std::popcount(katakana_work &
                             (~(katakana_work << 1) | EVERY_EIGHTH_BYTE)) <=
               FEW_STEPS) {
      to = replace_runs_by_lookup(from, to, work, katakana_work);
    } else {
      to = write_groups(from, to, katakana_work, line_feeds);
    }
    from += BLOCK_SIZE;
  }
  return {from, to, inside_pair};
}

} // namespace

const conversion_path NEON_PATH = {
    "neon", every_processor, copy_plain_neon,
    convert_line_with<copy_plain_neon, convert_blocks_neon>};

} // namespace hwkref

#endif
