// The converter's path for processors with AVX-512 (BW, VL, VBMI and
// VBMI2), 64 bytes a step, compiled for them alone.
//
// It takes the whole piece in blocks of 64 bytes, the last one read under a
// mask, and checks the room left in the output once for a run of blocks. A
// block's masks come out of one comparison each, and its pairs out of one
// subtraction. A block whose only work is line ends is widened around its
// LFs by byte expansion, in two halves. A block with katakana to replace
// gives each of its bytes 8 output lanes and compresses away the lanes it
// does not fill, 8 bytes at a time. Neither looks at the bytes one by one,
// nor branches on how many LFs or katakana a block holds.
#include "filter/paths.h"

#if HWKREF_WIDE_PATHS

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"
#include "filter/reference.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <immintrin.h>

// The instruction sets the path is compiled for, each of which has_avx512
// checks for.
#define HWKREF_AVX512                                                          \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,"    \
                        "bmi,bmi2,popcnt")))

namespace hwkref {

namespace {

// The most a block writes: 8 lanes a byte, and the whole vector stored from
// the start of its last group. The room for it is made with output_space.
constexpr std::size_t MOST_BLOCK_OUTPUT =
    REFERENCE_LENGTH * BLOCK_SIZE + BLOCK_SIZE;
static_assert(MOST_BLOCK_OUTPUT <= OUTPUT_BUFFER_SIZE - MOST_PAGE_SIZE);

// A byte has 8 output lanes, as many as a reference has bytes. The lanes of
// each byte's 8 that vary: 0 (the byte, CR or '&') and 4-6 (the three last
// digits of a reference, or the LF of a CR LF); every reference has the
// same bytes in the others.
static_assert(REFERENCE_LENGTH == 8);
constexpr std::uint64_t QUAD_LANES = 0x7171717171717171u;
constexpr unsigned HUNDREDS_LANE = 4;

// Returns whether all references share the bytes of the lanes that do not
// vary, which the permutation takes from the first reference.
constexpr bool references_share_constant_lanes() {
  for (const reference_text &reference : REFERENCE_TABLE)
    for (unsigned j = 0; j < REFERENCE_LENGTH; ++j)
      if ((QUAD_LANES >> j & 1) == 0 && reference[j] != REFERENCE_TABLE[0][j])
        return false;
  return true;
}
static_assert(references_share_constant_lanes());

// Returns whether the half-width katakana bytes and LF all differ in their
// low seven bits, by which the digit tables are indexed.
constexpr bool low_bits_tell_katakana_apart() {
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA; ++b)
    if (b % 128 == '\n')
      return false;
  return HALFWIDTH_KATAKANA_COUNT <= 128;
}
static_assert(low_bits_tell_katakana_apart());

// The digits in lane `lane` of each half-width katakana byte's reference,
// indexed by the byte's low seven bits. The hundreds give LF for LF, so that
// a CR LF is built in a reference's lanes.
constexpr std::array<unsigned char, 128> make_digits(unsigned lane) {
  std::array<unsigned char, 128> t{};
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA; ++b)
    t[b % 128] = REFERENCE_TABLE[b - FIRST_HALFWIDTH_KATAKANA][lane];
  if (lane == HUNDREDS_LANE)
    t['\n'] = '\n';
  return t;
}
constexpr auto HUNDREDS = make_digits(HUNDREDS_LANE);
constexpr auto TENS = make_digits(HUNDREDS_LANE + 1);
constexpr auto UNITS = make_digits(HUNDREDS_LANE + 2);

// Each byte's 8 lanes take lane 0 and lanes 4-6 from the byte's quad, the
// 4 bytes that vary. Unpacking leaves the quads of bytes 16L..16L+3,
// +4..+7, +8..+11 and +12..+15 in 128-bit lane L of four vectors; a group of
// 8 bytes takes its quads from two of them, by these indexes. The lanes
// that are the same in every reference hold their bytes instead, which the
// permutation leaves as they are.
constexpr std::array<std::array<unsigned char, 64>, 8> make_quad_indexes() {
  std::array<std::array<unsigned char, 64>, 8> t{};
  for (unsigned g = 0; g < 8; ++g)
    for (unsigned k = 0; k < 8; ++k)
      for (unsigned j = 0; j < 8; ++j) {
        unsigned part = j >= HUNDREDS_LANE ? j - HUNDREDS_LANE + 1 : 0;
        t[g][8 * k + j] = static_cast<unsigned char>(
            (QUAD_LANES >> j & 1) != 0
                ? 64 * (k / 4) + 16 * (g / 2) + 4 * (k % 4) + part
                : REFERENCE_TABLE[0][j]);
      }
  return t;
}
constexpr auto QUAD_INDEXES = make_quad_indexes();

