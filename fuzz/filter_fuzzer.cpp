// A libFuzzer target: the filter and the text stream layer, run over the
// scripted fake system and held to the plain model of the rules. The first
// bytes of the fuzzer's input say how the system behaves, the modes of the
// standard streams and which of the converter's paths the filter takes, and
// the rest is standard input:
//
//   byte 0     flags: 1 standard input is a character device; 2 reads fail
//              at a position; 4 writes fail at a position; 8 the input
//              starts with padding; 16 every transfer is first interrupted;
//              32 every transfer first finds its handle busy; 64 standard
//              input and output are regular files, so output is held back
//              across reads, and written in pages of the output file (byte
//              13)
//   byte 1     how many read sizes follow, modulo 9
//   byte 2     how many write sizes follow, modulo 9
//   bytes 3-5  where reads fail, little-endian, modulo the input's length + 1
//   bytes 6-8  where writes fail, little-endian, modulo the output's length
//              + 1
//   byte 9     the padding's length, in units of 1 KiB
//   byte 10    the padding's byte
//   byte 11    the converter's path: of the paths this processor has, widest
//              first, the one at this number modulo their count, so that 0
//              is the program's own
//   byte 12    the modes, handed down in a table when the byte is not 0:
//              1 standard input is binary; 2 standard output is binary;
//              4 the table holds 8-byte handles, as from 64-bit Windows.
//              Standard error is not in the table, so it stays in text mode
//   byte 13    where standard output starts in its file, when that is a
//              regular file: at this byte, in a file system whose block
//              size is 512 << (this byte % 8)
//   then one byte for each read size and each write size (see size_of), in
//   turn again after the last, then standard input.
//
// Padding lets a short input reach past the piece limit and the input
// buffer.
#include "filter/fetch_line.h"
#include "filter/paths.h"
#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/notes_model.h"
#include "tests/support.h"
#include "textstream/standard_streams.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace hwkref;

constexpr std::size_t HEADER_SIZE = 14;
constexpr std::size_t PATH_BYTE = 11;
constexpr std::size_t MODES_BYTE = 12;
constexpr std::size_t OUTPUT_FILE_BYTE = 13;
constexpr std::size_t PADDING_UNIT = 1024;
static_assert(0xFF * PADDING_UNIT > LINE_BUFFER_SIZE &&
              0xFF * PADDING_UNIT > STREAM_BUFFER_SIZE);

enum : unsigned char {
  DEVICE = 1,
  READ_FAILS = 2,
  WRITE_FAILS = 4,
  PADDED = 8,
  INTERRUPTED = 16,
  BUSY = 32,
  REGULAR = 64,
};

enum : unsigned char {
  BINARY_INPUT = 1,
  BINARY_OUTPUT = 2,
  WIDE_HANDLES = 4,
};

// Returns the transfer size that `code` stands for: 1 to 248, or one of the
// sizes around the stream's buffer for the top eight codes. Never 0: a read
// of nothing is an end of input, which the model does not follow.
std::size_t size_of(unsigned char code) {
  return code < 0xF8 ? code + 1u : STREAM_BUFFER_SIZE - 4 + (code - 0xF8u);
}

// Returns the little-endian 24-bit number at `p`.
std::size_t number_at(const std::uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16;
}

// Returns the converter's paths that this processor has, widest first: the
// first is the one the program takes.
const std::vector<const conversion_path *> &paths_here() {
  static const std::vector<const conversion_path *> paths = [] {
    std::vector<const conversion_path *> found;
    for (const conversion_path *path : all_paths())
      if (path->supported())
        found.insert(found.begin(), path);
    return found;
  }();
  return paths;
}

