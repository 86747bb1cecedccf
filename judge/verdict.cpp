#include "judge/verdict.h"

#include "filter/byte_classes.h"
#include "judge/declaration.h"

#include <algorithm>
#include <array>

namespace hwkref {
namespace {

// A byte order mark, and the note for input that starts with it.
struct byte_order_mark {
  unsigned char bytes[3];
  std::size_t size;
  platform::note what;
};

const byte_order_mark MARKS[] = {
    {{0xEF, 0xBB, 0xBF}, 3, platform::note::utf8_marked},
    {{0xFF, 0xFE}, 2, platform::note::utf16_marked},
    {{0xFE, 0xFF}, 2, platform::note::utf16_marked},
};

// The most characters of other scripts that UTF-16 text holds: one in
// this many.
constexpr std::size_t RARE_IN_UTF16 = 16;

// Returns whether `byte` is plain ASCII text: printable, or a space, a
// line end, FF or ESC.
bool is_plain(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' ||
         byte == '\r' || byte == '\f' || byte == 0x1B;
}

// Returns the note for input in `e`.
platform::note note_of(encoding e) {
  switch (e) {
  case encoding::utf8:
    return platform::note::utf8;
  case encoding::euc_jp:
    return platform::note::euc_jp;
  case encoding::utf16le:
    return platform::note::utf16le;
  case encoding::utf16be:
  case encoding::shift_jis:
    break;
  }
  return platform::note::utf16be;
}

// The foreign encodings, in the order a tie between them goes.
constexpr encoding FOREIGN[] = {encoding::utf8, encoding::euc_jp,
                                encoding::utf16le, encoding::utf16be};

// Returns whether `r`, the reading in `e`, reads as text of that
// encoding: nothing undecodable, no control, and something to convert: a
// character beyond ASCII, or any UTF-16.
bool reads_well(const reading &r, encoding e) {
  const bool utf16 = e == encoding::utf16le || e == encoding::utf16be;
  return r.undecodable == 0 && r.controls == 0 &&
         (r.beyond_ascii > 0 || (utf16 && r.characters > 0));
}

// Returns the verdict that the charset the input declares draws, if its
// bytes read well in it, and Shift-JIS does not read them clearly better,
// by MARGIN a byte of `evidence(e)`: a page converted to Shift-JIS whose
// declaration is still to be changed declares UTF-8 all the same, and its
// bytes may be well-formed UTF-8 by chance, of characters no text holds.
template <class Evidence>
std::optional<verdict> by_declaration(declared d,
                                      const std::array<reading, ENCODINGS> &r,
                                      Evidence evidence) {
  auto of = [&](encoding e) { return r[static_cast<std::size_t>(e)]; };
  encoding e;
  switch (d) {
  case declared::utf8:
    e = encoding::utf8;
    break;
  case declared::euc_jp:
    e = encoding::euc_jp;
    break;
  case declared::utf16le:
    e = encoding::utf16le;
    break;
  case declared::utf16be:
    e = encoding::utf16be;
    break;
  case declared::utf16:
    e = of(encoding::utf16be).cost < of(encoding::utf16le).cost
            ? encoding::utf16be
            : encoding::utf16le;
    break;
  default:
    return std::nullopt;
  }
  const auto per =
      static_cast<std::int64_t>(std::max(evidence(e), LEAST_EVIDENCE));
  const auto worse = static_cast<std::int64_t>(of(e).cost) -
                     static_cast<std::int64_t>(of(encoding::shift_jis).cost);
  if (!reads_well(of(e), e) || worse > MARGIN * per)
    return std::nullopt;
  return verdict{note_of(e), true};
}

// Returns the bytes of `start` whose line ends count: a CR that is the
// last byte judged may have its LF after it, so where JUDGED_SIZE cut the
// start, its last byte counts neither way.
bytes lines_of(bytes start) {
  return start.size() == JUDGED_SIZE ? start.first(start.size() - 1) : start;
}

// Returns whether `r`, the UTF-16 reading of bytes whose Shift-JIS reading
// holds controls, is text all the same: NUL-separated records and binary
// data pair their bytes into characters of other scripts, or controls,
// where a rare one is all that text has.
bool utf16_text_among_controls(const reading &r) {
  return r.undecodable == 0 && r.controls == 0 &&
         r.others * RARE_IN_UTF16 <= r.characters;
}

} // namespace

weighing weigh_start(bytes start, bool text_mode) {
  weighing w;
  for (const byte_order_mark &mark : MARKS) {
    if (start.size() >= mark.size &&
        std::equal(mark.bytes, mark.bytes + mark.size, start.begin())) {
      w.judged = verdict{mark.what};
      return w;
    }
  }
  const auto first = std::find_if_not(start.begin(), start.end(), is_plain);
  if (first == start.end()) {
    // Plain ASCII reads the same in every encoding but UTF-16, which needs
    // NUL bytes or bytes beyond ASCII.
    if (text_mode && has_mac_line_ends(lines_of(start)))
      w.judged = verdict{platform::note::mac_line_ends};
    return w;
  }
  // A little of the plain text before the first byte that is not, on a
  // boundary of UTF-16 units.
  std::size_t from = static_cast<std::size_t>(first - start.begin());
  from = from > 32 ? (from - 32) & ~std::size_t{1} : 0;
  const bytes scored = start.subspan(from, std::min(SCORED_SIZE, start.size() - from));
  // The bytes that tell the readings apart: those that are not plain
  // ASCII, which reads the same in Shift-JIS, UTF-8 and EUC-JP; in UTF-16,
  // every byte.
  const auto plain_evidence = static_cast<std::size_t>(
      std::count_if(scored.begin(), scored.end(),
                    [](unsigned char b) { return !is_plain(b); }));
  // In UTF-16, every byte but those of a unit that holds a NUL: such a
  // unit reads as its other byte in Shift-JIS too, once the NUL is
  // dropped as data's.
  const auto nuls =
      static_cast<std::size_t>(std::count(scored.begin(), scored.end(), 0));
  const std::size_t utf16_evidence =
      scored.size() - std::min(scored.size(), 2 * nuls);
  // Bytes that end where the input does end no sequence halfway.
  const bool whole =
      start.size() < JUDGED_SIZE && from + scored.size() == start.size();
  const bool has_nul = nuls > 0;
  std::array<reading, ENCODINGS> r;
  r[0] = read_as(encoding::shift_jis, scored, whole);
  const reading &shift_jis = r[0];
  // Data holds controls that text does not, which every reading but
  // UTF-16's keeps; UTF-16 text, whose units may hold such bytes, may not
  // hold them as characters, nor undecodable units, nor more than a few
  // characters of other scripts, which data read as UTF-16 is full of. A
  // 0x1A, which ends DOS text, is no sign of data. UTF-16 text of more
  // than a line holds a NUL byte: each line end, space and ASCII character
  // has one. Readings that cannot win are not made.
  const bool data = shift_jis.controls > shift_jis.end_marks;
  for (const encoding e : FOREIGN) {
    const bool utf16 = e == encoding::utf16le || e == encoding::utf16be;
    if (utf16 ? has_nul : !data)
      r[static_cast<std::size_t>(e)] = read_as(e, scored, whole);
  }

  const declared d = declared_charset(start);
  auto evidence = [&](encoding e) {
    const bool utf16 = e == encoding::utf16le || e == encoding::utf16be;
    return utf16 ? utf16_evidence : plain_evidence;
  };
  if (auto v = by_declaration(d, r, evidence)) {
    w.judged = v;
    return w;
  }
  std::optional<encoding> best;
  for (const encoding e : FOREIGN) {
    const reading &candidate = r[static_cast<std::size_t>(e)];
    const bool utf16 = e == encoding::utf16le || e == encoding::utf16be;
    // Something to convert: a character beyond ASCII, or any UTF-16.
    if ((candidate.beyond_ascii == 0 && !utf16) || (utf16 && !has_nul) ||
        (data && !(utf16 && utf16_text_among_controls(candidate))))
      continue;
    if (!best || candidate.cost < r[static_cast<std::size_t>(*best)].cost)
      best = e;
  }
  if (best) {
    const auto difference =
        static_cast<std::int64_t>(shift_jis.cost) -
        static_cast<std::int64_t>(r[static_cast<std::size_t>(*best)].cost);
    const auto per =
        static_cast<std::int64_t>(std::max(evidence(*best), LEAST_EVIDENCE));
    w.candidate = best;
    w.margin = static_cast<double>(difference) / static_cast<double>(per);
    // A page that declares Shift-JIS is taken at its word where its bytes
    // read so.
    const bool declared_shift_jis =
        d == declared::shift_jis && shift_jis.undecodable == 0;
    if (difference > (data ? DATA_MARGIN : MARGIN) * per &&
        !declared_shift_jis) {
      w.judged = verdict{note_of(*best)};
      return w;
    }
  }
  // Binary mode keeps every CR, so such lines stay apart.
  if (text_mode && !data && has_mac_line_ends(lines_of(start)))
    w.judged = verdict{platform::note::mac_line_ends};
  return w;
}

std::optional<verdict> judge_start(bytes start, bool text_mode) {
  return weigh_start(start, text_mode).judged;
}

bool has_mac_line_ends(bytes data) {
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const unsigned char byte = data[i];
    // Text has no LF here, and no control but TAB, FF and ESC: binary data
    // has them.
    if (byte < 0x20 && byte != '\t' && byte != '\f' && byte != 0x1B &&
        byte != '\r')
      return false;
    // A CR, or the last of a run of them. A byte after a lead byte is its
    // trail byte, even a CR: it ends no line.
    line_ends += byte == '\r' && (i + 1 == data.size() || data[i + 1] != '\r');
    i += is_lead_byte(byte);
  }
  // Of two line ends, the first has text after it.
  return line_ends >= 2;
}

} // namespace hwkref