// The lanes each kind of byte keeps, a bit a lane.
constexpr char KEEP_PLAIN = 0x01;
constexpr char KEEP_LINE_FEED = 0x11;
constexpr char KEEP_REFERENCE = static_cast<char>(0xFF);

// Returns the 64 bytes of `t` as a vector.
HWKREF_AVX512 inline __m512i
load_table(const std::array<unsigned char, 64> &t) {
  return _mm512_loadu_si512(t.data());
}

// Returns the digits of `table` for the bytes of `v`, by their low seven
// bits.
HWKREF_AVX512 inline __m512i
digits_of(__m512i v, const std::array<unsigned char, 128> &table) {
  return _mm512_permutex2var_epi8(_mm512_loadu_si512(table.data()), v,
                                  _mm512_loadu_si512(table.data() + 64));
}

// Writes the 32 bytes at the bottom of `half`, with a CR before each LF that
// `line_feeds` marks, as one 64-byte store. Returns the end of what it wrote.
[[gnu::always_inline]] HWKREF_AVX512 inline unsigned char *
widen_line_ends(__m512i half, std::uint32_t line_feeds, unsigned char *to) {
  constexpr std::uint64_t even = 0x5555555555555555u;
  // Two places for each byte: the CR's, taken by a LF alone, then its own.
  std::uint64_t places = ~even | _pdep_u64(line_feeds, even);
  std::uint64_t own = _pext_u64(~even, places);
  _mm512_storeu_si512(
      to, _mm512_mask_expand_epi8(_mm512_set1_epi8('\r'), own, half));
  return to + 32 + _mm_popcnt_u32(line_feeds);
}

// Writes the `size` bytes of a block `v` that has no katakana to replace,
// each LF as CR LF, widened in two halves, without a branch for how many
// LFs it holds. It may write past its end. Returns the end of what it
// wrote.
[[gnu::always_inline]] HWKREF_AVX512 inline unsigned char *
write_line_ends(__m512i v, std::uint64_t line_feeds, unsigned size,
                unsigned char *to) {
  unsigned char *half =
      widen_line_ends(v, static_cast<std::uint32_t>(line_feeds), to);
  widen_line_ends(_mm512_maskz_shuffle_i64x2(0xFF, v, v, 0xEE),
                  static_cast<std::uint32_t>(line_feeds >> 32), half);
  return to + size + _mm_popcnt_u64(line_feeds);
}

// Writes the `size` bytes of a block `v`, each katakana byte that
// `katakana_work` marks as its reference and each LF as CR LF. Returns the
// end of what it wrote.
[[gnu::always_inline]] HWKREF_AVX512 inline unsigned char *
write_references(__m512i v, std::uint64_t katakana_work,
                 std::uint64_t line_feeds, __mmask64 inside,
                 unsigned char *to) {
  // The quads: lane 0 holds the byte itself, CR for a LF or '&' for a
  // reference; lanes 4-6 the LF of a CR LF or the three last digits.
  __m512i first = _mm512_mask_mov_epi8(v, katakana_work, _mm512_set1_epi8('&'));
  first = _mm512_mask_mov_epi8(first, line_feeds, _mm512_set1_epi8('\r'));
  const __m512i h = digits_of(v, HUNDREDS);
  const __m512i t = digits_of(v, TENS);
  const __m512i u = digits_of(v, UNITS);
  const __m512i fh_low = _mm512_unpacklo_epi8(first, h);
  const __m512i fh_high = _mm512_unpackhi_epi8(first, h);
  const __m512i tu_low = _mm512_unpacklo_epi8(t, u);
  const __m512i tu_high = _mm512_unpackhi_epi8(t, u);
  const __m512i quads[4] = {_mm512_unpacklo_epi16(fh_low, tu_low),
                            _mm512_unpackhi_epi16(fh_low, tu_low),
                            _mm512_unpacklo_epi16(fh_high, tu_high),
                            _mm512_unpackhi_epi16(fh_high, tu_high)};
  // The lanes each byte keeps: 8 bytes of these are a group's mask.
  __m512i keep = _mm512_maskz_mov_epi8(inside, _mm512_set1_epi8(KEEP_PLAIN));
  keep =
      _mm512_mask_mov_epi8(keep, line_feeds, _mm512_set1_epi8(KEEP_LINE_FEED));
  keep = _mm512_mask_mov_epi8(keep, katakana_work,
                              _mm512_set1_epi8(KEEP_REFERENCE));
  alignas(64) std::uint64_t kept[8];
  _mm512_store_si512(kept, keep);
  for (unsigned g = 0; g < 8; ++g) {
    const __m512i lanes = _mm512_mask2_permutex2var_epi8(
        quads[2 * (g % 2)], load_table(QUAD_INDEXES[g]), QUAD_LANES,
        quads[2 * (g % 2) + 1]);
    _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(kept[g], lanes));
    to += _mm_popcnt_u64(kept[g]);
  }
  return to;
}

