// The converter's path for processors with AVX2, 32 bytes a vector,
// compiled for AVX2 alone.
//
// It takes the whole piece in blocks of 64 bytes and checks the room left in
// the output once a block; the last bytes are taken from a copy with room
// after them, as a block reads past its end. A block whose only work is up
// to two line ends is written whole, then once more from each LF on, one
// place further, behind a CR; one with more line ends is widened by
// shuffles, 8 bytes at a time. A block with a few runs of katakana has its
// runs replaced between copies of the block; a block of many short runs is
// written a byte at a time.
#include "filter/paths.h"

#if HWKREF_WIDE_PATHS

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The instruction sets the path is compiled for, each of which has_avx2
// checks for.
#define HWKREF_AVX2 __attribute__((target("avx2,bmi,popcnt")))

namespace hwkref {

namespace {

// The most a block writes: a reference for each byte, and a whole block
// copied from the start of its last run. The room for it is made with
// output_space.
constexpr std::size_t MOST_BLOCK_OUTPUT =
    REFERENCE_LENGTH * BLOCK_SIZE + BLOCK_SIZE;
static_assert(MOST_BLOCK_OUTPUT <= OUTPUT_BUFFER_SIZE - MOST_PAGE_SIZE);

// Returns the top bits of the 64 bytes of `low` and `high`.
HWKREF_AVX2 inline std::uint64_t block_mask(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
             << 32;
}

// Returns all ones in the bytes of `v` that are half-width katakana.
HWKREF_AVX2 inline __m256i katakana_bytes(__m256i v) {
  const __m256i offset = _mm256_sub_epi8(
      v, _mm256_set1_epi8(static_cast<char>(FIRST_HALFWIDTH_KATAKANA)));
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(offset, _mm256_set1_epi8(LAST_HALFWIDTH_KATAKANA -
                                               FIRST_HALFWIDTH_KATAKANA)),
      offset);
}

// Copies the 64 bytes at `from` to `to`.
HWKREF_AVX2 inline void copy_block_avx2(const unsigned char *from,
                                        unsigned char *to) {
  const auto *f = reinterpret_cast<const __m256i *>(from);
  auto *t = reinterpret_cast<__m256i *>(to);
  _mm256_storeu_si256(t, _mm256_loadu_si256(f));
  _mm256_storeu_si256(t + 1, _mm256_loadu_si256(f + 1));
}

// For each pattern of LFs among 8 bytes, the shuffle that widens them:
// each LF takes a CR, from lane 8 of the source, before it.
constexpr std::array<std::array<unsigned char, 16>, 256> make_widenings() {
  std::array<std::array<unsigned char, 16>, 256> t{};
  for (unsigned lfs = 0; lfs < 256; ++lfs) {
    unsigned lane = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if (lfs >> i & 1)
        t[lfs][lane++] = 8;
      t[lfs][lane++] = static_cast<unsigned char>(i);
    }
  }
  return t;
}
constexpr auto WIDENINGS = make_widenings();

// Writes the block at `from`, each LF in `line_feeds` as CR LF, 8 bytes at
// a time, each widened by one shuffle. Returns the end of what it wrote.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
widen_line_ends(const unsigned char *from, std::uint64_t line_feeds,
                unsigned char *to) {
  const __m128i cr =
      _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, '\r', 0, 0, 0, 0, 0, 0, 0, 0);
  for (unsigned g = 0; g < BLOCK_SIZE / 8; ++g) {
    const auto lfs = static_cast<unsigned>(line_feeds >> (8 * g) & 0xFF);
    const __m128i bytes = _mm_or_si128(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + 8 * g)), cr);
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(to),
        _mm_shuffle_epi8(bytes,
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                             WIDENINGS[lfs].data()))));
    to += 8 + _mm_popcnt_u32(lfs);
  }
  return to;
}

// Writes the block at `from`, which has no katakana to replace, each LF in
// `line_feeds` as CR LF. With up to two LFs, the block is copied whole,
// then once more from each LF on, one place further, behind a CR; with
// more, it is widened 8 bytes at a time. Returns the end of what it wrote,
// as if the block were whole.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
write_line_ends(const unsigned char *from, std::uint64_t line_feeds,
                unsigned char *to) {
  const auto count = static_cast<unsigned>(_mm_popcnt_u64(line_feeds));
  if (count > 2)
    return widen_line_ends(from, line_feeds, to);
  // A missing LF is taken to be at 64, past the block.
  const auto first = static_cast<unsigned>(_tzcnt_u64(line_feeds));
  const auto second = static_cast<unsigned>(_tzcnt_u64(_blsr_u64(line_feeds)));
  copy_block_avx2(from, to);
  copy_block_avx2(from + first, to + first + 1);
  to[first] = '\r';
  copy_block_avx2(from + second, to + second + 2);
  to[second + 1] = '\r';
  return to + BLOCK_SIZE + count;
}

