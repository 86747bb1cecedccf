#include "filter/fetch_line.h"

#include "filter/convert_line.h"

#include <algorithm>

namespace hwkref {

std::span<const unsigned char> fetch_line(input_stream &in,
                                          std::size_t limit) {
  if (in.begin == in.end && !refill_input(in))
    return {};
  std::size_t size = std::min(in.end - in.begin, limit - 1);
  std::span<const unsigned char> piece(in.buffer + in.begin, size);
  in.begin += size;
  return piece;
}

void filter(input_stream &in, output_stream &out) {
  bool inside_line = false;
  int held_lead = -1; // a lead byte whose trail byte is in the next piece
  for (;;) {
    std::span<const unsigned char> piece = fetch_line(in, LINE_BUFFER_SIZE);
    if (piece.empty()) {
      // The input ended here, so a held lead byte has no trail byte.
      if (held_lead >= 0) {
        auto lead = static_cast<unsigned char>(held_lead);
        write_bytes(out, &lead, 1);
        held_lead = -1;
      }
      if (!inside_line)
        return;
      inside_line = false;
      continue;
    }
    inside_line = piece.back() != '\n';
    std::size_t start = 0;
    if (held_lead >= 0) {
      const unsigned char pair[2] = {static_cast<unsigned char>(held_lead),
                                     piece[0]};
      write_text(out, pair, 2);
      held_lead = -1;
      start = 1;
    }
    if (convert_line(piece.data() + start, piece.size() - start, out) != 0)
      held_lead = piece.back();
  }
}

} // namespace hwkref
