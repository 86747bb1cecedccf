// The whole filter over a scripted system: text-mode input and output, the
// pieces of long lines, reads and writes cut short, interrupted or failing.
#include "filter/fetch_line.h"
#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/notes_model.h"
#include "tests/support.h"
#include "textstream/output.h"
#include "textstream/standard_streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>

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
      {"ab\x1A"
       "cd\n",
       "ab"},
      {"\x1A"
       "a\n",
       ""},
      {"a\r", "a"},
      {"\r\r\x1A" + std::string(600, 'q'), ""},
      {"a\r\x1A" + std::string(600, 'X'), "a"},
      {"\x81", "\x81"},         // a lead byte last in the input
      {"\x81\r\n", "\x81\r\n"}, // the CR goes, the LF is its trail byte
      {"\x81\x1A\xB1", "\x81"}, // the end of input cuts the pair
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
      // A lone CR, and text after a 0x1A in its read, get notes, and a
      // note makes the status 1.
      const std::string notes =
          test::model_end_notes(test::model_reads(r.input, how));
      EXPECT_EQ(got.diagnostics, notes);
      EXPECT_EQ(got.status, notes.empty() ? 0 : 1);
      if (got.output != r.output) {
        ADD_FAILURE() << "reads of " << (sizes.empty() ? 0 : sizes[0])
                      << "\ninput " << hex(r.input.substr(0, 64)) << "\n  got "
                      << hex(got.output.substr(0, 64)) << "\n want "
                      << hex(r.output.substr(0, 64));
      }
    }
  }
}

// The reader hands out what a read gave in pieces of `limit` - 1 bytes,
// the last less: a piece never holds more, as the caller's buffer of
// `limit` bytes takes no more, and never less while more is there.
TEST(FetchLine, PiecesOfTheLimitLessOne) {
  const std::string input = repeat("ab\xB1\x82\xA0\n", 12000);
  for (std::size_t limit :
       {std::size_t{2}, std::size_t{3}, std::size_t{1000}, LINE_BUFFER_SIZE}) {
    given(input);
    auto streams = std::make_unique<standard_streams>();
    open_standard_streams(*streams);
    std::string pieces;
    std::size_t count = 0;
    for (auto piece = fetch_line(streams->input, limit); !piece.empty();
         piece = fetch_line(streams->input, limit), ++count) {
      const std::size_t want =
          std::min(limit - 1, input.size() - pieces.size());
      ASSERT_EQ(piece.size(), want) << "limit " << limit << ", piece " << count;
      pieces.append(piece.begin(), piece.end());
    }
    EXPECT_EQ(pieces, input) << "limit " << limit;
  }
}

