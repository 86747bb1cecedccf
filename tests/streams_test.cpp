// The whole filter over a scripted system: text-mode input and output, the
// pieces of long lines, reads and writes cut short, interrupted or failing.
#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/notes_model.h"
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
      const test::reading how{every_read(sizes, r.input.size())};
      given(r.input).handles[0].read_sizes = how.sizes;
      test::run_result got = run_program();
      EXPECT_EQ(got.status, 0);
      // A lone CR, and text after a 0x1A in its read, get notes.
      EXPECT_EQ(got.diagnostics,
                test::model_end_notes(test::model_reads(r.input, how)));
      if (got.output != r.output) {
        ADD_FAILURE() << "reads of " << (sizes.empty() ? 0 : sizes[0])
                      << "\ninput " << hex(r.input.substr(0, 64))
                      << "\n  got " << hex(got.output.substr(0, 64))
                      << "\n want " << hex(r.output.substr(0, 64));
      }
    }
  }
}

// Input that looks like UTF-8 or UTF-16, by a byte order mark among the
// first bytes as they came, or else by the read in hand, gets one note
// before any output, however the reads cut it, and the run ends with
// status 1; the output is the same as without the note.
TEST(Filter, InputInOtherEncodings) {
  const std::string utf8_text = "<p>\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6"
                                "\xEF\xBE\x85 caf\xC3\xA9</p>\n"; // ｶﾀｶﾅ café
  const std::string utf16le("a\0b\0c\0\r\0\n\0\x42\x30\0\x30", 14);
  const std::string utf16be("\0a\0b\0c\0\r\0\n\x30\x42\x30\0", 14);
  struct encoding_row {
    std::string input;
    std::string note;
  };
  const encoding_row rows[] = {
      {"\xEF\xBB\xBF" "abc\n", test::UTF8_MARK_NOTE},
      {"\xEF\xBB\xBF", test::UTF8_MARK_NOTE},
      {std::string("\xFF\xFE" "a\0\n\0", 6), test::UTF16_MARK_NOTE},
      {std::string("\xFE\xFF\0a\0\n", 6), test::UTF16_MARK_NOTE},
      {"\xFE\xFF", test::UTF16_MARK_NOTE},
      {utf8_text, test::UTF8_NOTE},
      {utf16le, test::UTF16LE_NOTE},
      {utf16be, test::UTF16BE_NOTE},
      // Not marks: the bytes as they came, before a CR is dropped or the
      // input cut at a 0x1A.
      {"\xEF\r\xBB\r\xBF\xB1", ""},
      {"\r\xFF\xFE" "A\n", ""},
      {"\xEF\xBB\x1A\xBF", ""},
      {"\xEF\xBB", ""},
      {"\xEF\xBB\n\xBF", ""},
      {"\xEF\xBF\xBB", ""},
      {"\xFF", ""},
      {"\xFF\xFF\xFE", ""},
      {"a\xEF\xBB\xBF", ""},
      // Three characters of three bytes are not enough for UTF-8; a byte
      // that breaks it, or Shift-JIS, is none.
      {"\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6 caf\xC3\xA9\n", ""},
      {utf8_text + "\x82\xA0", ""},
      {"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\xB1\xB2\n", ""},
      // Three NULs are not enough for UTF-16, nor NULs at both offsets.
      {std::string("a\0b\0c\0", 6), ""},
      {std::string("a\0b\0\0c\0d\0e", 10), ""},
  };
  for (const encoding_row &r : rows) {
    for (const auto &sizes : cuttings) {
      const test::reading how{every_read(sizes, r.input.size())};
      given(r.input).handles[0].read_sizes = how.sizes;
      test::run_result got = run_program();
      const std::vector<std::string> reads = test::model_reads(r.input, how);
      // Cut into short reads, text is judged by the first alone. Input
      // that is to be converted first gets no notes on what text mode
      // dropped: they would not hold after the conversion.
      const std::string note = test::model_start_note(reads);
      if (sizes.empty()) {
        EXPECT_EQ(note, r.note) << "model, " << hex(r.input);
      }
      EXPECT_EQ(got.diagnostics,
                note.empty() ? test::model_end_notes(reads) : note)
          << hex(r.input) << ", reads of " << (sizes.empty() ? 0 : sizes[0]);
      EXPECT_EQ(got.status, note.empty() ? 0 : 1) << hex(r.input);
      EXPECT_EQ(got.output, model_filter(r.input)) << hex(r.input);
    }
    // A write that fails at once comes after the note.
    fake::fake_system &s = given(r.input);
    s.handles[0].read_sizes = {1};
    s.handles[1].write_fails_at = 0;
    const std::string note = test::model_start_note(
        test::model_reads(r.input, test::reading{{1}}));
    EXPECT_EQ(run_program().diagnostics,
              note + "hwkref: write error: No space left on device\n")
        << hex(r.input);
  }
  // An end of input before the mark is whole settles it: the bytes held
  // back to see go out.
  given("\xEF\xBB\xBF").handles[0].read_sizes = {2, 0, 0};
  test::run_result got = run_program();
  EXPECT_EQ(got.diagnostics, "");
  EXPECT_EQ(got.output, "\xEF\xBB");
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
  // A read that ends in a CR, from anything but a device, is written out
  // whole before the next read: the byte after the CR is not waited for.
  fake::fake_system &t = given("abc\rx\n");
  t.handles[0].read_sizes = {4, 2};
  EXPECT_EQ(run_program().output, "abcx\r\n");
  EXPECT_EQ(t.handles[0].output_at_read,
            (std::vector<std::size_t>{0, 3, 6}));
}

