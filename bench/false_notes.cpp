// Counts the notes that text would get were each of its lines, and each run
// of three lines, the whole input: how often Shift-JIS text is taken for
// UTF-8 or UTF-16, and how often UTF-8 text is found. It runs the
// program's own judgement on each, as on a first read.
//
// Usage: hwkref_false_notes FILE...
// Prints, for each file, its lines and runs of three, and how many of each
// look like UTF-8 and like UTF-16.
#include "filter/input_check.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns the lines of the file `path`, each with its LF.
std::vector<std::string> lines_of(const char *path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

struct counts {
  std::size_t inputs = 0;
  std::size_t utf8 = 0;
  std::size_t utf16 = 0;
};

// Counts `text` as one input.
void judge(const std::string &text, counts &c) {
  const std::span<const unsigned char> bytes(
      reinterpret_cast<const unsigned char *>(text.data()), text.size());
  ++c.inputs;
  if (hwkref::utf16_without_mark(bytes))
    ++c.utf16;
  else if (hwkref::looks_like_utf8(bytes))
    ++c.utf8;
}

} // namespace

int main(int argc, char **argv) {
  std::printf("%-28s %10s %8s %8s %10s %8s %8s\n", "file", "lines", "UTF-8",
              "UTF-16", "3 lines", "UTF-8", "UTF-16");
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::string> lines = lines_of(argv[i]);
    counts one, three;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      judge(lines[k], one);
      if (k + 3 <= lines.size())
        judge(lines[k] + lines[k + 1] + lines[k + 2], three);
    }
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    std::printf("%-28s %10zu %8zu %8zu %10zu %8zu %8zu\n", name.c_str(),
                one.inputs, one.utf8, one.utf16, three.inputs, three.utf8,
                three.utf16);
  }
  return 0;
}
