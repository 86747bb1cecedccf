// Converts a sample of a corpus through one path of the converter, a given
// number of times, into a text-mode stream whose writes are dropped: the
// program that count_instructions.py runs under qemu-user, where a run's
// executed instructions, less those of a run of 0 passes, are the
// conversion's own.
//
//   hwkref_convert_passes PATH PASSES CORPUS.sjis
//
// The sample is the kernel benchmark's (see convert_text.h).
#include "bench/convert_text.h"
#include "filter/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Returns 0, or 2 when the path is not in this build or does not run here,
// or the corpus cannot be read.
int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PATH PASSES CORPUS.sjis\n", argv[0]);
    return 2;
  }
  const hwkref::conversion_path *path = nullptr;
  for (const hwkref::conversion_path *p : hwkref::all_paths())
    if (std::strcmp(p->name, argv[1]) == 0 && p->supported())
      path = p;
  if (path == nullptr) {
    std::fprintf(stderr, "%s: no path %s runs here\n", argv[0], argv[1]);
    return 2;
  }
  const int passes = std::atoi(argv[2]);
  const std::string text = hwkref::bench::read_sample(argv[3]);
  if (text.empty()) {
    std::fprintf(stderr, "%s: cannot read %s, or it is empty\n", argv[0],
                 argv[3]);
    return 2;
  }
  auto out = std::make_unique<hwkref::output_stream>();
  out->mode = hwkref::handle_mode{1, true, false, false};
  for (int i = 0; i < passes; ++i)
    hwkref::bench::convert_text(path->convert, text, *out);
  hwkref::flush_output(*out);
  return 0;
}
