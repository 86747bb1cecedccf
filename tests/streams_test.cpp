// The whole filter over a scripted system: text-mode input and output, the
// pieces of long lines, reads and writes cut short, interrupted or failing.
#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/support.h"
#include "textstream/output.h"

#include <gtest/gtest.h>

namespace hwkref {
namespace {

using test::given;
using test::hex;
using test::model_filter;
using test::repeat;
using test::run_program;

// How reads are cut: the most each read gives.
const std::vector<std::vector<std::size_t>> cuttings = {
    {}, {1}, {2}, {3}, {7}, {511}, {512}, {513}, {65535}, {1, 65535, 1},
};

// Returns `sizes` repeated to cover every read of a long input.
std::vector<std::size_t> every_read(const std::vector<std::size_t> &sizes,
                                    std::size_t input_size) {
  std::vector<std::size_t> all;
  for (std::size_t total = 0; !sizes.empty() && total <= input_size;) {
    for (std::size_t s : sizes) {
      all.push_back(s);
      total += s;
    }
  }
  return all;
}

struct row {
  std::string input;
  std::string output;
};

// Text-mode rules and pieces, through every way of cutting the reads.
TEST(Filter, TextModeAndPieces) {
  const std::string a65534(65534, 'a');
  // Groups of three katakana whose references are more than the output
  // buffer holds, which one read gives, alone or in lines of 33 groups.
  constexpr std::size_t groups = OUTPUT_BUFFER_SIZE / (3 * 8) * 5 / 4;
  static_assert(3 * groups + groups / 33 <= STREAM_BUFFER_SIZE);
  const row rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb"},
      {"a\rb\n", "ab\r\n"},
      {"ab\x1A" "cd\n", "ab"},
      {"\x1A" "a\n", ""},
      {"a\r", "a"},
      {"\r\r\x1A" + std::string(600, 'q'), ""},
      {"a\r\x1A" + std::string(600, 'X'), "a"},
      {"\x81", "\x81"},               // a lead byte last in the input
      {"\x81\r\n", "\x81\r\n"},       // the CR goes, the LF is its trail byte
      {"\x81\x1A\xB1", "\x81"},       // the end of input cuts the pair
      {"A\x82\xB1\xB1\r\n", "A\x82\xB1&#65393;\r\n"},
      {std::string(65535, 'a') + "\n", std::string(65535, 'a') + "\r\n"},
      {std::string(65536, 'a') + "\n", std::string(65536, 'a') + "\r\n"},
      {std::string(1, '\0') + a65534 + "\n",
       std::string(1, '\0') + a65534 + "\r\n"},
      {a65534 + "\x82\xB1\n", a65534 + "\x82\xB1\r\n"},
      {a65534 + "a\x82\xB1\n", a65534 + "a\x82\xB1\r\n"},
      {std::string(511, 'a') + "\r\nb", std::string(511, 'a') + "\r\nb"},
      // Half-width katakana, alone and in lines: one read gives more output
      // than the stream's buffer holds, and each step of the conversion
      // takes all the room it may.
      {repeat("\xA1\xB1\xDF", groups),
       repeat("&#65377;&#65393;&#65439;", groups)},
      {repeat(repeat("\xA1\xB1\xDF", 33) + "\n", groups / 33),
       repeat(repeat("&#65377;&#65393;&#65439;", 33) + "\r\n", groups / 33)},
  };
  for (const row &r : rows) {
    ASSERT_EQ(model_filter(r.input), r.output) << "model, " << hex(r.input);
    for (const auto &sizes : cuttings) {
      given(r.input).handles[0].read_sizes = every_read(sizes, r.input.size());
      test::run_result got = run_program();
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.diagnostics, "");
      if (got.output != r.output) {
        ADD_FAILURE() << "reads of " << (sizes.empty() ? 0 : sizes[0])
                      << "\ninput " << hex(r.input.substr(0, 64))
                      << "\n  got " << hex(got.output.substr(0, 64))
                      << "\n want " << hex(r.output.substr(0, 64));
      }
    }
  }
}

// Everything read so far is written out before the next read.
TEST(Filter, OutputIsWrittenBeforeEachRead) {
  fake::fake_system &s = given("a\nb\xB1\nc\x82");
  s.handles[0].read_sizes = {2, 1, 2, 2, 1};
  test::run_result got = run_program();
  EXPECT_EQ(got.output, "a\r\nb&#65393;\r\nc\x82");
  // Before each read: nothing; "a\r\n"; "a\r\nb"; then the katakana and LF;
  // then "c" with its lead byte held back until its trail byte or the end.
  // The last two reads meet the end of input: the first ends the line, and
  // the lead byte goes out alone.
  const std::vector<std::size_t> expected = {0, 3, 4, 14, 15, 16};
  EXPECT_EQ(s.handles[0].output_at_read, expected);
}

