// Throughput of the conversion kernel, in input bytes per second, on the
// benchmark corpora, through each path this processor runs.
//
//   hwkref_kernel_bench [--benchmark_...] CORPUS.sjis...
//
// The text of each corpus is its first SAMPLE_BYTES, cut at a line end, held
// in memory. It is converted as the program converts its input: in pieces of
// at most LINE_BUFFER_SIZE - 1 bytes, a lead byte at the end of one piece
// joined with the first byte of the next. Output goes through the real
// output stream, so LF expansion and buffer handling are counted too, to a
// system layer that drops it without a system call; reading, the text-mode
// input layer and the system's own cost of writing are not counted.
#include "bench/convert_text.h"
#include "filter/convert_line.h"
#include "filter/paths.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using hwkref::converter;
using hwkref::output_stream;
using hwkref::bench::convert_text;
using hwkref::bench::read_sample;
using hwkref::bench::SAMPLE_BYTES;

struct corpus {
  std::string name; // the file name without its folder and .sjis
  std::string text;
};

// Returns the name a corpus goes by: the file name less its folder and
// extension.
std::string corpus_name(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Returns SAMPLE_BYTES or a little less of a list of short katakana lines,
// a name of one to six half-width katakana a line, which no corpus is
// made of: each LF stands against a run of katakana.
std::string katakana_lines() {
  std::string text;
  std::uint32_t state = 20240611;
  while (text.size() + 7 <= SAMPLE_BYTES) {
    state = state * 1103515245u + 12345u; // the C standard's example
    const unsigned length = 1 + (state >> 16) % 6;
    for (unsigned i = 0; i < length; ++i)
      text += static_cast<char>(0xB1 + (state >> (2 + 3 * i)) % 45);
    text += '\n';
  }
  return text;
}

// Converts the corpus's text over and over into a text-mode stream whose
// writes are dropped.
void convert(benchmark::State &state, converter convert_piece,
             const corpus *text) {
  auto out = std::make_unique<output_stream>();
  out->mode = hwkref::handle_mode{1, true, false, false};
  for (auto _ : state) {
    convert_text(convert_piece, text->text, *out);
    benchmark::ClobberMemory();
  }
  hwkref::flush_output(*out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text->text.size()));
}

} // namespace

// Every path this processor runs, on every corpus named and a list of short
// katakana lines, as convert/corpus/path; and the byte-wise copy alone, the floor the other paths are
// measured against. Returns 0, or 2 when no corpus is named or one cannot
// be read.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s [--benchmark_...] CORPUS.sjis...\n"
                 "  (bench/run.sh makes the corpora; see make_corpora.py)\n",
                 argv[0]);
    return 2;
  }
  // Each corpus stays put for the benchmarks, which hold pointers to it.
  std::vector<std::unique_ptr<corpus>> corpora;
  for (int i = 1; i < argc; ++i) {
    auto c = std::make_unique<corpus>(
        corpus{corpus_name(argv[i]), read_sample(argv[i])});
    if (c->text.empty()) {
      std::fprintf(stderr, "%s: cannot read %s, or it is empty\n", argv[0],
                   argv[i]);
      return 2;
    }
    corpora.push_back(std::move(c));
  }
  corpora.push_back(
      std::make_unique<corpus>(corpus{"katakana-lines", katakana_lines()}));

  const converter bytes = hwkref::convert_line_with<hwkref::copy_plain_bytes,
                                                    hwkref::convert_no_blocks>;
  std::fprintf(stderr, "paths: the program takes %s; this processor runs",
               hwkref::chosen_path().name);
  for (const hwkref::conversion_path *path : hwkref::all_paths())
    if (path->supported())
      std::fprintf(stderr, " %s", path->name);
  std::fprintf(stderr, "\n");
  for (const auto &c : corpora) {
    for (const hwkref::conversion_path *path : hwkref::all_paths())
      if (path->supported())
        benchmark::RegisterBenchmark(
            ("convert/" + c->name + "/" + path->name).c_str(), convert,
            path->convert, c.get());
    benchmark::RegisterBenchmark(("convert/" + c->name + "/bytes").c_str(),
                                 convert, bytes, c.get());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
