// Counts the verdicts the program draws on many inputs, each judged as the
// whole input in text mode: how often text is taken for what it is not,
// and how often text in another encoding is found. It runs the program's
// own judgement on each.
//
// Usage: hwkref_false_notes FILE...
//        hwkref_false_notes --each FILE
// Each FILE holds inputs, each a 4-byte little-endian length and its
// bytes. Prints, for each file, its inputs and how many got each verdict;
// with --each, one line for each input of FILE: the verdict, the foreign
// reading that scored best (or none, where no reading competes, as on
// data), and the margin by which it beat the Shift-JIS reading, in the
// units of the judgement's MARGIN (eighths of a bit a byte of evidence).
#include "judge/verdict.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The verdict's name, as the table heads it.
const char *name_of(std::optional<hwkref::verdict> verdict) {
  using hwkref::platform::note;
  if (!verdict)
    return "none";
  switch (verdict->what) {
  case note::utf8_marked:
  case note::utf16_marked:
    return "mark";
  case note::utf8:
    return verdict->declared ? "declared-UTF-8" : "UTF-8";
  case note::utf16le:
    return verdict->declared ? "declared-UTF-16LE" : "UTF-16LE";
  case note::utf16be:
    return verdict->declared ? "declared-UTF-16BE" : "UTF-16BE";
  case note::euc_jp:
    return verdict->declared ? "declared-EUC-JP" : "EUC-JP";
  case note::mac_line_ends:
    return "CR";
  default:
    return "?";
  }
}

// The name of a reading's encoding.
const char *name_of(std::optional<hwkref::encoding> e) {
  using hwkref::encoding;
  if (!e)
    return "none";
  switch (*e) {
  case encoding::utf8:
    return "UTF-8";
  case encoding::euc_jp:
    return "EUC-JP";
  case encoding::utf16le:
    return "UTF-16LE";
  case encoding::utf16be:
    return "UTF-16BE";
  case encoding::shift_jis:
    break;
  }
  return "Shift-JIS";
}

// Returns how the program weighs `input` as the whole input in text mode:
// on its first JUDGED_SIZE bytes, 0x1A bytes and all, as from a file.
hwkref::weighing weigh(const std::string &input) {
  return hwkref::weigh_start(
      {reinterpret_cast<const unsigned char *>(input.data()),
       std::min(input.size(), hwkref::JUDGED_SIZE)},
      true);
}

// Returns the inputs in `path`, or nothing if it cannot be read.
std::vector<std::string> inputs_in(const char *path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> inputs;
  for (std::size_t at = 0; at + 4 <= data.size();) {
    std::uint32_t length = 0;
    for (int k = 3; k >= 0; --k)
      length = length << 8 | static_cast<unsigned char>(data[at + k]);
    inputs.push_back(data.substr(at + 4, length));
    at += 4 + length;
  }
  return inputs;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--each") {
    for (const std::string &input : inputs_in(argv[2])) {
      const hwkref::weighing w = weigh(input);
      std::printf("%s %s %.3f\n", name_of(w.judged), name_of(w.candidate),
                  w.margin);
    }
    return 0;
  }
  const char *names[] = {"none",   "UTF-8", "UTF-16LE", "UTF-16BE",
                         "EUC-JP", "CR",    "mark",     "declared"};
  std::printf("%-34s %9s", "inputs", "count");
  for (const char *name : names)
    std::printf(" %9s", name);
  std::printf("\n");
  for (int i = 1; i < argc; ++i) {
    std::map<std::string, std::size_t> counts;
    const std::vector<std::string> inputs = inputs_in(argv[i]);
    for (const std::string &input : inputs) {
      const auto verdict = weigh(input).judged;
      ++counts[verdict && verdict->declared ? "declared" : name_of(verdict)];
    }
    std::string label = argv[i];
    label = label.substr(label.find_last_of('/') + 1);
    std::printf("%-34s %9zu", label.c_str(), inputs.size());
    for (const char *name : names)
      std::printf(" %9zu", counts[name]);
    std::printf("\n");
  }
  return 0;
}