// Writes the block at `from` a byte at a time: each katakana in
// `katakana_work` as its reference, each LF in `line_feeds` as CR LF.
// Returns the end of what it wrote, as if the block were whole.
HWKREF_AVX2 inline unsigned char *write_bytes_of(const unsigned char *from,
                                                 std::uint64_t katakana_work,
                                                 std::uint64_t line_feeds,
                                                 unsigned char *to) {
  for (unsigned i = 0; i < BLOCK_SIZE; ++i) {
    const bool reference = katakana_work >> i & 1;
    const bool line_end = line_feeds >> i & 1;
    std::uint64_t bytes = reference  ? REPLACEMENTS[from[i]]
                          : line_end ? std::uint64_t{'\r' | '\n' << 8}
                                     : from[i];
    std::memcpy(to, &bytes, 8);
    to += reference ? REFERENCE_LENGTH : 1 + line_end;
  }
  return to;
}

// Converts a piece as `convert_line` does, in blocks of 64 bytes. Returns
// 1 when the piece ends in a lead byte whose trail byte is still to come,
// which is left unwritten, else 0.
HWKREF_AVX2 std::size_t convert_avx2(const unsigned char *piece,
                                     std::size_t size, output_stream &out) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i single_high =
      _mm256_set1_epi8(static_cast<char>(LAST_SINGLE_BYTE));
  const std::uint64_t text = out.mode.text ? ~std::uint64_t{0} : 0;
  // The last bytes, with room after them for a block's reads: fewer than a
  // block and its over-read, and from the last of them a block and its
  // over-read again.
  alignas(32) unsigned char last[4 * BLOCK_SIZE];
  static_assert(sizeof last >= 2 * (BLOCK_SIZE + BLOCK_OVERREAD - 1));
  const unsigned char *from = piece;
  const unsigned char *end = piece + size;
  bool copied = false;
  unsigned char *to = out.buffer + out.fill;
  bool inside_pair = false;
  std::uint64_t previous_work = 0;
  while (from < end) {
    if (!copied &&
        static_cast<std::size_t>(end - from) < BLOCK_SIZE + BLOCK_OVERREAD) {
      const auto left = static_cast<std::size_t>(end - from);
      std::memcpy(last, from, left);
      std::memset(last + left, 0, sizeof last - left);
      from = last;
      end = last + left;
      copied = true;
    }
    if (static_cast<std::size_t>(out.buffer + OUTPUT_BUFFER_SIZE - to) <
        MOST_BLOCK_OUTPUT) {
      out.fill = static_cast<std::size_t>(to - out.buffer);
      output_space(out, MOST_BLOCK_OUTPUT);
      to = out.buffer + out.fill;
    }
    const auto left = static_cast<std::size_t>(end - from);
    const unsigned count =
        left < BLOCK_SIZE ? static_cast<unsigned>(left) : BLOCK_SIZE;
    const __m256i v[2] = {
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from) + 1)};
    const std::uint64_t line_feeds =
        block_mask(_mm256_cmpeq_epi8(v[0], lf), _mm256_cmpeq_epi8(v[1], lf)) &
        text;
    const std::uint64_t high = block_mask(v[0], v[1]);
    std::uint64_t katakana_work = 0;
    std::uint64_t lead_at_end = 0;
    if (high == 0) {
      // ASCII alone: the block ends no pair.
      inside_pair = false;
    } else {
      const std::uint64_t katakana =
          block_mask(katakana_bytes(v[0]), katakana_bytes(v[1]));
      const std::uint64_t leads =
          high & ~katakana &
          ~block_mask(_mm256_cmpeq_epi8(v[0], single_high),
                      _mm256_cmpeq_epi8(v[1], single_high));
      const block_pairs pairs = pairs_of(leads, inside_pair);
      katakana_work = katakana & ~pairs.trails;
      lead_at_end = pairs.leads;
    }
    // Blocks of lines alone come in runs, and so do blocks with katakana
    // in text that has them: a block is taken as its neighbour was unless
    // it has katakana, so the choice seldom turns.
    const bool lines_only = (katakana_work | previous_work) == 0;
    previous_work = katakana_work;
    const std::uint64_t work = line_feeds | katakana_work;
    if (lines_only) {
      to = write_line_ends(from, line_feeds, to);
    } else if (work == 0) {
      copy_block_avx2(from, to);
      to += BLOCK_SIZE;
    } else if (_mm_popcnt_u64(work & ~(work << 1)) <= SPARSE_RUNS) {
      to = replace_runs<copy_block_avx2>(from, to, work, katakana_work);
    } else {
      to = write_bytes_of(from, katakana_work, line_feeds, to);
    }
    // The zeros after the last bytes wrote a byte each.
    to -= BLOCK_SIZE - count;
    from += count;
    if (count < BLOCK_SIZE)
      inside_pair = lead_at_end >> (count - 1) & 1;
  }
  // The last byte is a lead byte: its trail byte is in the next piece.
  const bool held = inside_pair;
  out.fill = static_cast<std::size_t>(to - out.buffer) - held;
  return held;
}

bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
}

} // namespace

const conversion_path AVX2_PATH = {"avx2", has_avx2, nullptr, nullptr,
                                   convert_avx2};

} // namespace hwkref

#endif
