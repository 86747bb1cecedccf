// The cost of the judgement: judge_start on JUDGED_SIZE bytes of Shift-JIS
// text, of UTF-8 text, of ASCII, and of binary data, each in memory.
//
//   hwkref_judge_bench [--benchmark_...]
#include "judge/verdict.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Returns JUDGED_SIZE bytes of `line` over and over.
std::string repeated(const std::string &line) {
  std::string text;
  while (text.size() < hwkref::JUDGED_SIZE)
    text += line;
  text.resize(hwkref::JUDGED_SIZE);
  return text;
}

// Returns JUDGED_SIZE bytes of data from the C standard's example
// generator.
std::string binary() {
  std::string data;
  std::uint32_t state = 20240611;
  while (data.size() < hwkref::JUDGED_SIZE) {
    state = state * 1103515245u + 12345u;
    data += static_cast<char>(state >> 16);
  }
  return data;
}

// ﾘｽﾄの作成、ﾒｰﾙの取得 and a line of ASCII, in Shift-JIS and in UTF-8.
const std::string SHIFT_JIS_LINES =
    "\xD8\xBD\xC4\x82\xCC\x8D\xEC\x90\xAC\x81\x41\xD2\xB0\xD9\x82\xCC\x8E\xE6"
    "\x93\xBE\n<p>menu item</p>\n";
const std::string UTF8_LINES =
    "\xEF\xBE\x98\xEF\xBD\xBD\xEF\xBE\x84\xE3\x81\xAE\xE4\xBD\x9C\xE6\x88\x90"
    "\xE3\x80\x81\xEF\xBE\x92\xEF\xBD\xB0\xEF\xBE\x99\xE3\x81\xAE\xE5\x8F\x96"
    "\xE5\xBE\x97\n<p>menu item</p>\n";

void judge(benchmark::State &state, const std::string &input) {
  const hwkref::bytes bytes{
      reinterpret_cast<const unsigned char *>(input.data()), input.size()};
  for (auto _ : state)
    benchmark::DoNotOptimize(hwkref::judge_start(bytes, true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
}

} // namespace

BENCHMARK_CAPTURE(judge, shift_jis, repeated(SHIFT_JIS_LINES))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(judge, utf8, repeated(UTF8_LINES))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(judge, ascii, repeated("<p>menu item</p>\n"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(judge, binary, binary())->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
