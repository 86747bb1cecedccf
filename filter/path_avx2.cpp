// The converter's path for processors with AVX2: the SSE2 path's method,
// 32 bytes a vector, compiled for AVX2 alone.
#include "filter/paths.h"

#if HWKREF_WIDE_PATHS

#include "filter/blocks.h"
#include "filter/convert_line.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define HWKREF_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt")))

namespace hwkref {

namespace {

// Returns the top bits of the 64 bytes of `low` and `high`.
HWKREF_AVX2 inline std::uint64_t block_mask(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
             << 32;
}

// Returns all ones in the bytes of `v` in 0xA1-0xDF.
HWKREF_AVX2 inline __m256i katakana_bytes(__m256i v) {
  const __m256i offset =
      _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(0xA1)));
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(offset, _mm256_set1_epi8(0xDF - 0xA1)), offset);
}

// Copies the 64 bytes at `from` to `to`.
HWKREF_AVX2 inline void copy_block_avx2(const unsigned char *from,
                                        unsigned char *to) {
  const auto *f = reinterpret_cast<const __m256i *>(from);
  auto *t = reinterpret_cast<__m256i *>(to);
  _mm256_storeu_si256(t, _mm256_loadu_si256(f));
  _mm256_storeu_si256(t + 1, _mm256_loadu_si256(f + 1));
}

// Copies as `copy_plain_bytes` does, 32 bytes at a time. It stores whole
// vectors, so `to` must have 31 bytes of room beyond what the copy needs.
// Returns where it stopped.
HWKREF_AVX2 copy_position copy_plain_avx2(const unsigned char *from,
                                          const unsigned char *end,
                                          unsigned char *to,
                                          unsigned char line_feed) {
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(line_feed));
  while (end - from >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), v);
    auto stops = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(v) |
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
    if (stops != 0) {
      unsigned run = _tzcnt_u32(stops);
      return {from + run, to + run};
    }
    from += 32;
    to += 32;
  }
  return copy_plain_bytes(from, end, to, line_feed);
}

// Converts whole blocks as `convert_blocks_sse2` does. Returns where it
// stopped.
HWKREF_AVX2 block_position convert_blocks_avx2(const unsigned char *from,
                                               const unsigned char *stop,
                                               unsigned char *to, bool text,
                                               bool inside_pair) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i single_high = _mm256_set1_epi8(static_cast<char>(0x80));
  while (static_cast<std::size_t>(stop - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    const __m256i v[2] = {
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from) + 1)};
    const std::uint64_t line_feeds =
        text ? block_mask(_mm256_cmpeq_epi8(v[0], lf),
                          _mm256_cmpeq_epi8(v[1], lf))
             : 0;
    std::uint64_t work = line_feeds;
    std::uint64_t high = block_mask(v[0], v[1]);
    bool pair_before = false;
    std::uint64_t katakana_work = 0;
    if (high == 0) {
      inside_pair = false;
    } else {
      pair_before = inside_pair;
      std::uint64_t katakana =
          block_mask(katakana_bytes(v[0]), katakana_bytes(v[1]));
      std::uint64_t leads = high & ~katakana &
                            ~block_mask(_mm256_cmpeq_epi8(v[0], single_high),
                                        _mm256_cmpeq_epi8(v[1], single_high));
      katakana_work = katakana & ~pairs_of(leads, inside_pair).trails;
      work |= katakana_work;
    }
    if (work == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), v[0]);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(to) + 1, v[1]);
      to += BLOCK_SIZE;
    } else if (_mm_popcnt_u64(work & ~(work << 1)) <= SPARSE_RUNS) {
      to = replace_runs<copy_block_avx2>(from, to, work, katakana_work);
    } else {
      return {from, to, pair_before};
    }
    from += BLOCK_SIZE;
  }
  return {from, to, inside_pair};
}

HWKREF_AVX2 std::size_t convert_avx2(const unsigned char *piece,
                                     std::size_t size, output_stream &out) {
  return convert_line_with<copy_plain_avx2, convert_blocks_avx2>(piece, size,
                                                                 out);
}

HWKREF_AVX2 std::size_t convert_copying_avx2(const unsigned char *piece,
                                             std::size_t size,
                                             output_stream &out) {
  return convert_line_with<copy_plain_avx2, convert_no_blocks>(piece, size,
                                                               out);
}

bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

} // namespace

const conversion_path AVX2_PATH = {"avx2", has_avx2, copy_plain_avx2,
                                   convert_copying_avx2, convert_avx2};

} // namespace hwkref

#endif
