// The converter's path for processors with AVX2, 32 bytes a vector,
// compiled for AVX2 alone.
//
// It takes the whole piece in blocks of 64 bytes, checking the room left in
// the output once for a run of blocks; the last bytes are taken from a copy
// with room after them, as a block reads past its end. A block whose only
// work is up to three line ends is copied a half at a time, then 32 bytes
// once more from each LF on, one place further, behind a CR; one with more
// line ends is widened by shuffles, 8 bytes at a time. A block with up to
// 24 LFs and katakana to replace has each written as a word of text from a
// table, with the plain bytes between moved by copies of 32 bytes; any
// other block with katakana is written 4 bytes at a time without a branch
// on what they are: each byte's output is built in 8 lanes, and one
// shuffle of a table packs the lanes that 4 bytes keep.
#include "filter/paths.h"

#if HWKREF_WIDE_PATHS

#include "filter/blocks.h"
#include "filter/byte_classes.h"
#include "filter/convert_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The instruction sets the path is compiled for, each of which has_avx2
// checks for.
#define HWKREF_AVX2 __attribute__((target("avx2,bmi,popcnt")))

namespace hwkref {

namespace {

// The most a block writes: a reference for each byte, and a copy of up to
// a block from the last byte it replaces. The room for it is made with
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

// The bytes of a vector, half a block.
constexpr unsigned HALF_BLOCK = BLOCK_SIZE / 2;

// Copies the 32 bytes at `from` to `to`.
HWKREF_AVX2 inline void copy_half_avx2(const unsigned char *from,
                                       unsigned char *to) {
  _mm256_storeu_si256(
      reinterpret_cast<__m256i *>(to),
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)));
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

// The most LFs of a block that `write_line_ends` writes by copies.
constexpr unsigned FEW_LINE_FEEDS = 3;

// Returns the first half's share of the growth of a block: a byte for
// each LF in `line_feeds`, and a reference's length less one for each
// katakana byte in `katakana_work`.
HWKREF_AVX2 inline unsigned first_half_growth(std::uint64_t katakana_work,
                                              std::uint64_t line_feeds) {
  constexpr std::uint64_t first_half = (std::uint64_t{1} << HALF_BLOCK) - 1;
  return static_cast<unsigned>(_mm_popcnt_u64(line_feeds & first_half) +
                               (REFERENCE_LENGTH - 1) *
                                   _mm_popcnt_u64(katakana_work & first_half));
}

// Writes the block at `from`, which has no katakana to replace, each LF in
// `line_feeds` as CR LF. With up to FEW_LINE_FEEDS LFs, each half of the
// block is copied to its place, then 32 bytes once more from each LF on,
// behind a CR; with more, it is widened 8 bytes at a time. Returns the end
// of what it wrote, as if the block were whole.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
write_line_ends(const unsigned char *from, std::uint64_t line_feeds,
                unsigned char *to) {
  const auto count = static_cast<unsigned>(_mm_popcnt_u64(line_feeds));
  if (count > FEW_LINE_FEEDS)
    return widen_line_ends(from, line_feeds, to);
  copy_half_avx2(from, to);
  copy_half_avx2(from + HALF_BLOCK,
                 to + HALF_BLOCK + first_half_growth(0, line_feeds));
  // A missing LF is taken to be at 64, past the block.
  std::uint64_t rest = line_feeds;
  for (unsigned i = 0; i < FEW_LINE_FEEDS; ++i) {
    const auto at = static_cast<unsigned>(_tzcnt_u64(rest));
    copy_half_avx2(from + at, to + at + i + 1);
    to[at + i] = '\r';
    rest = _blsr_u64(rest);
  }
  return to + BLOCK_SIZE + count;
}

// The bytes of a block with katakana are written 4 at a time, each byte
// first given 8 lanes: lane 0 holds the byte itself, CR for a LF or '&' for
// a katakana byte, lane 1 the LF of a CR LF or '#', and lanes 2-7 the rest
// of a reference. The lanes a byte keeps are the first 1, 2 or 8, so one
// shuffle puts those of two bytes side by side.
static_assert(REFERENCE_LENGTH == 8);

// A reference's last three digits are those of the byte + DIGITS_OFFSET;
// the lanes before and after them are the same in every reference.
constexpr unsigned FIRST_DIGIT_LANE = 4;
constexpr unsigned DIGITS_OFFSET =
    (FIRST_KATAKANA_CODE_POINT - FIRST_HALFWIDTH_KATAKANA) % 1000;

// Returns digit `place` (100, 10 or 1) of `n`, as the path works it out:
// by multiplying with 16-bit reciprocals of 10 and taking the high half.
constexpr unsigned digit_by_reciprocal(unsigned n, unsigned place) {
  const unsigned tenth = n * 6554 >> 16;         // n / 10
  const unsigned hundredth = tenth * 6554 >> 16; // n / 100
  return place == 100  ? hundredth
         : place == 10 ? tenth - 10 * hundredth
                       : n - 10 * tenth;
}

// Returns whether the lanes the path builds are every reference's.
constexpr bool lanes_make_references() {
  const unsigned places[] = {100, 10, 1};
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA;
       ++b) {
    const reference_text &reference =
        REFERENCE_TABLE[b - FIRST_HALFWIDTH_KATAKANA];
    for (unsigned j = 0; j < REFERENCE_LENGTH; ++j) {
      const unsigned lane = j - FIRST_DIGIT_LANE;
      const unsigned want =
          lane < 3 ? '0' + digit_by_reciprocal(b + DIGITS_OFFSET, places[lane])
                   : REFERENCE_TABLE[0][j];
      if (reference[j] != want)
        return false;
    }
  }
  // Any byte's lanes stay within 16 bits on the way.
  return 255 + DIGITS_OFFSET < 1000;
}
static_assert(lanes_make_references());

