// Counts the verdicts the program draws on many inputs, each judged as the
// whole input in text mode: how often text is taken for what it is not,
// and how often text in another encoding is found. It runs the program's
// own judgement on each.
//
// Usage: hwkref_false_notes FILE...
// Each FILE holds inputs, each a 4-byte little-endian length and its
// bytes. Prints, for each file, its inputs and how many got each verdict.
#include "filter/verdict.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// The verdict's name, as the table heads it.
const char *name_of(std::optional<hwkref::platform::note> verdict) {
  using hwkref::platform::note;
  if (!verdict)
    return "none";
  switch (*verdict) {
  case note::utf8_marked:
  case note::utf16_marked:
    return "mark";
  case note::utf8:
    return "UTF-8";
  case note::utf16le:
    return "UTF-16LE";
  case note::utf16be:
    return "UTF-16BE";
  case note::euc_jp:
    return "EUC-JP";
  case note::mac_line_ends:
    return "CR";
  default:
    return "?";
  }
}

// Returns the verdict on `input` as the program draws it: on its start,
// which ends at the first 0x1A.
std::optional<hwkref::platform::note> judge(const std::string &input) {
  std::size_t size = std::min(input.find('\x1A'), input.size());
  size = std::min(size, hwkref::JUDGED_SIZE);
  return hwkref::judge_start(
      {reinterpret_cast<const unsigned char *>(input.data()), size}, true);
}

} // namespace

int main(int argc, char **argv) {
  const char *names[] = {"none",   "UTF-8", "UTF-16LE", "UTF-16BE",
                         "EUC-JP", "CR",    "mark"};
  std::printf("%-34s %9s", "inputs", "count");
  for (const char *name : names)
    std::printf(" %9s", name);
  std::printf("\n");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    std::map<std::string, std::size_t> counts;
    std::size_t inputs = 0;
    for (std::size_t at = 0; at + 4 <= data.size();) {
      std::uint32_t length = 0;
      for (int k = 3; k >= 0; --k)
        length = length << 8 | static_cast<unsigned char>(data[at + k]);
      ++counts[name_of(judge(data.substr(at + 4, length)))];
      ++inputs;
      at += 4 + length;
    }
    std::string label = argv[i];
    label = label.substr(label.find_last_of('/') + 1);
    std::printf("%-34s %9zu", label.c_str(), inputs);
    for (const char *name : names)
      std::printf(" %9zu", counts[name]);
    std::printf("\n");
  }
  return 0;
}
