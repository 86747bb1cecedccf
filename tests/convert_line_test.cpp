// The converter's byte classes, through every path and every plain copy.
#include "filter/convert_line.h"
#include "filter/paths.h"

#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace hwkref {

// Prints a path by its name, in test listings and failures. It stands
// beside the paths, where GoogleTest looks for it.
static void PrintTo(const conversion_path *path, std::ostream *os) {
  *os << path->name;
}

namespace {

using test::hex;
using test::repeat;

// The paths of this build, each once: what the program may take. A path
// built on `convert_line_with` goes through its plain copy and the loops for
// each class wherever its blocks stop, so they are tested through it.
std::vector<const conversion_path *> every_path() {
  const auto paths = all_paths();
  return {paths.begin(), paths.end()};
}

// The paths that have a plain copy of their own.
std::vector<const conversion_path *> paths_with_a_copy() {
  std::vector<const conversion_path *> paths;
  for (const conversion_path *path : all_paths())
    if (path->copy_plain != nullptr)
      paths.push_back(path);
  return paths;
}

// Skips the test when this processor lacks what the path needs.
class PathTest : public testing::TestWithParam<const conversion_path *> {
protected:
  void SetUp() override {
    if (!GetParam()->supported())
      GTEST_SKIP() << "this processor has no " << GetParam()->name
                   << " instructions";
  }
};

class ConvertLine : public PathTest {};
class CopyPlain : public PathTest {};

struct converted {
  std::string output;
  std::size_t held;
};

// Converts one piece through `path` into a stream over the fake.
converted convert(const conversion_path &path, const std::string &piece,
                  bool text = true) {
  fake::reset();
  auto out = std::make_unique<test::guarded<output_stream>>();
  out->value.mode = handle_mode{1, text, false, false};
  std::size_t held =
      path.convert(reinterpret_cast<const unsigned char *>(piece.data()),
                   piece.size(), out->value);
  flush_output(out->value);
  EXPECT_FALSE(out->overrun())
      << path.name << " wrote past the end of the output buffer";
  return {fake::system().handles[1].output, held};
}

// Returns `count` half-width katakana bytes, 0xB1 0xB2 ... in turn.
std::string kana(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += static_cast<char>(0xB1 + i % 20);
  return text;
}

// Returns the references of `kana(count)`.
std::string refs(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += "&#" + std::to_string(65393 + i % 20) + ";";
  return text;
}

// Returns the 63 half-width katakana bytes, 0xA1-0xDF, and their
// references.
std::pair<std::string, std::string> every_katakana() {
  std::pair<std::string, std::string> text;
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    text.first += static_cast<char>(b);
    text.second += "&#" + std::to_string(b - 0xA1 + 65377) + ";";
  }
  return text;
}