// For each kind of 4 bytes, the shuffle that packs the lanes they keep, two
// bytes in each half of a vector, and how many each half keeps. Bits 0-3 of
// the kind mark the katakana bytes, bits 4-7 the LFs.
struct quad_packing {
  std::array<std::array<unsigned char, 32>, 256> shuffle;
  std::array<unsigned char, 256> first_half;
  std::array<unsigned char, 256> whole;
};

// Returns how many lanes byte `byte` of 4 keeps, by their kind.
constexpr unsigned lanes_kept(unsigned kind, unsigned byte) {
  return kind >> byte & 1 ? REFERENCE_LENGTH : kind >> (4 + byte) & 1 ? 2 : 1;
}

// Returns the packing of every kind of 4 bytes.
constexpr quad_packing make_quad_packings() {
  quad_packing t{};
  for (unsigned kind = 0; kind < 256; ++kind) {
    unsigned whole = 0;
    for (unsigned half = 0; half < 2; ++half) {
      unsigned lane = 0;
      for (unsigned k = 0; k < 2; ++k)
        for (unsigned j = 0; j < lanes_kept(kind, 2 * half + k); ++j)
          t.shuffle[kind][16 * half + lane++] =
              static_cast<unsigned char>(REFERENCE_LENGTH * k + j);
      for (unsigned rest = lane; rest < 16; ++rest)
        t.shuffle[kind][16 * half + rest] = 0x80; // a lane of zero
      whole += lane;
      if (half == 0)
        t.first_half[kind] = static_cast<unsigned char>(whole);
    }
    t.whole[kind] = static_cast<unsigned char>(whole);
  }
  return t;
}
constexpr quad_packing QUAD_PACKINGS = make_quad_packings();

