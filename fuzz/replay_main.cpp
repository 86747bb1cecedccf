// Runs saved inputs through the fuzz target without libFuzzer, so that any
// compiler builds it and the tests replay the seed corpus and any input a
// fuzzing run found. Each argument is a file, or a directory whose files
// are all replayed, in name order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size);

namespace {

// Runs the file at `path` through the fuzz target, which aborts on a
// difference. Returns whether the file could be read and the target took
// it as an input.
bool replay(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file),
                                 std::istreambuf_iterator<char>()};
  return LLVMFuzzerTestOneInput(data.data(), data.size()) == 0;
}

} // namespace

// Replays every input named on the command line. Returns 0, or 2 when an
// input cannot be read, the target refuses one, or there is none: a replay
// of nothing proves nothing.
int main(int argc, char **argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      inputs.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> found;
    for (const auto &entry : std::filesystem::directory_iterator(path))
      if (entry.is_regular_file())
        found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  for (const auto &path : inputs) {
    if (!replay(path)) {
      std::fprintf(stderr, "cannot replay %s\n", path.string().c_str());
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s FILE-OR-DIRECTORY...: no inputs found\n",
                 argc > 0 ? argv[0] : "replay");
    return 2;
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
