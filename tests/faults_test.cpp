// Faults injected at the platform layer: reads that fail anywhere, writes
// that fail at every position of a block, short writes of every size, and
// signals and busy handles before every transfer. Whatever goes wrong,
// nothing may be written twice, nothing converted before the failure may be
// lost, and the message and the status must say what happened.
#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/notes_model.h"
#include "tests/support.h"
#include "textstream/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace hwkref {
namespace {

using platform::outcome;
using test::given;
using test::hex;
using test::model_filter;
using test::run_program;


// Makes the sizes of the reads and writes of every handle start over after
// the last, so that they hold however long the run is.
void repeat_sizes(fake::fake_system &s) {
  for (fake::fake_handle &h : s.handles)
    h.repeat_sizes = true;
}

// Returns the line the filter writes on standard error when `what` ("read"
// or "write") failed with `error`.
std::string message(const char *what, int error) {
  return std::string("hwkref: ") + what + " error: " + std::strerror(error) +
         "\n";
}

// A little of everything: CR LF, a lone CR, pairs (one whose trail byte is
// LF, one whose trail byte is half-width katakana), half-width katakana,
// 0x80, NUL, and a lead byte last with no trail byte.
const char small_bytes[] = "ab\r\n\x82\xA0\xB1\x81\n\xDF\x80\0c\r\x83\xB1"
                           "\r\n\xA1\xA1\xE0";
const std::string small_input(small_bytes, sizeof small_bytes - 1);

// Enough lines that the output is more than the stream's buffer holds.
const std::string block_input = [] {
  std::string text;
  while (text.size() < OUTPUT_BUFFER_SIZE * 2 / 3)
    text += "ab\xB1\x82\xA0\r\n\xDF" + std::string(text.size() % 5, 'x');
  return text;
}();

// Hiccups before every transfer, as a signal or a busy non-blocking handle
// gives them.
const fake::hiccup interrupted{outcome::interrupted, EINTR};
const fake::hiccup busy{outcome::would_block, EAGAIN};

// Returns how many of `hiccups` ask the filter to wait.
int waits_in(const std::vector<fake::hiccup> &hiccups) {
  int count = 0;
  for (const fake::hiccup &h : hiccups)
    count += h.status == outcome::would_block;
  return count;
}

// A read that fails, at every position of the input, however the reads are
// cut and whatever came before it: what was read is converted and written
// whole, then the failure is reported, and the input is not read again.
TEST(ReadFault, AtEveryPosition) {
  struct reading {
    std::vector<std::size_t> sizes;
    std::vector<fake::hiccup> hiccups;
    bool device;
  };
  const reading readings[] = {
      {{}, {}, false},
      {{1}, {}, false},
      {{3}, {interrupted, busy}, false},
      {{5, 1}, {}, true},
  };
  for (const reading &r : readings) {
    for (std::size_t at = 0; at <= small_input.size(); ++at) {
      fake::fake_system &s = given(small_input);
      s.handles[0].read_sizes = r.sizes;
      s.handles[0].repeat_sizes = true;
      s.handles[0].read_hiccups_each = r.hiccups;
      s.handles[0].device = r.device;
      s.handles[0].read_fails_at = at;
      s.handles[0].read_error = at % 2 ? EIO : EISDIR;
      test::run_result got = run_program();
      const std::string want = model_filter(small_input.substr(0, at));
      ASSERT_EQ(got.output, want)
          << "fails at " << at << " reads of " << r.sizes.size() << "\n got "
          << hex(got.output) << "\nwant " << hex(want);
      EXPECT_EQ(got.status, 1);
      // The message names the failure, not a hiccup before it, after the
      // note on the lone CR, once the byte after it was read.
      const test::reading how{r.sizes, true, at, r.device};
      EXPECT_EQ(got.diagnostics,
                test::model_end_notes(test::model_reads(small_input, how)) +
                    message("read", at % 2 ? EIO : EISDIR));
      const std::size_t calls = s.handles[0].output_at_read.size();
      EXPECT_EQ(calls, (s.handles[0].reads + 1u) * (r.hiccups.size() + 1))
          << "the failed read was retried, or reads went on after it";
    }
  }
}

// A read failure whose report, or the writing out before it, meets a fault
// of its own.
TEST(ReadFault, WhileWritingOut) {
  const std::string want = model_filter(small_input.substr(0, 10));
  // The writing out of what came before fails: that failure is the one
  // reported, once, as it ends the process.
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, want.size() - 1}) {
    fake::fake_system &s = given(small_input);
    s.handles[0].read_fails_at = 10;
    s.handles[1].write_fails_at = at;
    s.handles[1].write_error = EIO;
    test::run_result got = run_program();
    EXPECT_EQ(got.output, want.substr(0, at));
    EXPECT_EQ(got.diagnostics, message("write", EIO));
    EXPECT_EQ(got.status, 1);
  }
  // Standard error takes the message a byte at a time, interrupted and busy
  // before every write: it still arrives whole.
  fake::fake_system &s = given(small_input);
  s.handles[0].read_fails_at = 10;
  s.handles[2].write_sizes = {1};
  s.handles[2].repeat_sizes = true;
  s.handles[2].write_hiccups_each = {interrupted, busy};
  test::run_result got = run_program();
  EXPECT_EQ(got.diagnostics, message("read", EIO));
  EXPECT_EQ(got.output, want);
  EXPECT_EQ(s.handles[2].waits, s.handles[2].writes);
  EXPECT_EQ(s.handles[2].waits_for_writing, s.handles[2].waits);
  // Standard error fails: the status still tells of the failure.
  given(small_input).handles[0].read_fails_at = 10;
  fake::system().handles[2].write_fails_at = 0;
  got = run_program();
  EXPECT_EQ(got.output, want);
  EXPECT_EQ(got.diagnostics, "");
  EXPECT_EQ(got.status, 1);
}