// Standard input and output that are one regular file: reading on would
// read the output back. Only where nothing is left to read is it harmless
// (the output was opened anew, truncated).
TEST(Filter, InputFileIsOutputFile) {
  struct row {
    std::uint64_t output_file;
    std::uint64_t input_offset;
    bool refused;
  };
  const row rows[] = {
      {1, 0, true},  // hwkref < f >> f, hwkref < f 1<> f
      {1, 6, true},  // input read in part
      {1, 7, false}, // input at its end
      {2, 0, false}, // another file
  };
  for (const row &r : rows) {
    fake::fake_system &s = given("abc\xB1\n\n");
    s.handles[0].regular = s.handles[1].regular = true;
    s.handles[0].file = 1;
    s.handles[0].offset = r.input_offset;
    s.handles[0].size = 7;
    s.handles[1].file = r.output_file;
    test::run_result got = run_program();
    EXPECT_EQ(got.status, r.refused ? 1 : 0) << r.output_file;
    EXPECT_EQ(got.diagnostics,
              r.refused ? "hwkref: input file is output file\n" : "");
    EXPECT_EQ(got.output, r.refused ? "" : "abc&#65393;\r\n\r\n");
    EXPECT_EQ(s.handles[0].reads, r.refused ? 0 : 2);
  }
}

