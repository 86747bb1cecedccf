#include "tests/support.h"

#include "filter/fetch_line.h"
#include "tests/fake_platform.h"
#include "textstream/standard_streams.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace hwkref::test {

fake::fake_system &given(const std::string &input) {
  fake::reset();
  fake::system().handles[0].input = input;
  return fake::system();
}

run_result run_program() {
  // The streams' buffers are too big for the stack. The output buffer comes
  // last, so the bytes after the streams show whether the conversion wrote
  // past its end.
  struct guarded_streams {
    standard_streams streams;
    unsigned char after[OUTPUT_BUFFER_SIZE];
  };
  constexpr unsigned char untouched = 0x5A;
  auto guarded = std::make_unique<guarded_streams>();
  std::memset(guarded->after, untouched, sizeof guarded->after);
  run_result result = run_program(guarded->streams);
  if (!std::all_of(std::begin(guarded->after), std::end(guarded->after),
                   [](unsigned char c) { return c == untouched; }))
    throw std::logic_error("written past the end of the output buffer");
  return result;
}

run_result run_program(standard_streams &streams) {
  int status;
  try {
    open_standard_streams(streams);
    filter(streams.input, streams.output);
    status = close_standard_streams(streams);
  } catch (const fake::process_exit &exit) {
    status = exit.status;
  }
  fake::fake_system &s = fake::system();
  return {s.handles[1].output, s.handles[2].output, status};
}

} // namespace hwkref::test