// A read of a regular file never waits, so output is held back across
// reads, and a full buffer is written in whole pages; the rest goes out at
// the end.
TEST(Filter, FromARegularFileOutputGoesInWholePages) {
  std::string input;
  for (int i = 0; i < 40000; ++i)
    input += "ab\xB1\x82\xA0\n";
  fake::fake_system &s = given(input);
  s.handles[0].regular = true;
  s.handles[0].read_sizes = {1000, 7, 65536, 4095};
  test::run_result got = run_program();
  EXPECT_EQ(got.output, model_filter(input));
  const std::vector<std::size_t> &at = s.handles[0].output_at_read;
  ASSERT_GT(at.size(), 4u);
  EXPECT_EQ(at[1], 0u) << "written before a read of a regular file";
  EXPECT_GT(at.back(), 0u) << "held back until the end";
  for (std::size_t written : at)
    EXPECT_EQ(written % OUTPUT_PAGE_SIZE, 0u) << written;
}

// A read of nothing is the end of input for that read only. At the start of
// a line it ends the run; inside a line it ends that line first.
TEST(Filter, EndOfInputInsideAndBetweenLines) {
  struct cut_row {
    std::vector<std::size_t> sizes;
    std::string output;
  };
  const cut_row rows[] = {
      {{3, 0, 2}, "ab\r\n"},
      {{2, 0, 3}, "ab\r\ncd"},
      {{2, 0, 0, 3}, "ab"},
  };
  for (const cut_row &r : rows) {
    given("ab\ncd").handles[0].read_sizes = r.sizes;
    EXPECT_EQ(run_program().output, r.output) << r.sizes[0];
  }
}

// On a device, a read that gives less than asked and nothing but CRs ends
// the input; from a file or pipe the next read goes on.
TEST(Filter, DeviceReadOfOnlyCarriageReturns) {
  for (bool device : {true, false}) {
    fake::fake_system &s = given("\r\r\rabc\n");
    s.handles[0].device = device;
    s.handles[0].read_sizes = {2};
    EXPECT_EQ(run_program().output, device ? "" : "abc\r\n");
  }
  // A CR that ends a read takes the next byte in its place.
  fake::fake_system &s = given("\rabc\n");
  s.handles[0].device = true;
  s.handles[0].read_sizes = {1};
  EXPECT_EQ(run_program().output, "abc\r\n");
}

const std::string mixed_input = [] {
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += "line \x82\xA0\x83\x4A\xB1\xDF\r\n" + std::string(i % 7, 'x');
  return text;
}();

// Short writes of any size, and signals and busy handles on both sides,
// lose nothing and repeat nothing.
TEST(Filter, ShortWritesAndRetries) {
  const std::string expected = model_filter(mixed_input);
  for (std::size_t size : {1u, 2u, 3u, 7u, 8u, 4096u, 65535u}) {
    fake::fake_system &s = given(mixed_input);
    s.handles[1].write_sizes.assign(expected.size(), size);
    EXPECT_EQ(run_program().output, expected) << "writes of " << size;
  }
  using platform::outcome;
  fake::fake_system &s = given(mixed_input);
  s.handles[0].read_sizes = every_read({100}, mixed_input.size());
  s.handles[1].write_sizes.assign(expected.size(), 1000);
  for (int i = 0; i < 5; ++i) {
    s.handles[0].read_hiccups.push_back({outcome::interrupted, 4});
    s.handles[0].read_hiccups.push_back({outcome::would_block, 11});
    s.handles[1].write_hiccups.push_back({outcome::would_block, 11});
    s.handles[1].write_hiccups.push_back({outcome::interrupted, 4});
  }
  test::run_result got = run_program();
  EXPECT_EQ(got.output, expected);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(s.handles[0].waits, 5);
  EXPECT_EQ(s.handles[1].waits, 5);
  EXPECT_EQ(s.handles[0].waits_for_writing, 0);
  EXPECT_EQ(s.handles[1].waits_for_writing, 5);
}

