// The filter's rules, one byte at a time, as plainly as they can be put:
// the yardstick the tests and the fuzzer hold the real code to.
#ifndef HWKREF_TESTS_MODEL_H
#define HWKREF_TESTS_MODEL_H

#include <string>

namespace hwkref::test {

// Returns what the filter writes for `input`, on text-mode streams unless
// `text_input` or `text_output` says binary mode.
inline std::string model_filter(const std::string &input,
                                bool text_input = true,
                                bool text_output = true) {
  // Input: in text mode end at the first 0x1A and drop every CR; in binary
  // mode take every byte. (The strings are reserved up front because the
  // fuzzer runs the model on every input.)
  std::string text;
  text.reserve(input.size());
  for (char c : input) {
    if (text_input && c == '\x1A')
      break;
    if (!text_input || c != '\r')
      text += c;
  }
  // Conversion, then on text-mode output LF as CR LF.
  std::string converted;
  converted.reserve(text.size() * 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xA1 && b <= 0xDF) {
      converted += "&#" + std::to_string(b - 0xA1 + 0xFF61) + ";";
    } else {
      converted += text[i];
      if (b > 0x80 && i + 1 < text.size())
        converted += text[++i];
    }
  }
  std::string output;
  output.reserve(converted.size() * 2);
  for (char c : converted) {
    if (text_output && c == '\n')
      output += '\r';
    output += c;
  }
  return output;
}

} // namespace hwkref::test

#endif