// A read of nothing is the end of input for that read, even when it is the
// read that takes the byte after a CR that ended the read before: the CR is
// dropped, and the end of input counts as if it had come on its own.
TEST(ReadFault, EndOfInputAfterACarriageReturn) {
  struct row {
    std::string input;
    std::vector<std::size_t> sizes;
    std::string output;
    bool lone_carriage_return = false; // noted, with status 1
  };
  const row rows[] = {
      // It ends the line, and the next end of input ends the run.
      {"ab\rcd", {3, 0, 0}, "ab"},
      {"ab\r\ncd", {3, 0, 0}, "ab"},
      // At the start of a line it ends the run.
      {"\rab", {1, 0, 2}, ""},
      {"ab\n\rcd", {4, 0, 2}, "ab\r\n"},
      // Inside a line, then more input.
      {"ab\rcd", {3, 0, 2}, "abcd", true},
  };
  for (const row &r : rows) {
    given(r.input).handles[0].read_sizes = r.sizes;
    test::run_result got = run_program();
    EXPECT_EQ(got.output, r.output) << hex(r.input) << " " << r.sizes[0];
    EXPECT_EQ(got.diagnostics,
              r.lone_carriage_return
                  ? test::note_text(platform::note::carriage_return)
                  : "");
    EXPECT_EQ(got.status, r.lone_carriage_return ? 1 : 0);
  }
}

// The system fails to say what a standard handle is: whether it is a
// regular file, where it stands, how it was opened. That is the read or
// write error it is, reported before anything is read or written, never
// taken for a handle of another kind.
TEST(DescribeFault, IsAReadOrWriteError) {
  struct row {
    int handle;
    int status_error; // as fstat fails
    int offset_error; // as lseek fails
    int flags_error;  // as fcntl fails
    const char *what;
  };
  const row rows[] = {
      {0, EIO, 0, 0, "read"},  {0, 0, EIO, 0, "read"},
      {0, 0, 0, EIO, "read"},  {1, EIO, 0, 0, "write"},
      {1, 0, EIO, 0, "write"},
  };
  for (const row &r : rows) {
    fake::fake_system &s = given("ab\n");
    fake::fake_handle &h = s.handles[r.handle];
    h.regular = true;
    h.size = 3;
    h.status_error = r.status_error;
    h.offset_error = r.offset_error;
    h.flags_error = r.flags_error;
    const int error = r.status_error | r.offset_error | r.flags_error;
    test::run_result got = run_program();
    EXPECT_EQ(got.diagnostics, message(r.what, error)) << r.handle;
    EXPECT_EQ(got.status, 1) << r.handle;
    EXPECT_EQ(got.output, "") << r.handle;
    EXPECT_EQ(s.handles[0].reads, 0) << r.handle;
  }
}

