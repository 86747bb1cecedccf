#include "filter/fetch_line.h"

#include "filter/convert_line.h"
#include "filter/input_check.h"

#include <algorithm>

namespace hwkref {

std::span<const unsigned char> fetch_line(input_stream &in, std::size_t limit) {
  if (in.begin == in.end && !refill_input(in))
    return {};
  std::size_t size = std::min(in.end - in.begin, limit - 1);
  std::span<const unsigned char> piece(in.buffer + in.begin, size);
  in.begin += size;
  return piece;
}

namespace {

// What the filter carries from one piece to the next.
struct carried {
  bool inside_line = false;
  int held_lead = -1; // a lead byte whose trail byte is in the next piece
};

// Converts the non-empty `piece` to `out`, after the lead byte held from
// the piece before it.
void convert_piece(std::span<const unsigned char> piece, carried &state,
                   output_stream &out) {
  state.inside_line = piece.back() != '\n';
  std::size_t start = 0;
  if (state.held_lead >= 0) {
    const unsigned char pair[2] = {static_cast<unsigned char>(state.held_lead),
                                   piece[0]};
    write_text(out, pair, 2);
    state.held_lead = -1;
    start = 1;
  }
  if (convert_line(piece.data() + start, piece.size() - start, out) != 0)
    state.held_lead = piece.back();
}

} // namespace

bool filter(input_stream &in, output_stream &out) {
  carried state;
  input_check check;
  watch_input(in, check);
  for (;;) {
    std::span<const unsigned char> piece = fetch_line(in, LINE_BUFFER_SIZE);
    if (piece.empty()) {
      // The input ended here, so a held lead byte has no trail byte.
      if (state.held_lead >= 0) {
        auto lead = static_cast<unsigned char>(state.held_lead);
        write_bytes(out, &lead, 1);
        state.held_lead = -1;
      }
      if (!state.inside_line) {
        settle_at_end(in, check);
        // Input in another encoding or format is to be converted first,
        // after which what text mode dropped from it now would not be
        // dropped.
        if (check.foreign)
          in.carriage_return_in_line = in.text_after_end_mark = false;
        return !check.foreign;
      }
      state.inside_line = false;
      continue;
    }
    convert_piece(piece, state, out);
  }
}

} // namespace hwkref
