// Throughput of the conversion kernel, in input bytes per second, on three
// mixes of Shift-JIS text, through each path this processor runs. Output goes
// to /dev/null through the real output stream, so LF expansion and buffer
// handling are counted too.
#include "filter/convert_line.h"
#include "filter/fetch_line.h"
#include "filter/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

using hwkref::converter;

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

// The mixes, by the share of double-byte and half-width katakana characters.
struct mix {
  const char *name;
  double japanese;
  double katakana;
};
const mix mixes[] = {
    {"mostly_ascii", 0.02, 0.0},
    {"japanese_prose", 0.65, 0.20},
    {"mostly_katakana", 0.0, 0.9},
};

} // namespace

// Every path this processor runs, on every mix, named mix/path; and the
// byte-wise copy alone, the floor the other paths are measured against.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  const converter bytes = hwkref::convert_line_with<hwkref::copy_plain_bytes,
                                                    hwkref::convert_no_blocks>;
  std::fprintf(stderr, "paths: the program takes %s; this processor runs",
               hwkref::chosen_path().name);
  for (const hwkref::conversion_path *path : hwkref::all_paths())
    if (path->supported())
      std::fprintf(stderr, " %s", path->name);
  std::fprintf(stderr, "\n");
  for (const mix &m : mixes) {
    for (const hwkref::conversion_path *path : hwkref::all_paths())
      if (path->supported())
        benchmark::RegisterBenchmark(
            (std::string("convert/") + m.name + "/" + path->name).c_str(),
            convert, path->convert, m.japanese, m.katakana);
    benchmark::RegisterBenchmark(
        (std::string("convert/") + m.name + "/bytes").c_str(), convert, bytes,
        m.japanese, m.katakana);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
