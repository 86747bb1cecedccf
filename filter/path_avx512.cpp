// The converter's path for processors with AVX-512 (BW, VL, VBMI and
// VBMI2), 64 bytes a step, compiled for them alone.
//
// A block's masks come out of one comparison each. A block whose only work
// is line ends is widened in two halves with a byte expansion, which puts
// a CR before each LF without a copy per line. A block with a few runs of
// half-width katakana builds each run's references in a vector, up to 8 at
// once, between copies of the block; a block with more gives each of its
// bytes 8 lanes and compresses away the lanes it does not fill, 8 bytes at
// a time. No block is left to the plain path's loops.
#include "filter/paths.h"

#if HWKREF_WIDE_PATHS

#include "filter/blocks.h"
#include "filter/convert_line.h"
#include "filter/reference.h"

#include <array>
#include <cstdint>
#include <immintrin.h>

#define HWKREF_AVX512                                                          \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,"    \
                        "bmi,bmi2,popcnt,lzcnt")))

namespace hwkref {

namespace {

// Returns the digit `place` (100, 10 or 1) of each half-width katakana
// byte's reference, indexed by the byte's low six bits: the 63 bytes
// 0xA1-0xDF differ there. The last three digits of the code point are the
// byte + 216.
constexpr std::array<unsigned char, 64> make_digit_table(unsigned place) {
  std::array<unsigned char, 64> t{};
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA; ++b)
    t[b % 64] = static_cast<unsigned char>('0' + (b + 216) / place % 10);
  return t;
}

constexpr auto HUNDREDS = make_digit_table(100);
constexpr auto TENS = make_digit_table(10);
constexpr auto UNITS = make_digit_table(1);

// The constant part of eight references in a row, and the index of the
// byte each lane of them belongs to.
constexpr std::array<unsigned char, 64> make_reference_frame() {
  std::array<unsigned char, 64> t{};
  for (unsigned i = 0; i < 64; ++i)
    t[i] = "&#65000;"[i % 8];
  return t;
}
constexpr auto REFERENCE_FRAME = make_reference_frame();

constexpr std::array<unsigned char, 64> make_lane_owners() {
  std::array<unsigned char, 64> t{};
  for (unsigned i = 0; i < 64; ++i)
    t[i] = static_cast<unsigned char>(i / 8);
  return t;
}
constexpr auto LANE_OWNERS = make_lane_owners();

// The most steps (about a run of bytes needing work, or 8 katakana of a
// run) that a block is converted in, one run at a time; a block that needs
// more is converted 8 bytes at a time.
constexpr unsigned FEW_STEPS = 6;

// The lanes of each reference that hold its three last digits.
constexpr std::uint64_t HUNDREDS_LANES = 0x1010101010101010u;
constexpr std::uint64_t TENS_LANES = HUNDREDS_LANES << 1;
constexpr std::uint64_t UNITS_LANES = HUNDREDS_LANES << 2;

HWKREF_AVX512 inline __m512i
load_table(const std::array<unsigned char, 64> &t) {
  return _mm512_loadu_si512(t.data());
}

// Returns the bytes of `v` at 0x80 and above, or equal to `line_feed` when
// that is LF.
HWKREF_AVX512 inline __mmask64 stop_bytes(__m512i v, __m512i line_feeds) {
  return _mm512_movepi8_mask(v) | _mm512_cmpeq_epi8_mask(v, line_feeds);
}

// Copies as `copy_plain_bytes` does, 64 bytes at a time. It stores whole
// blocks, so `to` must have 63 bytes of room beyond what the copy needs;
// the last, shorter block is read and written under a mask. Returns where
// it stopped.
HWKREF_AVX512 copy_position copy_plain_avx512(const unsigned char *from,
                                              const unsigned char *end,
                                              unsigned char *to,
                                              unsigned char line_feed) {
  const __m512i lf = _mm512_set1_epi8(static_cast<char>(line_feed));
  while (end - from >= 64) {
    __m512i v = _mm512_loadu_si512(from);
    _mm512_storeu_si512(to, v);
    if (__mmask64 stops = stop_bytes(v, lf)) {
      auto run = static_cast<unsigned>(_tzcnt_u64(stops));
      return {from + run, to + run};
    }
    from += 64;
    to += 64;
  }
  const auto left = static_cast<unsigned>(end - from);
  const __mmask64 inside = _bzhi_u64(~std::uint64_t{0}, left);
  __m512i v = _mm512_maskz_loadu_epi8(inside, from);
  __mmask64 stops = stop_bytes(v, lf) & inside;
  unsigned run = stops ? static_cast<unsigned>(_tzcnt_u64(stops)) : left;
  _mm512_mask_storeu_epi8(to, _bzhi_u64(~std::uint64_t{0}, run), v);
  return {from + run, to + run};
}

// Writes the 32 bytes at the bottom of `half`, with a CR before each LF that
// `line_feeds` marks, as one 64-byte store. Returns the end of what it wrote.
HWKREF_AVX512 inline unsigned char *
widen_line_ends(__m512i half, std::uint32_t line_feeds, unsigned char *to) {
  constexpr std::uint64_t even = 0x5555555555555555u;
  // Two places for each byte: the CR's, taken by a LF alone, then its own.
  std::uint64_t places = ~even | _pdep_u64(line_feeds, even);
  std::uint64_t own = _pext_u64(~even, places);
  _mm512_storeu_si512(
      to, _mm512_mask_expand_epi8(_mm512_set1_epi8('\r'), own, half));
  return to + 32 + _mm_popcnt_u32(line_feeds);
}

// The vectors that building references takes.
struct reference_tables {
  __m512i frame, owners, hundreds, tens, units;
};

// Returns the references of 8 bytes of `v` from `at`, each byte's in 8
// lanes in a row (bytes past the block wrap round to its start).
HWKREF_AVX512 inline __m512i references_at(__m512i v, unsigned at,
                                           const reference_tables &t,
                                           __m512i &bytes) {
  bytes = _mm512_maskz_permutexvar_epi8(
      ~__mmask64{0},
      _mm512_add_epi8(t.owners, _mm512_set1_epi8(static_cast<char>(at))), v);
  __m512i references = t.frame;
  references = _mm512_mask_permutexvar_epi8(references, HUNDREDS_LANES, bytes,
                                            t.hundreds);
  references =
      _mm512_mask_permutexvar_epi8(references, TENS_LANES, bytes, t.tens);
  return _mm512_mask_permutexvar_epi8(references, UNITS_LANES, bytes, t.units);
}

// Writes the 8 bytes of `v` from `at`, each as the converter has it, with
// one compression: each byte has 8 lanes, of which a plain byte keeps its
// first, a LF its first two (CR LF), and a katakana byte all 8 (its
// reference). Returns the end of what it wrote.
HWKREF_AVX512 inline unsigned char *convert_group(__m512i v, unsigned at,
                                                  std::uint64_t katakana_work,
                                                  std::uint64_t line_feeds,
                                                  const reference_tables &t,
                                                  unsigned char *to) {
  constexpr std::uint64_t firsts = 0x0101010101010101u;
  const std::uint64_t katakana =
      _pdep_u64((katakana_work >> at) & 0xFF, firsts);
  const std::uint64_t lfs = _pdep_u64((line_feeds >> at) & 0xFF, firsts);
  const std::uint64_t kept = firsts | katakana * 0xFE | lfs << 1;
  __m512i bytes;
  __m512i references = references_at(v, at, t, bytes);
  __m512i lanes = _mm512_mask_blend_epi8(katakana * 0xFF, bytes, references);
  lanes = _mm512_mask_mov_epi8(lanes, lfs, _mm512_set1_epi8('\r'));
  _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(kept, lanes));
  return to + _mm_popcnt_u64(kept);
}