// Returns all ones in the bytes of a vector whose bit in `mask` is set.
HWKREF_AVX2 inline __m256i bytes_of_mask(std::uint32_t mask) {
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(mask)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                       2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(0x8040201008040201);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// Returns the 8 nibbles of `mask` in the low halves of the 8 bytes of a
// word, in order.
constexpr std::uint64_t spread_nibbles(std::uint32_t mask) {
  std::uint64_t x = mask;
  x = (x | x << 16) & 0x0000FFFF0000FFFF;
  x = (x | x << 8) & 0x00FF00FF00FF00FF;
  return (x | x << 4) & 0x0F0F0F0F0F0F0F0F;
}

// Returns the units of each 16-bit lane of `n`, and its tens and hundreds
// in `tens` and `hundreds`, by 16-bit reciprocals as digit_by_reciprocal
// works them out.
HWKREF_AVX2 inline __m256i digits_of(__m256i n, __m256i &tens,
                                     __m256i &hundreds) {
  const __m256i tenth = _mm256_set1_epi16(6554);
  const __m256i ten = _mm256_set1_epi16(10);
  const __m256i t = _mm256_mulhi_epu16(n, tenth);
  const __m256i h = _mm256_mulhi_epu16(t, tenth);
  hundreds = h;
  tens = _mm256_sub_epi16(t, _mm256_mullo_epi16(h, ten));
  return _mm256_sub_epi16(n, _mm256_mullo_epi16(t, ten));
}

// Writes the 32 bytes of `v`, each katakana byte whose bit is set in
// `katakana_work` as its reference and each LF in `line_feeds` as CR LF;
// `katakana` and `line_feed` are all ones in the same bytes. Returns the
// end of what it wrote.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
write_half(__m256i v, __m256i katakana, __m256i line_feed,
           std::uint32_t katakana_work, std::uint32_t line_feeds,
           unsigned char *to) {
  const reference_text &any = REFERENCE_TABLE[0];
  __m256i first = _mm256_blendv_epi8(v, _mm256_set1_epi8('\r'), line_feed);
  first = _mm256_blendv_epi8(first, _mm256_set1_epi8(static_cast<char>(any[0])),
                             katakana);
  const __m256i second =
      _mm256_blendv_epi8(_mm256_set1_epi8('\n'),
                         _mm256_set1_epi8(static_cast<char>(any[1])), katakana);
  // The digits, in 16-bit lanes, then bytes again in their places.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i offset = _mm256_set1_epi16(DIGITS_OFFSET);
  __m256i tens[2], hundreds[2], units[2];
  units[0] = digits_of(_mm256_add_epi16(_mm256_unpacklo_epi8(v, zero), offset),
                       tens[0], hundreds[0]);
  units[1] = digits_of(_mm256_add_epi16(_mm256_unpackhi_epi8(v, zero), offset),
                       tens[1], hundreds[1]);
  const __m256i zeros = _mm256_set1_epi8('0');
  const __m256i h =
      _mm256_add_epi8(_mm256_packus_epi16(hundreds[0], hundreds[1]), zeros);
  const __m256i t =
      _mm256_add_epi8(_mm256_packus_epi16(tens[0], tens[1]), zeros);
  const __m256i u =
      _mm256_add_epi8(_mm256_packus_epi16(units[0], units[1]), zeros);
  // Lanes 2-3 and 7 of every byte.
  const __m256i middle =
      _mm256_set1_epi16(static_cast<short>(any[2] | any[3] << 8));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(any[7]));
  __m256i quads[8]; // bytes 0-3, 16-19, 4-7, 20-23, 8-11, ...
  for (unsigned x = 0; x < 2; ++x) {
    const __m256i fs = x == 0 ? _mm256_unpacklo_epi8(first, second)
                              : _mm256_unpackhi_epi8(first, second);
    const __m256i ht =
        x == 0 ? _mm256_unpacklo_epi8(h, t) : _mm256_unpackhi_epi8(h, t);
    const __m256i ul =
        x == 0 ? _mm256_unpacklo_epi8(u, last) : _mm256_unpackhi_epi8(u, last);
    for (unsigned y = 0; y < 2; ++y) {
      const __m256i front = y == 0 ? _mm256_unpacklo_epi16(fs, middle)
                                   : _mm256_unpackhi_epi16(fs, middle);
      const __m256i back = y == 0 ? _mm256_unpacklo_epi16(ht, ul)
                                  : _mm256_unpackhi_epi16(ht, ul);
      const __m256i low = _mm256_unpacklo_epi32(front, back);
      const __m256i high = _mm256_unpackhi_epi32(front, back);
      quads[4 * x + 2 * y] = _mm256_permute2x128_si256(low, high, 0x20);
      quads[4 * x + 2 * y + 1] = _mm256_permute2x128_si256(low, high, 0x31);
    }
  }
  // The kind of each 4 bytes, a byte each: their katakana bits, then their
  // LF bits.
  const std::uint64_t kinds =
      spread_nibbles(katakana_work) | spread_nibbles(line_feeds) << 4;
  for (unsigned g = 0; g < 8; ++g) {
    const __m256i quad = quads[2 * (g % 4) + g / 4];
    const unsigned kind = static_cast<unsigned char>(kinds >> (8 * g));
    const __m256i packed = _mm256_shuffle_epi8(
        quad, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                  QUAD_PACKINGS.shuffle[kind].data())));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), packed);
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(to + QUAD_PACKINGS.first_half[kind]),
        _mm256_extracti128_si256(packed, 1));
    to += QUAD_PACKINGS.whole[kind];
  }
  return to;
}