TEST_P(ConvertLine, ByteClasses) {
  const std::string a(17, 'a'); // puts the byte that matters past a block
  const auto [every, every_ref] = every_katakana();
  const std::size_t buffer_of_refs = OUTPUT_BUFFER_SIZE / 8;
  struct row {
    std::string input;
    std::string output;
    std::size_t held;
  };
  const row rows[] = {
      {"\x41\x82\xA0\xB1\x0A", "\x41\x82\xA0&#65393;\r\n", 0},
      {"\x80\xB1", "\x80&#65393;", 0},
      {"\xA0\xB1", "\xA0\xB1", 0},
      {"\xA1", "&#65377;", 0},
      {"\xDF", "&#65439;", 0},
      {"\xE0\x41", "\xE0\x41", 0},
      {"\x81\x0A", "\x81\r\n", 0}, // the LF is a trail byte, and still CR LF
      {"\x81", "", 1},             // the trail byte is in the next piece
      {"\xFF\xB1", "\xFF\xB1", 0},
      {"\xFD\xFE", "\xFD\xFE", 0},
      {"\x83\xB1\xB1", "\x83\xB1&#65393;", 0},
      {std::string("\x61\x62\x00\x63\x64\x0A", 6), std::string("ab\0cd\r\n", 7),
       0},
      {"\x81\x81\x81", "\x81\x81", 1},
      {"\xB1\xB2\xB3", "&#65393;&#65394;&#65395;", 0},
      {"", "", 0},
      {a + "\xB1" + a, a + "&#65393;" + a, 0},
      {a + "\x82\xB1\xB1\n" + a, a + "\x82\xB1&#65393;\r\n" + a, 0},
      {a + a + "\x80\x81\xDF\xA1", a + a + "\x80\x81\xDF&#65377;", 0},
      {a + a + "\x81", a + a, 1},
      {a + "\n\n" + a + "\n", a + "\r\n\r\n" + a + "\r\n", 0},
      // Runs of katakana around the fast path's step of 8, against a LF,
      // and a block made of nothing else.
      {kana(7) + "\n" + kana(8) + "x" + kana(9) + "\n\n" + kana(17),
       refs(7) + "\r\n" + refs(8) + "x" + refs(9) + "\r\n\r\n" + refs(17), 0},
      {kana(64) + kana(64) + "\x82\xB1" + kana(1),
       refs(64) + refs(64) + "\x82\xB1" + refs(1), 0},
      // Blank lines amid katakana: LFs side by side in a block of them, with
      // blocks enough after them for a fast path to take.
      {kana(30) + "\n\n\n" + kana(130),
       refs(30) + "\r\n\r\n\r\n" + refs(130), 0},
      // A list of short katakana lines, a name a line: each LF touches a
      // run of katakana, yet takes a step of its own.
      {repeat(kana(1) + "\n", 20) + std::string(24, 'a') +
           repeat(kana(3) + "\n", 16),
       repeat(refs(1) + "\r\n", 20) + std::string(24, 'a') +
           repeat(refs(3) + "\r\n", 16),
       0},
      // Every katakana byte, by a LF, whose low bits some share.
      {every + "\n" + every + a + "\n", every_ref + "\r\n" + every_ref + a + "\r\n",
       0},
      // A block that starts on a trail byte and holds 17 runs of katakana
      // and a LF: more than a block path replaces between copies.
      {std::string(63, 'a') + "\x81\xB1" + repeat("a\xB1", 17) + "\n" +
           std::string(92, 'a'),
       std::string(63, 'a') + "\x81\xB1" + repeat("a&#65393;", 17) + "\r\n" +
           std::string(92, 'a'),
       0},
      // One piece that writes more than the stream's buffer holds, ASCII
      // first.
      {std::string(buffer_of_refs, 'a') + kana(buffer_of_refs),
       std::string(buffer_of_refs, 'a') + refs(buffer_of_refs), 0},
  };
  {
    const conversion_path &path = *GetParam();
    // Behind plain text of each length, the row falls at each place in a
    // block of the fast path, or beyond it.
    for (std::size_t lead_in : {0, 1, 63, 64, 100, 130}) {
      const std::string before(lead_in, 'x');
      for (const row &r : rows) {
        converted got = convert(path, before + r.input);
        if (got.output != before + r.output)
          ADD_FAILURE() << path.name << " after " << lead_in << " input "
                        << hex(r.input.substr(0, 256)) << "\n"
                        << test::first_difference(got.output,
                                                  before + r.output);
        EXPECT_EQ(got.held, r.held)
            << path.name << " input " << hex(r.input.substr(0, 256));
      }
    }
  }
}

// In binary mode LF is a byte like any other, as a single or a trail byte.
TEST_P(ConvertLine, BinaryMode) {
  const std::string a(20, 'a');
  const std::string k(80, '\xB1'), r = [] {
    std::string refs;
    for (int i = 0; i < 80; ++i)
      refs += "&#65393;";
    return refs;
  }();
  const std::pair<std::string, std::string> rows[] = {
      {"a\n\x81\n\x80\x81\x80\xB1\n", "a\n\x81\n\x80\x81\x80&#65393;\n"},
      {a + "\n" + a + "\x80\n", a + "\n" + a + "\x80\n"},
      {a + a + a + a + "\n\x81\n" + a + a + a + a,
       a + a + a + a + "\n\x81\n" + a + a + a + a},
      {k + "\n" + k + "\n\x81\n" + k, r + "\n" + r + "\n\x81\n" + r},
  };
  {
    const conversion_path &path = *GetParam();
    for (const auto &[input, output] : rows) {
      converted got = convert(path, input, false);
      EXPECT_EQ(got.output, output) << path.name << " " << hex(got.output);
    }
  }
}