// Converts whole blocks as `convert_blocks_sse2` does, but never gives a
// block up. Returns where it stopped.
HWKREF_AVX512 block_position convert_blocks_avx512(const unsigned char *from,
                                                   const unsigned char *stop,
                                                   unsigned char *to, bool text,
                                                   bool inside_pair) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i base = _mm512_set1_epi8(static_cast<char>(0xA1));
  const __m512i span = _mm512_set1_epi8(0xDF - 0xA1);
  const __m512i single_high = _mm512_set1_epi8(static_cast<char>(0x80));
  const __m512i crlf = _mm512_set1_epi16('\r' | '\n' << 8);
  const reference_tables tables = {
      load_table(REFERENCE_FRAME), load_table(LANE_OWNERS),
      load_table(HUNDREDS), load_table(TENS), load_table(UNITS)};
  const __mmask64 text_mask = text ? ~__mmask64{0} : 0;
  while (static_cast<std::size_t>(stop - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    const __m512i v = _mm512_loadu_si512(from);
    const std::uint64_t line_feeds = _mm512_cmpeq_epi8_mask(v, lf) & text_mask;
    const std::uint64_t high = _mm512_movepi8_mask(v);
    std::uint64_t katakana_work = 0;
    if (high == 0) {
      inside_pair = false;
    } else {
      std::uint64_t katakana =
          _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, base), span);
      std::uint64_t leads =
          high & ~katakana & ~_mm512_cmpeq_epi8_mask(v, single_high);
      katakana_work = katakana & ~trail_bytes_after_runs(leads, inside_pair);
    }
    if (katakana_work == 0) {
      to = widen_line_ends(v, static_cast<std::uint32_t>(line_feeds), to);
      to = widen_line_ends(_mm512_loadu_si512(from + 32),
                           static_cast<std::uint32_t>(line_feeds >> 32), to);
    } else if (std::uint64_t work = line_feeds | katakana_work;
               _mm_popcnt_u64(work & ~(work << 1)) +
                   _mm_popcnt_u64(katakana_work) / 8 <=
               FEW_STEPS) {
      // A step takes a LF, or up to 8 katakana of a run, building 8
      // references whatever the run's length: only those it counts are kept,
      // and the next copy writes over the rest.
      unsigned done = 0;
      do {
        auto at = static_cast<unsigned>(_tzcnt_u64(work));
        _mm512_storeu_si512(to, _mm512_loadu_si512(from + done));
        to += at - done;
        auto run =
            static_cast<unsigned>(_tzcnt_u64(~(katakana_work >> at) | 0x100));
        __m512i bytes;
        __m512i references = references_at(v, at, tables, bytes);
        const bool line_end = run == 0;
        references = _mm512_mask_mov_epi8(references,
                                          line_end ? ~__mmask64{0} : 0, crlf);
        _mm512_storeu_si512(to, references);
        to += line_end ? 2 : REFERENCE_LENGTH * run;
        unsigned taken = line_end ? 1 : run;
        work &= ~(((std::uint64_t{1} << taken) - 1) << at);
        done = at + taken;
      } while (work != 0);
      _mm512_storeu_si512(to, _mm512_loadu_si512(from + done));
      to += BLOCK_SIZE - done;
    } else {
      for (unsigned at = 0; at < BLOCK_SIZE; at += 8)
        to = convert_group(v, at, katakana_work, line_feeds, tables, to);
    }
    from += BLOCK_SIZE;
  }
  return {from, to, inside_pair};
}

HWKREF_AVX512 std::size_t convert_avx512(const unsigned char *piece,
                                         std::size_t size, output_stream &out) {
  return convert_line_with<copy_plain_avx512, convert_blocks_avx512>(piece,
                                                                     size, out);
}

HWKREF_AVX512 std::size_t convert_copying_avx512(const unsigned char *piece,
                                                 std::size_t size,
                                                 output_stream &out) {
  return convert_line_with<copy_plain_avx512, convert_no_blocks>(piece, size,
                                                                 out);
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

const conversion_path AVX512_PATH = {"avx512", has_avx512, copy_plain_avx512,
                                     convert_copying_avx512, convert_avx512};

} // namespace hwkref

#endif