// Writes the block `v`, each katakana byte whose bit is set in
// `katakana_work` as its reference and each LF in `line_feeds` as CR LF,
// without a branch on what it holds; `katakana` and `line_feed` are all
// ones in the same bytes. Returns the end of what it wrote.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
write_references(const __m256i (&v)[2], const __m256i (&katakana)[2],
                 const __m256i (&line_feed)[2], std::uint64_t katakana_work,
                 std::uint64_t line_feeds, unsigned char *to) {
  to = write_half(v[0], katakana[0], line_feed[0],
                  static_cast<std::uint32_t>(katakana_work),
                  static_cast<std::uint32_t>(line_feeds), to);
  return write_half(v[1], katakana[1], line_feed[1],
                    static_cast<std::uint32_t>(katakana_work >> 32),
                    static_cast<std::uint32_t>(line_feeds >> 32), to);
}

// What a byte that needs work becomes, indexed by any byte value: a
// half-width katakana byte its reference, LF its CR LF, as a word of text;
// and how many bytes longer than the byte that is. The other bytes are
// never looked up.
struct replacement_table {
  std::array<std::uint64_t, 256> text;
  std::array<unsigned char, 256> growth;
};
constexpr replacement_table make_replacement_table_avx2() {
  replacement_table t{REPLACEMENTS, {}};
  for (unsigned b = FIRST_HALFWIDTH_KATAKANA; b <= LAST_HALFWIDTH_KATAKANA; ++b)
    t.growth[b] = REFERENCE_LENGTH - 1;
  t.text['\n'] = '\r' | '\n' << 8;
  t.growth['\n'] = 1;
  return t;
}
constexpr replacement_table REPLACEMENT_TABLE = make_replacement_table_avx2();

// Writes the block at `from` with each LF in `line_feeds` and each
// katakana byte in `katakana_work` replaced by its text: 32 bytes are
// copied from the byte after each one, behind its replacement, and the
// replacement and the next copy partly overwrite them. The second half of
// the block is first copied to its place before the replacements in the
// first, so that no stretch of plain bytes is longer than a copy. No branch
// looks at what a byte is. The block must have a byte to replace. Returns
// the end of what it wrote, as if the block were whole.
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
replace_each(const unsigned char *from, std::uint64_t katakana_work,
             std::uint64_t line_feeds, unsigned char *to) {
  copy_half_avx2(from + HALF_BLOCK,
                 to + HALF_BLOCK +
                     first_half_growth(katakana_work, line_feeds));
  // Byte i of the block, up to the next to replace, goes to shifted + i.
  unsigned char *shifted = to;
  std::uint64_t work = katakana_work | line_feeds;
  unsigned done = 0;
  do {
    const auto at = static_cast<unsigned>(_tzcnt_u64(work));
    copy_half_avx2(from + done, shifted + done);
    const unsigned char byte = from[at];
    std::memcpy(shifted + at, &REPLACEMENT_TABLE.text[byte],
                sizeof(std::uint64_t));
    shifted += REPLACEMENT_TABLE.growth[byte];
    done = at + 1;
    work = _blsr_u64(work);
  } while (work != 0);
  copy_half_avx2(from + done, shifted + done);
  return shifted + BLOCK_SIZE;
}