// The edges of the fast path's 64-byte blocks, in text and in binary mode:
// a byte that needs work first in a block that has no other, and a block
// that ends on a lone lead byte, with a block of plain text after it. Each
// case is tried at every place in a block, so that one of them falls on an
// edge wherever the blocks start, and with two blocks and more of plain text
// after it, so that the fast path takes the blocks it is in.
TEST_P(ConvertLine, AtEveryPlaceInABlock) {
  constexpr std::size_t block = 64;
  const std::string plain(block, 'a');
  struct row {
    std::string input;
    std::string text_output;
    std::string binary_output;
  };
  const row rows[] = {
      {"\xB1", "&#65393;", "&#65393;"},
      {"\n", "\r\n", "\n"},
      // The katakana after the plain block is no trail byte.
      {"\x81" + plain + "\xB1", "\x81" + plain + "&#65393;",
       "\x81" + plain + "&#65393;"},
      // The first katakana is one.
      {"\x81\xB1\xB1", "\x81\xB1&#65393;", "\x81\xB1&#65393;"},
  };
  const std::string after(4 * block, 'z');
  const conversion_path &path = *GetParam();
  for (bool text : {true, false}) {
    for (const row &r : rows) {
      for (std::size_t place = 0; place < block; ++place) {
        const std::string before(place, 'x');
        const std::string want =
            before + (text ? r.text_output : r.binary_output) + after;
        converted got = convert(path, before + r.input + after, text);
        EXPECT_EQ(got.output, want)
            << path.name << (text ? " text" : " binary") << " after " << place
            << " input " << hex(r.input) << "\n got " << hex(got.output)
            << "\nwant " << hex(want);
        EXPECT_EQ(got.held, 0u);
      }
    }
  }
}

// Random Shift-JIS-like pieces, with every byte class at every offset,
// against the model of the rules.
TEST_P(ConvertLine, RandomPiecesMatchTheModel) {
  std::mt19937 random(12345);
  const unsigned char alphabet[] = {'a',  '\n', 0x00, 0x7F, 0x80, 0x81,
                                    0x9F, 0xA0, 0xA1, 0xB1, 0xDF, 0xE0,
                                    0xFC, 0xFF, 0x40, 0x0D};
  for (int round = 0; round < 3000; ++round) {
    std::string piece(random() % 400, '\0');
    unsigned in_eight = 1 + round % 8; // how often a byte is of the alphabet
    for (char &c : piece) {
      c = static_cast<char>(random() % 8 < in_eight
                                ? alphabet[random() % sizeof alphabet]
                                : 'a' + random() % 26);
    }
    std::string piece_no_cr = piece;
    std::erase(piece_no_cr, '\r'); // the converter never sees a CR
    {
      const conversion_path &path = *GetParam();
      converted got = convert(path, piece_no_cr);
      std::string expected = test::model_filter(piece_no_cr);
      std::string held_byte;
      if (got.held == 1) {
        held_byte = piece_no_cr.substr(piece_no_cr.size() - 1);
        got.output += held_byte; // alone, as at the end of the input
      }
      EXPECT_EQ(got.output, expected) << path.name << " input " << hex(piece);
    }
  }
}