// What a piece's blocks carry from one to the next.
struct block_state {
  __mmask64 text; // all ones when LF becomes CR LF
  bool inside_pair = false;
  std::uint64_t previous_work = 0;
  std::uint64_t previous_high = 0;
};

// Converts the `count` bytes at `from`, a whole block unless `whole` is
// false, to `to`. Returns the end of what it wrote.
template <bool whole>
[[gnu::always_inline]] HWKREF_AVX512 inline unsigned char *
convert_block(block_state &s, const unsigned char *from, unsigned count,
              unsigned char *to) {
  const __mmask64 inside =
      whole ? ~__mmask64{0} : _bzhi_u64(~std::uint64_t{0}, count);
  const __m512i v =
      whole ? _mm512_loadu_si512(from) : _mm512_maskz_loadu_epi8(inside, from);
  const std::uint64_t line_feeds =
      _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) & s.text;
  const std::uint64_t high = _mm512_movepi8_mask(v);
  // A block of ASCII alone ends no pair and has no katakana. In ASCII text
  // such blocks come in long runs, elsewhere seldom two in a row: the
  // sorting is skipped only for the second of two, so that the test seldom
  // turns (the first already left no pair open and no katakana behind).
  const bool ascii_run = (high | s.previous_high) == 0;
  s.previous_high = high;
  if (whole && ascii_run)
    return write_line_ends(v, line_feeds, count, to);
  const std::uint64_t katakana = _mm512_cmple_epu8_mask(
      _mm512_sub_epi8(
          v, _mm512_set1_epi8(static_cast<char>(FIRST_HALFWIDTH_KATAKANA))),
      _mm512_set1_epi8(LAST_HALFWIDTH_KATAKANA - FIRST_HALFWIDTH_KATAKANA));
  const std::uint64_t leads =
      high & ~katakana &
      ~_mm512_cmpeq_epi8_mask(
          v, _mm512_set1_epi8(static_cast<char>(LAST_SINGLE_BYTE)));
  const block_pairs pairs = pairs_of(leads, s.inside_pair);
  if (!whole)
    s.inside_pair = pairs.leads >> (count - 1) & 1;
  const std::uint64_t katakana_work = katakana & ~pairs.trails;
  // A block of lines alone is common in any text, and one with katakana
  // in text that has them: a block is taken as its neighbour was unless it
  // has katakana, so the choice of the two seldom turns.
  const bool lines_only = (katakana_work | s.previous_work) == 0;
  s.previous_work = katakana_work;
  if (lines_only)
    return write_line_ends(v, line_feeds, count, to);
  return write_references(v, katakana_work, line_feeds, inside, to);
}

// Converts a piece as `convert_line` does, in blocks of 64 bytes. Returns
// 1 when the piece ends in a lead byte whose trail byte is still to come,
// which is left unwritten, else 0.
HWKREF_AVX512 std::size_t convert_avx512(const unsigned char *piece,
                                         std::size_t size, output_stream &out) {
  block_state s;
  s.text = out.mode.text ? ~__mmask64{0} : 0;
  const unsigned char *from = piece;
  const unsigned char *const end = piece + size;
  unsigned char *const buffer_end = out.buffer + OUTPUT_BUFFER_SIZE;
  unsigned char *to = out.buffer + out.fill;
  while (from < end) {
    if (static_cast<std::size_t>(buffer_end - to) < MOST_BLOCK_OUTPUT) {
      out.fill = static_cast<std::size_t>(to - out.buffer);
      output_space(out, MOST_BLOCK_OUTPUT);
      to = out.buffer + out.fill;
    }
    // The whole blocks left that surely fit, checked for room once.
    const std::size_t blocks =
        std::min(static_cast<std::size_t>(buffer_end - to) / MOST_BLOCK_OUTPUT,
                 static_cast<std::size_t>(end - from) / BLOCK_SIZE);
    for (std::size_t i = 0; i < blocks; ++i, from += BLOCK_SIZE)
      to = convert_block<true>(s, from, BLOCK_SIZE, to);
    if (blocks == 0) {
      const auto count = static_cast<unsigned>(end - from);
      to = convert_block<false>(s, from, count, to);
      from = end;
    }
  }
  // The last byte is a lead byte: its trail byte is in the next piece.
  const bool held = s.inside_pair;
  out.fill = static_cast<std::size_t>(to - out.buffer) - held;
  return held;
}

bool has_avx512() {
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

} // namespace

const conversion_path AVX512_PATH = {"avx512", has_avx512, nullptr,
                                     convert_avx512};

} // namespace hwkref

#endif
