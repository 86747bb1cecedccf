// Throughput of the conversion kernel, in input bytes per second, on three
// mixes of Shift-JIS text. Output goes to /dev/null through the real output
// stream, so LF expansion and buffer handling are counted too.
#include "filter/convert_line.h"
#include "filter/fetch_line.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using hwkref::output_stream;

// Returns a deterministic 64 KiB of text: `japanese` of the characters are
// double-byte kanji or kana, `katakana` half-width katakana, the rest ASCII,
// in runs of one to eight characters as in words, with a line end after
// every 40 to 120 bytes.
std::string make_mix(double japanese, double katakana) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> pick(0, 1);
  std::string text;
  std::size_t line = 0;
  while (text.size() < 65535 - 16) {
    double r = pick(random);
    for (unsigned run = 1 + random() % 8; run > 0; --run) {
      if (r < japanese) {
        text += static_cast<char>(0x88 + random() % 8); // kanji lead bytes
        text += static_cast<char>(0x40 + random() % 0xBC);
      } else if (r < japanese + katakana) {
        text += static_cast<char>(0xA1 + random() % 63);
      } else {
        text += static_cast<char>(' ' + random() % 95);
      }
    }
    if (text.size() - line > 40 + random() % 80) {
      text += '\n';
      line = text.size();
    }
  }
  return text;
}

using converter = std::size_t (*)(const unsigned char *, std::size_t,
                                  output_stream &);

// Converts the mix over and over into a text-mode stream on /dev/null.
void convert(benchmark::State &state, converter convert_piece, double japanese,
             double katakana) {
  const std::string text = make_mix(japanese, katakana);
  auto out = std::make_unique<output_stream>();
  int fd = open("/dev/null", O_WRONLY);
  out->mode = hwkref::handle_mode{fd, true, true, false};
  auto data = reinterpret_cast<const unsigned char *>(text.data());
  for (auto _ : state) {
    std::size_t held = convert_piece(data, text.size(), *out);
    benchmark::DoNotOptimize(held);
  }
  hwkref::flush_output(*out);
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// The converter the program uses; the portable path, which copies plain
// bytes a word at a time; and the byte-wise copy alone, for comparison.
const converter program = hwkref::convert_line;
const converter portable =
    hwkref::convert_line_with<hwkref::copy_plain_words,
                              hwkref::convert_no_blocks>;
const converter plain =
    hwkref::convert_line_with<hwkref::copy_plain_bytes,
                              hwkref::convert_no_blocks>;

BENCHMARK_CAPTURE(convert, mostly_ascii, program, 0.02, 0.0);
BENCHMARK_CAPTURE(convert, japanese_prose, program, 0.65, 0.20);
BENCHMARK_CAPTURE(convert, mostly_katakana, program, 0.0, 0.9);
BENCHMARK_CAPTURE(convert, mostly_ascii_portable_path, portable, 0.02, 0.0);
BENCHMARK_CAPTURE(convert, japanese_prose_portable_path, portable, 0.65, 0.20);
BENCHMARK_CAPTURE(convert, mostly_katakana_portable_path, portable, 0.0, 0.9);
BENCHMARK_CAPTURE(convert, mostly_ascii_plain_path, plain, 0.02, 0.0);
BENCHMARK_CAPTURE(convert, japanese_prose_plain_path, plain, 0.65, 0.20);
BENCHMARK_CAPTURE(convert, mostly_katakana_plain_path, plain, 0.0, 0.9);

} // namespace

BENCHMARK_MAIN();