// All copies stop at the same byte, wherever it stands, and none looks past
// the end it is given. The plain bytes before it are those next to LF and
// NUL, which a word-wise test could take for LF; those after it need work.
// Each copy ends with the byte-wise one, on the fewer bytes than it takes
// at a time that are left, so its every use is among these sizes.
TEST_P(CopyPlain, AllCopiesStopAtTheSameByte) {
  const char plain[] = {'x', '\0', '\x0B', '\x09', '\x7F', '\x01'};
  for (unsigned char line_feed : {'\n', '\x80'}) {
    for (std::size_t size = 0; size < 70; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        // One byte past the end needs work, and must be left alone.
        std::string data(size + 1, '\xFF');
        for (std::size_t i = 0; i < size; ++i)
          data[i] = i < at              ? plain[(i + at) % std::size(plain)]
                    : (i + at) % 2 == 0 ? '\n'
                                        : static_cast<char>(0x80 + i);
        std::size_t want = 0; // in binary mode LF is plain
        while (want < size && static_cast<unsigned char>(data[want]) < 0x80 &&
               data[want] != line_feed)
          ++want;
        auto p = reinterpret_cast<const unsigned char *>(data.data());
        {
          unsigned char out[128];
          std::memset(out, 0, sizeof out);
          copy_position got =
              GetParam()->copy_plain(p, p + size, out, line_feed);
          EXPECT_EQ(got.from - p, static_cast<long>(want))
              << "size " << size << " at " << at;
          EXPECT_EQ(got.to - out, static_cast<long>(want));
          EXPECT_EQ(std::string(reinterpret_cast<char *>(out), want),
                    data.substr(0, want));
        }
      }
    }
  }
}

// The program takes the widest path this processor has: the paths are
// listed narrowest first, and none after it runs here. Where the system
// lists the processor's features, they say which path that is.
TEST(ChosenPath, IsTheWidestThisProcessorHas) {
  const conversion_path &chosen = chosen_path();
  EXPECT_TRUE(chosen.supported()) << chosen.name;
  const auto paths = all_paths();
  auto at = std::find(paths.begin(), paths.end(), &chosen);
  ASSERT_NE(at, paths.end()) << chosen.name;
  for (++at; at != paths.end(); ++at) {
#ifdef HWKREF_WIDEST_PATH
    if (std::string(chosen.name) == HWKREF_WIDEST_PATH)
      break;
#endif
    EXPECT_FALSE((*at)->supported())
        << (*at)->name << " runs here, and is wider than " << chosen.name;
  }
#if HWKREF_NEON_PATH
  // Every 64-bit Arm processor has NEON.
  std::string arm_widest = "neon";
#ifdef HWKREF_WIDEST_PATH
  if (std::string(HWKREF_WIDEST_PATH) == "portable")
    arm_widest = "portable";
#endif
  EXPECT_EQ(chosen.name, arm_widest);
#endif
#if HWKREF_WIDE_PATHS && defined(__linux__)
  std::set<std::string> has;
  std::string line;
  for (std::ifstream cpuinfo("/proc/cpuinfo"); std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) == 0) {
      std::istringstream words(line);
      has.insert(std::istream_iterator<std::string>(words),
                 std::istream_iterator<std::string>());
      break;
    }
  }
  if (has.empty())
    return;
  struct need {
    const char *path;
    std::vector<std::string> features;
  };
  const need needs[] = {
      {"sse2", {"sse2"}},
      {"avx2", {"avx2", "bmi1", "popcnt"}},
      {"avx512",
       {"avx512f", "avx512bw", "avx512vl", "avx512vbmi", "avx512_vbmi2",
        "bmi1", "bmi2", "popcnt"}},
  };
  std::string widest = "portable";
  for (const need &n : needs) {
    if (std::all_of(n.features.begin(), n.features.end(),
                    [&](const std::string &f) { return has.contains(f); }))
      widest = n.path;
#ifdef HWKREF_WIDEST_PATH
    // A build for measuring a narrower path takes none wider.
    if (std::string(n.path) == HWKREF_WIDEST_PATH)
      break;
#endif
  }
  EXPECT_EQ(chosen.name, widest);
#endif
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvertLine, testing::ValuesIn(every_path()),
                         [](const auto &info) { return info.param->name; });
INSTANTIATE_TEST_SUITE_P(Paths, CopyPlain,
                         testing::ValuesIn(paths_with_a_copy()),
                         [](const auto &info) { return info.param->name; });

} // namespace
} // namespace hwkref