// Output is held back across reads only when standard input and output
// are both regular files, where no reader can be waiting for it. A full
// buffer is then written up to a page boundary of the output file, counted
// from where the output starts in it, the page being the file system's
// block size made a power of two between 512 bytes and 64 KiB. After a read
// that came back short or found nothing, and once the reads have taken as
// much as the input file held at the start, all output goes before the
// next read, as it does before every read from a pipe. A live file, as of a
// FUSE or network file system, grows in bursts while it is read, and a read
// past what it held at the start waits for the next burst: all output goes
// before such a read, even when the bursts fill whole reads, which never
// come back short.
TEST(Filter, HeldBackOnlyBetweenRegularFiles) {
  constexpr std::size_t READ = STREAM_BUFFER_SIZE;
  constexpr std::uint64_t WHOLE = UINT64_MAX;
  // Lines whose output fills the output buffer several times over.
  std::string input;
  for (std::size_t i = 0; i < OUTPUT_BUFFER_SIZE / 2; ++i)
    input += "ab\xB1\x82\xA0\n";
  const std::vector<std::size_t> full = {};
  const std::vector<std::size_t> short_reads = {1000, 7, 4095, 65535};
  const std::vector<std::size_t> nothing_then_full = {
      STREAM_BUFFER_SIZE, 0, STREAM_BUFFER_SIZE, 0};
  struct row {
    bool input_regular;
    bool output_regular;
    std::vector<std::size_t> reads;
    std::uint64_t offset;   // where the output starts in its file
    std::size_t block_size; // the output file system's
    std::size_t page;       // 0: output goes before every read
    bool appends;           // output starts at the end of its file, however
                            // its handle stands: `offset` is the file's size
    std::uint64_t size_at_start = WHOLE; // what the input file held when
                                         // opened, if less than it gives
  };
  const row rows[] = {
      {true, true, full, 4, 8192, 8192, false},
      {true, true, full, 4097, 6000, 4096, false},
      {true, true, full, 4097, 4096, 4096, true},
      {true, true, full, 0, 1 << 20, 65536, false},
      {true, true, full, 3, 100, 512, false},
      {true, true, short_reads, 4, 4096, 4096, false},
      {true, true, nothing_then_full, 4, 4096, 4096, false},
      {true, false, full, 0, 4096, 0, false},
      {false, true, full, 0, 4096, 0, false},
      // Live files, each read a burst: files that grow past their size at
      // the start, a kernel trace pipe (size 0), and a read short of the
      // size before reads past it.
      {true, true, {READ, 8}, 0, 4096, 4096, false, READ},
      {true, true, {READ, READ, READ, 8}, 0, 4096, 4096, false, 2 * READ},
      {true, true, {READ, READ, 8}, 0, 4096, 4096, false, 0},
      {true, true, {READ, 8, READ, READ}, 0, 4096, 4096, false, READ + 8},
  };
  for (const row &r : rows) {
    // The same reads from a pipe to a pipe: output before every read.
    given(input).handles[0].read_sizes = r.reads;
    run_program();
    const std::vector<std::size_t> every_read =
        fake::system().handles[0].output_at_read;

    fake::fake_system &s = given(input);
    s.handles[0].read_sizes = r.reads;
    s.handles[0].regular = r.input_regular;
    s.handles[0].file = 1;
    const std::uint64_t size_at_start =
        std::min<std::uint64_t>(r.size_at_start, input.size());
    s.handles[0].size = size_at_start;
    s.handles[1].regular = r.output_regular;
    s.handles[1].file = 2;
    s.handles[1].offset = r.appends ? 0 : r.offset;
    s.handles[1].size = r.offset;
    s.handles[1].appends = r.appends;
    s.handles[1].block_size = r.block_size;
    test::run_result got = run_program();
    const std::string name = std::to_string(r.reads.size()) + " reads, block " +
                             std::to_string(r.block_size) + ", input size " +
                             std::to_string(size_at_start);
    ASSERT_EQ(got.output, model_filter(input)) << name;
    const fake::fake_handle &in = s.handles[0];
    ASSERT_EQ(in.output_at_read.size(), every_read.size()) << name;
    std::size_t read_so_far = 0;
    for (std::size_t i = 0; i < every_read.size(); ++i) {
      if (r.page == 0 || i == 0 || in.read_counts[i - 1] < READ ||
          read_so_far >= size_at_start)
        EXPECT_EQ(in.output_at_read[i], every_read[i])
            << name << ", read " << i;
      else
        EXPECT_LT(in.output_at_read[i], every_read[i])
            << name << ", read " << i;
      if (i < in.read_counts.size())
        read_so_far += in.read_counts[i];
    }
    // Reads of the whole buffer until the end: every write but the last
    // ends on a page boundary of the file, and each takes all the whole
    // pages the buffer holds, a pair cut apart by a read included.
    if (r.page != 0 && r.reads.empty()) {
      const std::vector<std::size_t> &ends = s.handles[1].write_ends;
      ASSERT_GT(ends.size(), 2u) << name;
      for (std::size_t i = 0; i + 1 < ends.size(); ++i)
        EXPECT_EQ((r.offset + ends[i]) % r.page, 0u) << name << ", write " << i;
      EXPECT_LE(ends.size(),
                got.output.size() / (OUTPUT_BUFFER_SIZE - r.page) + 2)
          << name;
    }
  }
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

// On a device, a read that ends in a CR takes the next byte in its place,
// which may be the 0x1A that ends the input; and a read that gives less
// than asked and nothing but CRs ends the input. From a file or pipe the
// next read goes on.
TEST(Filter, DeviceReadsAfterACarriageReturn) {
  struct row {
    std::string input;
    std::vector<std::size_t> reads;
    std::string device_output;
  };
  const row rows[] = {
      {"\r\r\rabc\n", {2}, ""},
      {"\rabc\n", {1}, "abc\r\n"},
      {"ab\r\x1Aqq\n", {3}, "ab"},
  };
  for (const row &r : rows) {
    for (bool device : {true, false}) {
      fake::fake_system &s = given(r.input);
      s.handles[0].device = device;
      s.handles[0].read_sizes = r.reads;
      s.handles[0].repeat_sizes = true;
      EXPECT_EQ(run_program().output,
                device ? r.device_output : model_filter(r.input))
          << hex(r.input) << (device ? " from a device" : "");
    }
  }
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
              at % 2 ? "hwkref: write error: Input/output error\n"
                     : "hwkref: write error: No space left on device\n");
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
    EXPECT_EQ(got.diagnostics, "hwkref: read error: Input/output error\n");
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
  EXPECT_EQ(got.diagnostics, "hwkref: read error: Bad file descriptor\n");
  EXPECT_EQ(got.status, 1);
  given("ab\n").handles[1].closed = true;
  got = run_program();
  EXPECT_EQ(got.diagnostics, "hwkref: write error: Bad file descriptor\n");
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