// The verdicts on the start of the input, one table: the input, as its
// bytes or in another encoding, and the note it gets, or none. Each is
// drawn on the first JUDGED_SIZE bytes as they came, 0x1A bytes and all,
// gathered across reads: the same however the reads cut them, but that
// from a pipe no read is made past the one that holds a 0x1A. The output
// is the same as without the note. Text mode's notes on what it
// dropped come at the end, but not for input to be converted first.
TEST(Filter, Verdicts) {
  using platform::note;
  const std::string menu =
      "\xD8\xBD\xC4\x82\xCC\x8D\xEC\x90\xAC\n"          // ﾘｽﾄの作成
      "\xD8\xBD\xC4\x82\xCC\x8D\xED\x8F\x9C\n"          // ﾘｽﾄの削除
      "\xD2\xB0\xD9\x82\xCC\x8E\xE6\x93\xBE\n"          // ﾒｰﾙの取得
      "\xCE\xBD\xC4\x82\xCC\x88\xEA\x97\x97\n";         // ﾎｽﾄの一覧
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC"; // 日本 in UTF-8
  const std::string utf16le("\x42\x30\x44\x30\x46\x30\n\0\x48\x30\n\0", 12);
  const std::string utf16be("\x30\x42\x30\x44\x30\x46\0\n\x30\x48\0\n", 12);
  const std::string ascii(JUDGED_SIZE - nihon.size(), 'a');
  struct verdict_row {
    const char *what;
    std::string input;
    std::optional<note> verdict;
    bool declared = false;
  };
  const verdict_row rows[] = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "abc\n",
       note::utf8_marked},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", note::utf8_marked},
      {"UTF-16LE mark",
       std::string("\xFF\xFE"
                   "a\0\n\0",
                   6),
       note::utf16_marked},
      {"UTF-16BE mark alone", "\xFE\xFF", note::utf16_marked},
      {"UTF-8 page", "<p>\xEF\xBD\xB6\xEF\xBE\x80 caf\xC3\xA9</p>\n",
       note::utf8},
      {"UTF-8, Western", "Copyright \xC2\xA9 2024 Caf\xC3\xA9\n", note::utf8},
      {"UTF-8, a title",
       "<title>\xE3\x82\xAB\xE3\x82\xBF\xE3\x83\xAD"
       "</title>\n",
       note::utf8},
      {"UTF-8, two kanji", nihon, note::utf8},
      {"UTF-8 after ASCII", "Subject: test\n" + nihon + "\n", note::utf8},
      {"UTF-8 past a pipe's first read", std::string(70000, 'a') + "\n" + nihon,
       note::utf8},
      {"UTF-8, the last bytes judged", ascii + nihon + "\x82\xA0", note::utf8},
      {"UTF-8 past them", ascii + std::string(nihon.size(), 'a') + nihon,
       std::nullopt},
      {"UTF-16LE, no ASCII", utf16le, note::utf16le},
      {"UTF-16BE, no ASCII", utf16be, note::utf16be},
      {"UTF-16LE, ASCII alone",
       std::string("p\0l\0a\0i\0n\0 \0t\0e\0x\0t\0\n\0", 22), note::utf16le},
      {"UTF-16BE, a word of ASCII", std::string("\0H\0e\0l\0l\0o", 10),
       note::utf16be},
      {"UTF-8 in a column padded with spaces",
       nihon + std::string(80, ' ') + "|\n", note::utf8},
      {"EUC-JP menu",
       "\x8E\xD8\x8E\xBD\x8E\xC4\xA4\xCE\xBA\xEE\xC0\xAE\n"
       "\x8E\xD8\x8E\xBD\x8E\xC4\xA4\xCE\xBA\xEF\xBD\xFC\n",
       note::euc_jp},
      {"old Mac lines", "<script>\r// show menu\rshowMenu();\r</script>\r",
       note::mac_line_ends},
      {"old Mac lines of katakana", "\xB1\xB2\r\xB3\r", note::mac_line_ends},
      {"UTF-8 in old Mac lines", nihon + "\r" + nihon + "\r", note::utf8},
      // Shift-JIS, however short, and what is not text.
      {"Shift-JIS menu, its lines well-formed UTF-8", menu, std::nullopt},
      {"half-width katakana alone", "\xB6\xC0\xB6\xC5", std::nullopt},
      {"half-width katakana, ý in UTF-8", "\xC3\xBD\n", std::nullopt},
      {"Shift-JIS kanji, two CJK in UTF-8", "\xE7\xB2\x8B\xE3\x8F\x88\n",
       std::nullopt},
      {"Shift-JIS, half-width pairs kanji in EUC-JP",
       "\xCC\xA7\xB2\xD9 \xCD\xD9\xCC\xDF\n", std::nullopt},
      {"NUL-separated records", std::string("./a\0./b\0./c\0./d\0", 16),
       std::nullopt},
      {"records that read as U+3000", std::string("y6ejitgz0\0", 10),
       std::nullopt},
      {"binary", repeat(std::string(1, '\0') + "\x01\xFE\xFF\r\x1B\x80", 20),
       std::nullopt},
      {"a CR inside a line", "abc\rdef\nghi\n", std::nullopt},
      {"one line ended by CR", "abc\rdef", std::nullopt},
      {"a CR as a trail byte", "\x81\rA\n", std::nullopt},
      {"CRs before text with LFs", "a\r\rb\nc\n", std::nullopt},
      // Shift-JIS and data that a rule looking at one reading alone took
      // for another encoding.
      {"ASCII glued to katakana", "TV\xC5\xBC\n", std::nullopt},      // TVﾅｼ
      {"ASCII glued to katakana, no LF", "LibreOffice\xC3\xB0\xCF",  // ﾃｰﾏ
       std::nullopt},
      {"answer choices", "\xB1\xA4\xB2\xA4\xB3\xA4\xB4\xA4\xB5\xA1\n",
       std::nullopt},
      {"answer choices, eight", "(4) \xB1\xA4\xB2\xA4\xB3\xA4\xB4\xA4\xB5\xA4"
       "\xB6\xA4\xB7\xA4\xB8\xA1\n", std::nullopt}, // ｱ､ｲ､ｳ､ｴ､ｵ､ｶ､ｷ､ｸ｡
      {"answer choices in iroha order",
       "\xB2\xA5\xDB\xA5\xCA\xA5\xC6\xA5\xCE\xA5\xCD\xA5\xC4\xA5\xC1\xA1\n",
       std::nullopt}, // ｲ･ﾛ･ﾊ･ﾆ･ﾎ･ﾍ･ﾄ･ﾁ｡
      {"records of text", std::string("fix typo\n\0add menu\n\0", 20),
       std::nullopt},
      {"binary with CRs before a 0x1A",
       std::string("\x80\x81"
                   "ab\rcd\r\x1A\0\x01\xFE\xFF",
                   14),
       std::nullopt},
      {"a CR that the limit cuts from its LF",
       "a\r" + std::string(JUDGED_SIZE - 3, 'x') + "\r\nline two\r\n",
       std::nullopt},
      // Foreign text of two lines that a character vetoed, or too little
      // evidence hid, or a 0x1A in its first character cut short.
      {"UTF-16LE, 0x1A in its first character",
       std::string("\x1A\x4F\x3E\x79\n\0\x1A\x90\xE5\x77\n\0", 12), // 会社/通知
       note::utf16le},
      {"UTF-8 with U+FFFD", nihon + "\n\xEF\xBF\xBD\n", note::utf8},
      {"EUC-JP kanji labels", "\xC6\xFC\xCB\xDC\xB8\xEC\n\xB1\xD1\xB8\xEC\n",
       note::euc_jp}, // 日本語/英語
      {"EUC-JP, left and right", "\xBA\xB8\xA4\xD8\n\xB1\xA6\xA4\xD8\n",
       note::euc_jp}, // 左へ/右へ
      {"EUC-JP, one kanji a line", "\xB7\xEE\n\xC5\xDA\n\xCC\xDA\n\xB2\xD0\n\xBF\xE5\n",
       note::euc_jp}, // 月土木火水
      // A page's declaration, heard where its bytes read well so.
      {"declared UTF-8, a copyright sign",
       "<meta charset=\"utf-8\">\n<p>Copyright \xC2\xA9 2004</p>\n",
       note::utf8, true},
      {"declared UTF-8, a yen sign", "<meta charset='UTF-8'><p>\xC2\xA5" "1,000\n",
       note::utf8, true},
      {"declared UTF-8, an ellipsis", "<META CHARSET=utf-8><a>More\xE2\x80\xA6</a>\n",
       note::utf8, true},
      {"declared EUC-JP",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=EUC-JP\"><h1>\xB2\xF1\xBC\xD2\xB3\xB5\xCD\xD7</h1>\n",
       note::euc_jp, true},
      {"declared UTF-8, bytes that are not", "<meta charset=utf-8>\xB1\xB2\n",
       std::nullopt},
      // Converted to Shift-JIS, its declaration still to be changed: the
      // bytes are well-formed UTF-8 by chance, of no text's characters.
      {"declared UTF-8, Shift-JIS well-formed as UTF-8",
       "<meta charset=utf-8>\n\xD8\xBD\xC4\x82\xCC\x8D\xEC\x90\xAC\n"
       "\xD2\xB0\xD9\x82\xCC\x8E\xE6\x93\xBE\n",
       std::nullopt}, // ﾘｽﾄの作成/ﾒｰﾙの取得
      {"declared Shift_JIS", "<meta charset=Shift_JIS>" + nihon + "\n",
       std::nullopt},
      // Marks among the bytes as they came, before a CR is dropped or the
      // input cut at a 0x1A, and nowhere else.
      {"not a mark: CRs between", "\xEF\r\xBB\r\xBF\xB1", std::nullopt},
      {"not a mark: cut by 0x1A", "\xEF\xBB\x1A\xBF", std::nullopt},
      {"not a mark: too short", "\xEF\xBB", std::nullopt},
      {"not a mark: later", "a\xEF\xBB\xBF", std::nullopt},
      // A byte that no UTF-8 character starts with, or a sequence cut short
      // where the input ends, weighs against the UTF-8 reading, and does
      // not veto it.
      {"UTF-8 and a byte no character starts with",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\n\xC1\n",
       note::utf8},
      {"UTF-8 cut short at the end", nihon + "\xE6\x97", note::utf8},
  };
  for (const verdict_row &r : rows) {
    const std::string want_note =
        r.verdict ? test::note_text(*r.verdict, r.declared) : "";
    EXPECT_EQ(test::model_start_note({r.input}), want_note) << r.what;
    for (const auto &sizes : cuttings) {
      const test::reading how{every_read(sizes, r.input.size())};
      given(r.input).handles[0].read_sizes = how.sizes;
      test::run_result got = run_program();
      const std::vector<std::string> reads = test::model_reads(r.input, how);
      // From a pipe, a 0x1A leaves judged only what its read brought.
      const std::string start_note =
          r.input.find('\x1A') == std::string::npos
              ? want_note
              : test::model_start_note(reads);
      EXPECT_EQ(got.diagnostics,
                start_note.empty() ? test::model_end_notes(reads) : start_note)
          << r.what << ", reads of " << (sizes.empty() ? 0 : sizes[0]);
      EXPECT_EQ(got.status, got.diagnostics.empty() ? 0 : 1) << r.what;
      EXPECT_EQ(got.output, model_filter(r.input)) << r.what;
    }
  }
}