// A write that fails at every position near the start of the output, where
// the stream's buffer is first written out, and at the end, with whole,
// short and single-byte writes and reads cut small so that output is
// written out before each of them: the output is exactly what came before
// the failure, the failure is reported once, and no more input is read.
TEST(WriteFault, AtEveryPositionOfABlock) {
  const std::string expected = model_filter(block_input);
  ASSERT_GT(expected.size(), OUTPUT_BUFFER_SIZE + 100);
  struct writing {
    int error;
    std::vector<std::size_t> write_sizes;
    std::vector<std::size_t> read_sizes;
  };
  const writing writings[] = {
      {ENOSPC, {}, {}},
      {EIO, {1000, 1}, {4096, 7}},
      {EPIPE, {3, 8191}, {}},
  };
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at < 200; ++at)
    positions.push_back(at);
  for (std::size_t at = OUTPUT_BUFFER_SIZE - 100; at < OUTPUT_BUFFER_SIZE + 100;
       ++at)
    positions.push_back(at);
  for (std::size_t at = expected.size() - 100; at <= expected.size(); ++at)
    positions.push_back(at);
  for (const writing &w : writings) {
    for (std::size_t at : positions) {
      fake::fake_system &s = given(block_input);
      s.handles[0].read_sizes = w.read_sizes;
      s.handles[1].write_sizes = w.write_sizes;
      repeat_sizes(s);
      s.handles[1].write_fails_at = at;
      s.handles[1].write_error = w.error;
      test::run_result got = run_program();
      const bool fails = at < expected.size();
      ASSERT_EQ(got.output, expected.substr(0, at)) << "fails at " << at;
      EXPECT_EQ(got.status, fails ? 1 : 0) << at;
      EXPECT_EQ(got.diagnostics, fails ? message("write", w.error) : "");
      EXPECT_EQ(s.handles[1].failures, fails ? 1 : 0) << at;
      EXPECT_EQ(s.reads_after_write_failure, 0) << at;
    }
  }
}

// Appending output that cannot be moved to the end of its file is a write
// failure, found before anything is written.
TEST(WriteFault, SeekForAppend) {
  fake::fake_system &s = given("a\nb");
  // One entry per standard handle: text mode; output appends.
  s.mode_block = {3, 0, 0, 0, 0x80, 0xA0, 0x80, 0, 0, 0,
                  0, 1, 0, 0, 0,    2,    0,    0, 0};
  s.handles[1].seek_error = ESPIPE;
  test::run_result got = run_program();
  EXPECT_EQ(got.output, "");
  EXPECT_EQ(got.diagnostics, message("write", ESPIPE));
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(s.handles[0].output_at_read.size(), 1u);
}

