// Helpers shared by the unit tests.
#ifndef HWKREF_TESTS_SUPPORT_H
#define HWKREF_TESTS_SUPPORT_H

#include "tests/fake_platform.h"
#include "textstream/output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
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

// Returns, for a failure message, where `got` and `want` first differ, and
// their bytes in hex from a little before there.
inline std::string first_difference(const std::string &got,
                                    const std::string &want) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first -
      got.begin());
  const std::size_t from = at < 32 ? 0 : at - 32;
  return "first difference at " + std::to_string(at) + " of " +
         std::to_string(got.size()) + " bytes, want " +
         std::to_string(want.size()) + "\n got from " + std::to_string(from) +
         ": " + hex(got.substr(from, 96)) + "\nwant from " +
         std::to_string(from) + ": " + hex(want.substr(from, 96));
}

// Returns `n` copies of `text`.
inline std::string repeat(const std::string &text, std::size_t n) {
  std::string all;
  all.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i)
    all += text;
  return all;
}

// An object whose last part is the output buffer, followed by a band as
// large, so that a conversion that writes past the end of the buffer shows.
// It is too big for the stack.
template <class T> struct guarded {
  static constexpr unsigned char UNTOUCHED = 0x5A;
  T value;
  unsigned char after[OUTPUT_BUFFER_SIZE];

  guarded() { std::memset(after, UNTOUCHED, sizeof after); }

  // Returns whether anything was written into the band.
  bool overrun() const {
    return !std::all_of(std::begin(after), std::end(after),
                        [](unsigned char c) { return c == UNTOUCHED; });
  }
};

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