// The verdict holds no output back: what is read is written out before the
// next read, and the note comes when the start is all in hand, here at the
// end of the input. A write that fails before then is the last word.
TEST(Filter, VerdictHoldsNothingBack) {
  const std::string utf8 = "<p>\xC3\xA9t\xC3\xA9</p>\n";
  fake::fake_system &s = given(utf8);
  s.handles[0].read_sizes = {4};
  s.handles[0].repeat_sizes = true;
  test::run_result got = run_program();
  const std::vector<std::size_t> &at_read = s.handles[0].output_at_read;
  ASSERT_EQ(at_read.size(), 5u);
  for (std::size_t k = 0; k < at_read.size(); ++k)
    EXPECT_EQ(at_read[k], model_filter(utf8.substr(0, 4 * k)).size()) << k;
  EXPECT_EQ(got.diagnostics, test::note_text(platform::note::utf8));
  fake::fake_system &t = given(utf8);
  t.handles[0].read_sizes = {4};
  t.handles[0].repeat_sizes = true;
  t.handles[1].write_fails_at = 0;
  EXPECT_EQ(run_program().diagnostics,
            "hwkref: write error: No space left on device\n");
  // Past JUDGED_SIZE bytes, the note comes before the rest is read.
  const std::string long_utf8 = repeat(utf8, JUDGED_SIZE / utf8.size() + 2);
  fake::fake_system &u = given(long_utf8);
  u.handles[0].read_sizes = {JUDGED_SIZE};
  u.handles[1].write_fails_at = JUDGED_SIZE + 100;
  EXPECT_EQ(run_program().diagnostics,
            test::note_text(platform::note::utf8) +
                "hwkref: write error: No space left on device\n");
}

