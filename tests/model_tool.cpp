// The model of the filter's rules as a program: standard input to standard
// output, both as raw bytes, and on standard error the notes that the
// input gets when it is read from a file in text mode. The end-to-end tests
// hold the real program to it on inputs too large to write out by hand.
#include "tests/model.h"
#include "tests/notes_model.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// Copies standard input through the model to standard output, and writes
// its notes on standard error. Returns 0, or 1 when either cannot be read
// or written whole.
int main() {
#ifdef _WIN32
  // Bytes as they are: no CR LF made LF, no end at a 0x1A.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string input;
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
    input.append(chunk, got);
  if (std::ferror(stdin))
    return 1;
  const std::string output = hwkref::test::model_filter(input);
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size())
    return 1;
  // Input in another encoding gets its note alone.
  const std::vector<std::string> reads = {input};
  std::string notes = hwkref::test::model_start_note(reads, true, input);
  if (notes.empty())
    notes = hwkref::test::model_end_notes(reads, input);
  std::fputs(notes.c_str(), stderr);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