// The most bytes to replace in a block for which `replace_each` costs less
// than `write_references`, as measured on the benchmark corpora.
constexpr unsigned FEW_REPLACEMENTS = 24;

// What a piece's blocks carry from one to the next.
struct block_state {
  std::uint64_t text; // all ones when LF becomes CR LF
  bool inside_pair = false;
  std::uint64_t previous_work = 0;
};

// Converts the block at `from` to `to`, of which the first `count` bytes
// are the piece's and the rest zeros, unless `whole`. Returns the end of
// what it wrote for those bytes.
template <bool whole>
[[gnu::always_inline]] HWKREF_AVX2 inline unsigned char *
convert_block(block_state &s, const unsigned char *from, unsigned count,
              unsigned char *to) {
  const __m256i v[2] = {
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)),
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from) + 1)};
  const __m256i lf = _mm256_set1_epi8('\n');
  const std::uint64_t line_feeds =
      block_mask(_mm256_cmpeq_epi8(v[0], lf), _mm256_cmpeq_epi8(v[1], lf)) &
      s.text;
  std::uint64_t katakana_work = 0;
  std::uint64_t lead_at_end = 0;
  __m256i katakana[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  std::uint64_t katakana_bits = 0;
  if (_mm256_testz_si256(_mm256_or_si256(v[0], v[1]),
                         _mm256_set1_epi8(static_cast<char>(TOP_BIT)))) {
    // ASCII alone: the block ends no pair.
    s.inside_pair = false;
  } else {
    const __m256i single_high =
        _mm256_set1_epi8(static_cast<char>(LAST_SINGLE_BYTE));
    katakana[0] = katakana_bytes(v[0]);
    katakana[1] = katakana_bytes(v[1]);
    // A lead byte has the top bit, and is neither katakana nor 0x80.
    const std::uint64_t leads = block_mask(
        _mm256_andnot_si256(
            _mm256_or_si256(katakana[0], _mm256_cmpeq_epi8(v[0], single_high)),
            v[0]),
        _mm256_andnot_si256(
            _mm256_or_si256(katakana[1], _mm256_cmpeq_epi8(v[1], single_high)),
            v[1]));
    const block_pairs pairs = pairs_of(leads, s.inside_pair);
    katakana_bits = block_mask(katakana[0], katakana[1]);
    katakana_work = katakana_bits & ~pairs.trails;
    lead_at_end = pairs.leads;
  }
  // Blocks of lines alone come in runs, and so do blocks with katakana in
  // text that has them: a block is taken as its neighbour was unless it has
  // katakana, so the choice seldom turns. A block of no LF among lines
  // goes the way of lines too, whose copies from a LF past the block leave
  // nothing: the plain copy, chosen first, made ASCII text 13-15% slower,
  // as whether a block of short lines holds a LF turns from one to the next.
  const bool no_katakana_here_or_before =
      (katakana_work | s.previous_work) == 0;
  s.previous_work = katakana_work;
  const std::uint64_t work = line_feeds | katakana_work;
  if (no_katakana_here_or_before) {
    to = write_line_ends(from, line_feeds, to);
  } else if (work == 0) {
    copy_block_avx2(from, to);
    to += BLOCK_SIZE;
  } else if (_mm_popcnt_u64(work) <= FEW_REPLACEMENTS) {
    to = replace_each(from, katakana_work, line_feeds, to);
  } else {
    // The katakana bytes are all to replace, unless a pair ends on one.
    if (katakana_work != katakana_bits) {
      katakana[0] = bytes_of_mask(static_cast<std::uint32_t>(katakana_work));
      katakana[1] =
          bytes_of_mask(static_cast<std::uint32_t>(katakana_work >> 32));
    }
    const __m256i text = _mm256_set1_epi64x(static_cast<long long>(s.text));
    const __m256i line_feed[2] = {
        _mm256_and_si256(_mm256_cmpeq_epi8(v[0], lf), text),
        _mm256_and_si256(_mm256_cmpeq_epi8(v[1], lf), text)};
    to =
        write_references(v, katakana, line_feed, katakana_work, line_feeds, to);
  }
  if (whole)
    return to;
  s.inside_pair = lead_at_end >> (count - 1) & 1;
  // The zeros after the piece's bytes wrote a byte each.
  return to - (BLOCK_SIZE - count);
}