// Output is closed at exit, after everything is written: some file systems
// report a failed write only then, and it must not pass for success. A
// failed read is still reported first.
TEST(WriteFault, OnClose) {
  struct row {
    int close_error;
    std::size_t read_fails_at;
    std::string diagnostics;
    int status;
  };
  // All of the input is read but in the last row, so its lone CR gets its
  // note, as the output is all written, before any failure.
  const std::string lone = test::note_text(platform::note::carriage_return);
  const row rows[] = {
      {0, fake::NO_LIMIT, lone, 1},
      {EIO, fake::NO_LIMIT, lone + message("write", EIO), 1},
      {EDQUOT, fake::NO_LIMIT, lone + message("write", EDQUOT), 1},
      {EIO, 10, message("read", EIO) + message("write", EIO), 1},
  };
  for (const row &r : rows) {
    fake::fake_system &s = given(small_input);
    s.handles[0].read_fails_at = r.read_fails_at;
    s.handles[1].close_error = r.close_error;
    test::run_result got = run_program();
    EXPECT_EQ(got.output,
              model_filter(small_input.substr(0, r.read_fails_at)));
    EXPECT_EQ(got.diagnostics, r.diagnostics);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(s.handles[1].closes, 1);
  }
  // A parent may hand down one handle for output and error: it stays open,
  // so that a failure there could still be reported.
  fake::fake_system &s = given("a\n");
  s.mode_block = {3, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0,
                  0, 2, 0, 0, 0,    2,    0,    0, 0};
  s.handles[2].close_error = EIO;
  test::run_result got = run_program();
  EXPECT_EQ(s.handles[2].output, "a\r\n");
  EXPECT_EQ(s.handles[2].closes, 0);
  EXPECT_EQ(got.status, 0);
}

// Writes that take any number of bytes from 1 up to more than all of the
// output, the same each time or changing from write to write, on standard
// output and on standard error: nothing is lost and nothing repeated.
TEST(ShortWrites, OfEverySize) {
  const std::string expected = model_filter(small_input);
  for (std::size_t size = 1; size <= expected.size() + 1; ++size) {
    for (std::vector<std::size_t> reads :
         {std::vector<std::size_t>{}, std::vector<std::size_t>{4}}) {
      fake::fake_system &s = given(small_input);
      s.handles[0].read_sizes = reads;
      s.handles[1].write_sizes = {size};
      repeat_sizes(s);
      test::run_result got = run_program();
      EXPECT_EQ(got.output, expected) << "writes of " << size;
      // Its lone CR gets a note, and status 1.
      EXPECT_EQ(got.status, 1);
    }
  }
  const std::string failure = message("read", EIO);
  for (std::size_t size = 1; size <= failure.size(); ++size) {
    fake::fake_system &s = given(small_input);
    s.handles[0].read_fails_at = 5;
    s.handles[2].write_sizes = {size};
    repeat_sizes(s);
    EXPECT_EQ(run_program().diagnostics, failure) << "writes of " << size;
  }
  const std::string big = model_filter(block_input);
  fake::fake_system &s = given(block_input);
  s.handles[0].read_sizes = {100, 9000};
  s.handles[1].write_sizes = {1, 4095, 3, OUTPUT_BUFFER_SIZE - 1, 2, 65537};
  repeat_sizes(s);
  EXPECT_EQ(run_program().output, big);
}

// Interrupted and busy reads and writes before every transfer, the byte
// read after a trailing CR included: each busy one is waited for once, and
// the output is whole.
TEST(Retries, BeforeEveryTransfer) {
  const std::string expected = model_filter(block_input);
  const std::vector<fake::hiccup> patterns[] = {
      {interrupted},
      {busy},
      {interrupted, busy, busy},
  };
  for (const auto &pattern : patterns) {
    for (int side : {0, 1}) {
      fake::fake_system &s = given(block_input);
      // Reads of 7 end at a CR now and then.
      s.handles[0].read_sizes = {7, 4096};
      s.handles[1].write_sizes = {5000};
      repeat_sizes(s);
      if (side == 0)
        s.handles[0].read_hiccups_each = pattern;
      else
        s.handles[1].write_hiccups_each = pattern;
      test::run_result got = run_program();
      EXPECT_EQ(got.output, expected) << side << " " << pattern.size();
      EXPECT_EQ(got.status, 0);
      const fake::fake_handle &h = s.handles[side];
      const int transfers = side == 0 ? h.reads : h.writes;
      EXPECT_EQ(h.waits, transfers * waits_in(pattern));
      // Input is waited for until it can be read, output until it can be
      // written: a wait the other way may never end.
      EXPECT_EQ(h.waits_for_writing, side == 0 ? 0 : h.waits);
      if (side == 0) {
        EXPECT_EQ(h.output_at_read.size(),
                  static_cast<std::size_t>(transfers) * (pattern.size() + 1));
      }
    }
  }
}

} // namespace
} // namespace hwkref