// A failed write ends the run at once, with everything before it written
// exactly once.
TEST(Filter, WriteFailureAnywhere) {
  const std::string expected = model_filter(mixed_input);
  for (std::size_t at = 0; at < expected.size(); at += at < 70000 ? 997 : 9973) {
    fake::fake_system &s = given(mixed_input);
    s.handles[1].write_fails_at = at;
    s.handles[1].write_error = at % 2 ? 5 : 28; // EIO, ENOSPC
    test::run_result got = run_program();
    EXPECT_EQ(got.status, 1) << at;
    EXPECT_EQ(got.output, expected.substr(0, at)) << at;
    EXPECT_EQ(got.diagnostics,
              at % 2 ? "hwkref: write error: Input/output error\r\n"
                     : "hwkref: write error: No space left on device\r\n");
    EXPECT_EQ(s.handles[1].failures, 1) << at;
    EXPECT_EQ(s.reads_after_write_failure, 0) << at;
  }
}

// A failed read ends the input: what came before it is converted and
// written, then the failure is reported.
TEST(Filter, ReadFailureAnywhere) {
  for (std::size_t at : {0u, 1u, 7u, 8u, 9u, 511u, 512u, 5000u, 70000u}) {
    fake::fake_system &s = given(mixed_input);
    s.handles[0].read_sizes = every_read({512}, mixed_input.size());
    s.handles[0].read_fails_at = at;
    test::run_result got = run_program();
    EXPECT_EQ(got.status, 1) << at;
    EXPECT_EQ(got.output, model_filter(mixed_input.substr(0, at))) << at;
    EXPECT_EQ(got.diagnostics, "hwkref: read error: Input/output error\r\n");
  }
  // The extra byte read after a trailing CR fails.
  fake::fake_system &s = given("ab\rcd");
  s.handles[0].read_fails_at = 3;
  test::run_result got = run_program();
  EXPECT_EQ(got.output, "ab");
  EXPECT_EQ(got.status, 1);
  // Closed handles.
  given("ab\n").handles[0].closed = true;
  got = run_program();
  EXPECT_EQ(got.output, "");
  EXPECT_EQ(got.diagnostics, "hwkref: read error: Bad file descriptor\r\n");
  EXPECT_EQ(got.status, 1);
  given("ab\n").handles[1].closed = true;
  got = run_program();
  EXPECT_EQ(got.diagnostics, "hwkref: write error: Bad file descriptor\r\n");
  EXPECT_EQ(got.status, 1);
}

// Modes handed down by the parent: binary mode on either side, and append,
// with reads whole and cut into single bytes, which cut a pair apart.
TEST(Filter, InheritedModes) {
  // count 3; modes; handles 0, 1, 2
  auto table = [](unsigned char in, unsigned char out, unsigned char err) {
    return std::vector<unsigned char>{3,   0, 0, 0, in, out, err, 0, 0, 0,
                                      0,   1, 0, 0, 0, 2,   0,   0, 0};
  };
  const std::string input = "a\r\nb\x81\n\x1A\xB1\n";
  struct mode_row {
    std::vector<unsigned char> block;
    std::string output;
    bool append;
  };
  const mode_row rows[] = {
      {table(0x80, 0x80, 0x80), "a\r\nb\x81\r\n", false},
      {table(0x00, 0x80, 0x80), "a\r\r\nb\x81\r\n\x1A&#65393;\r\n", false},
      {table(0x80, 0x00, 0x80), "a\nb\x81\n", false},
      {table(0x00, 0x00, 0x80), "a\r\nb\x81\n\x1A&#65393;\n", false},
      {table(0x80, 0xA0, 0x80), "a\r\nb\x81\r\n", true},
      // One entry: output and error keep their text mode and handles.
      {{1, 0, 0, 0, 0x00, 0, 0, 0, 0}, "a\r\r\nb\x81\r\n\x1A&#65393;\r\n",
       false},
      // Not 4 + 5n bytes long: ignored.
      {{1, 0, 0, 0, 0x00, 0, 0, 0}, "a\r\nb\x81\r\n", false},
  };
  for (const mode_row &r : rows) {
    for (const auto &sizes : {std::vector<std::size_t>{}, every_read({1}, 9)}) {
      fake::fake_system &s = given(input);
      s.mode_block = r.block;
      s.handles[0].read_sizes = sizes;
      test::run_result got = run_program();
      EXPECT_EQ(got.output, r.output)
          << "reads of " << (sizes.empty() ? 0 : sizes[0]) << ": "
          << hex(got.output);
      // With the append mark, every write goes to the end of the file.
      EXPECT_GT(s.handles[1].writes, 0);
      EXPECT_EQ(s.handles[1].seeks, r.append ? s.handles[1].writes : 0);
    }
  }
}

} // namespace
} // namespace hwkref