// Returns the table of modes that a parent hands down for standard input
// and output, with the modes `modes` says (see the header) and the device
// mark on standard input when `device`.
std::vector<unsigned char> mode_table(unsigned char modes, bool device) {
  const std::size_t handle_size = modes & WIDE_HANDLES ? 8 : 4;
  std::vector<unsigned char> table = {2, 0, 0, 0};
  table.push_back(static_cast<unsigned char>(
      (modes & BINARY_INPUT ? 0 : MODE_TEXT) | (device ? MODE_DEVICE : 0)));
  table.push_back(modes & BINARY_OUTPUT ? 0 : MODE_TEXT);
  for (unsigned char handle : {0, 1})
    for (std::size_t i = 0; i < handle_size; ++i)
      table.push_back(i == 0 ? handle : 0);
  return table;
}

// Returns whether `input` holds two CRs in a row. In text mode a read from
// a character device that gives fewer bytes than asked and nothing but CRs
// ends the input, and only such a pair can make one.
bool has_carriage_return_pair(const std::string &input) {
  return input.find("\r\r") != std::string::npos;
}

// Reports a difference between the filter and the model with all it takes
// to replay it, then stops the fuzzer.
[[noreturn]] void report_difference(const std::uint8_t *data, std::size_t size,
                                    const conversion_path &path,
                                    const test::run_result &got,
                                    const test::run_result &want) {
  std::fprintf(
      stderr, "fuzz input (%zu bytes), the %s path: %s\n", size, path.name,
      test::hex(std::string(reinterpret_cast<const char *>(data), size))
          .c_str());
  std::size_t at = 0;
  while (at < got.output.size() && at < want.output.size() &&
         got.output[at] == want.output[at])
    ++at;
  std::size_t from = at < 32 ? 0 : at - 32;
  std::fprintf(stderr,
               "status %d, want %d\ndiagnostics \"%s\", want \"%s\"\n"
               "output of %zu bytes, want %zu; first difference at %zu\n"
               " got from %zu: %s\nwant from %zu: %s\n",
               got.status, want.status, got.diagnostics.c_str(),
               want.diagnostics.c_str(), got.output.size(), want.output.size(),
               at, from, test::hex(got.output.substr(from, 96)).c_str(), from,
               test::hex(want.output.substr(from, 96)).c_str());
  std::abort();
}

} // namespace

// Says which of the converter's paths are under test.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string names;
  for (const conversion_path *path : paths_here())
    names += std::string(names.empty() ? "" : ", ") + path->name;
  std::fprintf(stderr,
               "hwkref fuzzer: paths %s (byte %zu of an input chooses)\n",
               names.c_str(), PATH_BYTE);
  return 0;
}