// Input in binary mode keeps its CRs: lines ended by a CR alone stay
// apart. In either mode the bytes judged run on past a 0x1A.
TEST(Filter, VerdictsInBinaryMode) {
  const std::vector<unsigned char> binary_input = {
      3, 0, 0, 0, 0x00, 0x80, 0x80, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  const std::string nihon = "a\x1A\xE6\x97\xA5\xE6\x9C\xAC\n";
  const struct {
    std::string input;
    bool binary;
    std::string diagnostics;
    int status;
  } rows[] = {
      {"a\rb\rc\r", false, test::note_text(platform::note::mac_line_ends), 1},
      {"a\rb\rc\r", true, "", 0},
      {nihon, false, test::note_text(platform::note::utf8), 1},
      {nihon, true, test::note_text(platform::note::utf8), 1},
  };
  for (const auto &r : rows) {
    fake::fake_system &s = given(r.input);
    if (r.binary)
      s.mode_block = binary_input;
    test::run_result got = run_program();
    EXPECT_EQ(got.diagnostics, r.diagnostics) << hex(r.input) << r.binary;
    EXPECT_EQ(got.status, r.status) << hex(r.input) << r.binary;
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
  // A read that ends in a CR, from anything but a device, is written out
  // whole before the next read: the byte after the CR is not waited for.
  fake::fake_system &t = given("abc\rx\n");
  t.handles[0].read_sizes = {4, 2};
  EXPECT_EQ(run_program().output, "abcx\r\n");
  EXPECT_EQ(t.handles[0].output_at_read, (std::vector<std::size_t>{0, 3, 6}));
}

// Standard input and output that are one regular file: reading on would
// read the output back, and an empty one the shell has most often emptied
// for the output. Either way it is refused.
TEST(Filter, InputFileIsOutputFile) {
  struct row {
    std::uint64_t output_file;
    std::uint64_t input_offset;
    std::uint64_t input_size;
    bool refused;
    int offset_error = 0; // what asking where input stands gives
  };
  const row rows[] = {
      {1, 0, 7, true},  // hwkref < f >> f, hwkref < f 1<> f
      {1, 6, 7, true},  // input read in part
      {1, 7, 7, true},  // input at its end
      {1, 0, 0, true},  // hwkref < f > f: the shell has emptied it
      {2, 0, 7, false}, // another file
      // A regular file with no place to stand in is read as a stream, as a
      // kernel trace pipe is, but which file it is was known before: what
      // is written to it would be read back all the same.
      {1, 0, 7, true, ESPIPE},
      {2, 0, 7, false, ESPIPE},
  };
  for (const row &r : rows) {
    fake::fake_system &s = given("abc\xB1\n\n");
    s.handles[0].regular = s.handles[1].regular = true;
    s.handles[0].file = 1;
    s.handles[0].offset = r.input_offset;
    s.handles[0].offset_error = r.offset_error;
    s.handles[0].size = r.input_size;
    s.handles[1].file = r.output_file;
    test::run_result got = run_program();
    EXPECT_EQ(got.status, r.refused ? 1 : 0)
        << r.output_file << " " << r.offset_error;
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
  const std::vector<std::size_t> nothing_then_full = {STREAM_BUFFER_SIZE, 0,
                                                      STREAM_BUFFER_SIZE, 0};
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
    int input_offset_error = 0; // what asking where input stands gives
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
      // Input a regular file with no place to stand in, a stream, as a
      // kernel trace pipe is, whose reads wait for its writer.
      {true, true, full, 4, 4096, 0, false, WHOLE, ESPIPE},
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
    s.handles[0].offset_error = r.input_offset_error;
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
  for (std::size_t at = 0; at < expected.size();
       at += at < 70000 ? 997 : 9973) {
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

// Handles handed down by the parent in the mode table, in place of the
// standard ones: each standard handle is asked what it is once, and a
// handle put in its place once more, so that input and output are the
// files the table gives, and the same file on both sides is refused.
TEST(Filter, HandlesFromTheModeTable) {
  // count 3; text mode; the handles of input, output and error
  auto table = [](unsigned char in, unsigned char out, unsigned char err) {
    return std::vector<unsigned char>{3, 0,   0, 0, 0x80, 0x80, 0x80, in, 0, 0,
                                      0, out, 0, 0, 0,    err,  0,    0,  0};
  };
  struct row {
    std::vector<unsigned char> block;
    int status;
    std::vector<int> describes; // how often each handle was asked
  };
  const row rows[] = {
      {{}, 0, {1, 1, 0}},
      {table(0, 1, 2), 0, {1, 1, 0}},
      {table(0, 0, 2), 1, {2, 1, 0}}, // output to the input file
      {table(1, 1, 2), 1, {1, 2, 0}}, // input from the output file
  };
  for (const row &r : rows) {
    fake::fake_system &s = given("ab\n");
    s.mode_block = r.block;
    s.handles[0].regular = s.handles[1].regular = true;
    s.handles[0].file = 1;
    s.handles[0].size = 3;
    s.handles[1].file = 2;
    s.handles[1].input = "cd\n";
    s.handles[1].size = 3;
    test::run_result got = run_program();
    EXPECT_EQ(got.status, r.status) << r.block.size();
    EXPECT_EQ(got.diagnostics,
              r.status != 0 ? "hwkref: input file is output file\n" : "");
    EXPECT_EQ(s.handles[0].output + s.handles[1].output,
              r.status != 0 ? "" : "ab\r\n");
    const std::vector<int> describes = {
        s.handles[0].describes, s.handles[1].describes, s.handles[2].describes};
    EXPECT_EQ(describes, r.describes) << r.block.size();
  }
}

// Modes handed down by the parent: binary mode on either side, and append,
// with reads whole and cut into single bytes, which cut a pair apart.
TEST(Filter, InheritedModes) {
  // count 3; modes; handles 0, 1, 2
  auto table = [](unsigned char in, unsigned char out, unsigned char err) {
    return std::vector<unsigned char>{3, 0, 0, 0, in, out, err, 0, 0, 0,
                                      0, 1, 0, 0, 0,  2,   0,   0, 0};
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
      {{1, 0, 0, 0, 0x00, 0, 0, 0, 0},
       "a\r\r\nb\x81\r\n\x1A&#65393;\r\n",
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