// Makes room for a block's output at `to` in `out`. Returns where the
// block is to be written.
inline unsigned char *block_room(output_stream &out, unsigned char *to) {
  out.fill = static_cast<std::size_t>(to - out.buffer);
  output_space(out, MOST_BLOCK_OUTPUT);
  return out.buffer + out.fill;
}

// Converts a piece as `convert_line` does, in blocks of 64 bytes. Returns
// 1 when the piece ends in a lead byte whose trail byte is still to come,
// which is left unwritten, else 0.
HWKREF_AVX2 std::size_t convert_avx2(const unsigned char *piece,
                                     std::size_t size, output_stream &out) {
  block_state s{out.mode.text ? ~std::uint64_t{0} : 0};
  const unsigned char *from = piece;
  const unsigned char *const end = piece + size;
  unsigned char *const buffer_end = out.buffer + OUTPUT_BUFFER_SIZE;
  unsigned char *to = out.buffer + out.fill;
  // The whole blocks whose reads stay within the piece, checked for room a
  // run at a time.
  while (static_cast<std::size_t>(end - from) >= BLOCK_SIZE + BLOCK_OVERREAD) {
    if (static_cast<std::size_t>(buffer_end - to) < MOST_BLOCK_OUTPUT)
      to = block_room(out, to);
    const std::size_t blocks = std::min(
        static_cast<std::size_t>(buffer_end - to) / MOST_BLOCK_OUTPUT,
        static_cast<std::size_t>(end - from - BLOCK_OVERREAD) / BLOCK_SIZE);
    for (std::size_t i = 0; i < blocks; ++i, from += BLOCK_SIZE)
      to = convert_block<true>(s, from, BLOCK_SIZE, to);
  }
  // The last bytes, fewer than a block and its over-read, from a copy with
  // room after them for the reads of a block that starts among them.
  alignas(32) unsigned char last[4 * BLOCK_SIZE];
  static_assert(sizeof last >= 2 * (BLOCK_SIZE + BLOCK_OVERREAD - 1));
  const auto left = static_cast<std::size_t>(end - from);
  std::memcpy(last, from, left);
  std::memset(last + left, 0, sizeof last - left);
  for (std::size_t at = 0; at < left; at += BLOCK_SIZE) {
    if (static_cast<std::size_t>(buffer_end - to) < MOST_BLOCK_OUTPUT)
      to = block_room(out, to);
    const auto count = static_cast<unsigned>(
        std::min(left - at, static_cast<std::size_t>(BLOCK_SIZE)));
    to = convert_block<false>(s, last + at, count, to);
  }
  // The last byte is a lead byte: its trail byte is in the next piece.
  const bool held = s.inside_pair;
  out.fill = static_cast<std::size_t>(to - out.buffer) - held;
  return held;
}

bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
}

} // namespace

const conversion_path AVX2_PATH = {"avx2", has_avx2, nullptr, convert_avx2};

} // namespace hwkref

#endif
