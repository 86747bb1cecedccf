// What the benchmarks share: a sample of a corpus, and converting it as the
// program converts its input.
#ifndef HWKREF_BENCH_CONVERT_TEXT_H
#define HWKREF_BENCH_CONVERT_TEXT_H

#include "filter/fetch_line.h"
#include "filter/paths.h"
#include "textstream/output.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

namespace hwkref::bench {

// Enough text that every corpus's mix shows, yet little enough to stay in
// the processor's caches, as a piece of input just read does.
inline constexpr std::size_t SAMPLE_BYTES = 1 << 20;

// Returns the first SAMPLE_BYTES of the file at `path`, cut after its last
// LF (the whole of it when it has none), or nothing when it cannot be read.
inline std::string read_sample(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::string text(SAMPLE_BYTES, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  std::size_t line_end = text.rfind('\n');
  if (line_end != std::string::npos)
    text.resize(line_end + 1);
  return text;
}

// Writes all of `text` to `out` as the program's main loop does, piece by
// piece through `convert_piece`: in pieces of at most LINE_BUFFER_SIZE - 1
// bytes, a lead byte at the end of one piece joined with the first byte of
// the next.
inline void convert_text(converter convert_piece, const std::string &text,
                         output_stream &out) {
  auto data = reinterpret_cast<const unsigned char *>(text.data());
  const std::size_t size = text.size();
  int held_lead = -1; // a lead byte whose trail byte is in the next piece
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min(size - at, LINE_BUFFER_SIZE - 1);
    std::size_t start = 0;
    if (held_lead >= 0) {
      const unsigned char pair[2] = {static_cast<unsigned char>(held_lead),
                                     data[at]};
      write_text(out, pair, 2);
      held_lead = -1;
      start = 1;
    }
    if (convert_piece(data + at + start, piece - start, out) != 0)
      held_lead = data[at + piece - 1];
    at += piece;
  }
  if (held_lead >= 0) {
    const auto lead = static_cast<unsigned char>(held_lead);
    write_bytes(out, &lead, 1);
  }
}

} // namespace hwkref::bench

#endif