// Runs one input through the filter over the fake system and compares the
// output, the diagnostics and the status with the model's. Returns 0, or
// -1 for an input too short to say how the system behaves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size < HEADER_SIZE)
    return -1;
  const unsigned char flags = data[0];
  const unsigned char modes = data[MODES_BYTE];
  const bool text_input = !(modes & BINARY_INPUT);
  const bool text_output = !(modes & BINARY_OUTPUT);
  const std::size_t read_count = data[1] % 9u;
  const std::size_t write_count = data[2] % 9u;
  if (size < HEADER_SIZE + read_count + write_count)
    return -1;
  const std::uint8_t *sizes = data + HEADER_SIZE;
  const std::uint8_t *body = sizes + read_count + write_count;
  const conversion_path &path =
      *paths_here()[data[PATH_BYTE] % paths_here().size()];
  set_conversion_path(path);

  std::string input;
  if (flags & PADDED)
    input.assign(data[9] * PADDING_UNIT, static_cast<char>(data[10]));
  input.append(reinterpret_cast<const char *>(body),
               static_cast<std::size_t>(data + size - body));

  fake::reset();
  fake::fake_system &s = fake::system();
  fake::fake_handle &in = s.handles[0];
  fake::fake_handle &out = s.handles[1];
  in.input = input;
  in.device =
      (flags & DEVICE) && !(text_input && has_carriage_return_pair(input));
  in.regular = out.regular = (flags & REGULAR) && !in.device;
  in.file = 1;
  in.size = input.size();
  out.file = 2;
  out.offset = data[OUTPUT_FILE_BYTE];
  out.block_size = std::size_t{512} << (data[OUTPUT_FILE_BYTE] % 8);
  if (modes != 0)
    s.mode_block = mode_table(modes, in.device);
  for (std::size_t i = 0; i < read_count; ++i)
    in.read_sizes.push_back(size_of(sizes[i]));
  for (std::size_t i = 0; i < write_count; ++i)
    out.write_sizes.push_back(size_of(sizes[read_count + i]));
  std::vector<fake::hiccup> hiccups;
  if (flags & INTERRUPTED)
    hiccups.push_back({platform::outcome::interrupted, EINTR});
  if (flags & BUSY)
    hiccups.push_back({platform::outcome::would_block, EAGAIN});
  for (fake::fake_handle &h : s.handles) {
    h.repeat_sizes = true;
    h.read_hiccups_each = hiccups;
    h.write_hiccups_each = hiccups;
  }

  // What the model says: the input up to a failed read, converted; cut
  // where a write fails, which ends the run at once.
  std::string read_part = input;
  bool read_fails = false;
  if (flags & READ_FAILS) {
    in.read_fails_at = number_at(data + 3) % (input.size() + 1);
    in.read_error = in.read_fails_at % 2 ? EIO : ECONNRESET;
    read_part.resize(in.read_fails_at);
    // In text mode a 0x1A before the failure ends the input before the
    // failed read.
    read_fails = !text_input || read_part.find('\x1A') == std::string::npos;
  }
  test::run_result want{test::model_filter(read_part, text_input, text_output),
                        "", 0};
  if (read_fails) {
    want.diagnostics = std::string("hwkref: read error: ") +
                       std::strerror(in.read_error) + "\n";
    want.status = 1;
  }
  bool write_failed = false;
  if (flags & WRITE_FAILS) {
    out.write_fails_at = number_at(data + 6) % (want.output.size() + 1);
    out.write_error = out.write_fails_at % 2 ? EIO : ENOSPC;
    write_failed = out.write_fails_at < want.output.size();
    if (write_failed) {
      want.output.resize(out.write_fails_at);
      want.diagnostics = std::string("hwkref: write error: ") +
                         std::strerror(out.write_error) + "\n";
      want.status = 1;
    }
  }

  // A note on input in another encoding or format comes once the start of
  // the input is in hand, and makes the status 1; a write that fails
  // before then ends the run without it. Once all output is written, text
  // input gets notes on what text mode dropped, but input to be converted
  // first does not; a note makes the status 1 too. Text after a 0x1A, and
  // the start past it, are looked for through the rest of a regular file,
  // up to a read that fails.
  test::reading how{in.read_sizes, true, in.read_fails_at, in.device,
                    text_input};
  const std::vector<std::string> reads = test::model_reads(input, how);
  std::optional<std::string> file;
  if (in.regular)
    file = input.substr(0, in.read_fails_at);
  const std::string start_note =
      test::model_start_note(reads, text_input, file);
  if (text_input && start_note.empty() && !write_failed) {
    const std::string end_notes = test::model_end_notes(reads, file);
    want.diagnostics = end_notes + want.diagnostics;
    if (!end_notes.empty())
      want.status = 1;
  }
  if (!start_note.empty())
    want.status = 1;
  const std::string unnoted = want.diagnostics;
  want.diagnostics = start_note + want.diagnostics;

  // One set of streams for all runs: a fresh one each time would cost
  // more than most runs.
  static standard_streams streams;
  test::run_result got = test::run_program(streams);
  const bool noted = got.diagnostics == want.diagnostics ||
                     (write_failed && got.diagnostics == unnoted);
  if (got.output != want.output || !noted || got.status != want.status ||
      out.failures > 1 || s.reads_after_write_failure != 0)
    report_difference(data, size, path, got, want);
  return 0;
}
