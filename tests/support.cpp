/*
 * Runs the filter over the fake platform for tests: given resets it and loads standard input, and
 * run_program collects output, diagnostics and exit status, checking for writes past the output
 * buffer.
 */
#include "tests/support.h"

#include "filter/run.h"
#include "tests/fake_platform.h"
#include "textstream/standard_streams.h"

#include <memory>
#include <stdexcept>

namespace hwkref::test {

fake::fake_system &given(const std::string &input) {
  // Reset first, so no state from an earlier case leaks into this one.
  fake::reset();
  fake::system().handles[0].input = input;
  return fake::system();
}

run_result run_program() {
  // The output buffer comes last in the streams.
  auto streams = std::make_unique<guarded<standard_streams>>();
  run_result result = run_program(streams->value);
  if (streams->overrun())
    throw std::logic_error("written past the end of the output buffer");
  return result;
}

run_result run_program(standard_streams &streams) {
  int status;
  try {
    open_standard_streams(streams);
    status = run(streams, false);
  } catch (const fake::process_exit &exit) {
    // A fake exit throws, so its status replaces run's return value.
    status = exit.status;
  }
  fake::fake_system &s = fake::system();
  return {s.handles[1].output, s.handles[2].output, status};
}

} // namespace hwkref::test
