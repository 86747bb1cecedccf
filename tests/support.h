// Helpers shared by the unit tests.
#ifndef HWKREF_TESTS_SUPPORT_H
#define HWKREF_TESTS_SUPPORT_H

#include "tests/fake_platform.h"

#include <cstdio>
#include <string>

namespace hwkref {
struct standard_streams;
}

namespace hwkref::test {

// Returns `bytes` as space-separated hexadecimal, for failure messages.
inline std::string hex(const std::string &bytes) {
  std::string text;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    text += pair;
  }
  if (!text.empty())
    text.pop_back();
  return text;
}

// Returns the string made of the given bytes, NUL bytes included.
template <std::size_t N> std::string bytes(const unsigned char (&data)[N]) {
  return std::string(reinterpret_cast<const char *>(data), N);
}

// Resets the fake system with `input` on standard input. Returns it, for
// the case to set up further.
fake::fake_system &given(const std::string &input);

// The result of running the whole filter over the fake system.
struct run_result {
  std::string output;
  std::string diagnostics;
  int status;
};

// Runs start-up, the filter and the exit sequence over the fake system as
// it has been set up, the way the program's main function does.
run_result run_program();

// Runs the program as above in `streams`, which start-up sets up afresh,
// so that a caller running many cases can keep one.
run_result run_program(standard_streams &streams);

} // namespace hwkref::test

#endif
