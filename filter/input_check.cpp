#include "filter/input_check.h"

#include "filter/byte_classes.h"
#include "textstream/report.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

// The start of the input being watched. Zero-initialized static storage
// needs no guard and no C++ runtime, and costs nothing until it is used.
unsigned char start[JUDGED_SIZE];

// Draws the verdict on the start gathered, writing its note.
void settle(input_check &check) {
  const auto verdict = judge_start({start, check.start_size}, check.text);
  if (verdict)
    write_note(verdict->what, verdict->declared);
  check.foreign = verdict.has_value();
  check.settled = true;
}

// Returns whether `data[at]` is the trail byte of a double-byte character,
// `trail_next` saying whether `data[0]` is one. The bytes after the last
// byte before `at` that no character starts with pair up.
bool is_trail(const unsigned char *data, std::size_t at, bool trail_next) {
  std::size_t leads = 0;
  while (leads < at && is_lead_byte(data[at - 1 - leads]))
    ++leads;
  if (leads == at && trail_next)
    return leads % 2 == 0;
  return leads % 2 == 1;
}

// Returns whether `byte`, after a CR, shows that CR to end a line that
// text follows.
bool after_lone_carriage_return(unsigned char byte) {
  return byte != '\r' && byte != '\n';
}

// Notes on `in` a CR of `data` that ends a line alone, other than at the
// end of the input; carries the state across reads in `check`.
void find_lone_carriage_returns(input_stream &in, input_check &check,
                                const unsigned char *data, std::size_t size) {
  if (size == 0)
    return;
  if (check.carriage_return_last && after_lone_carriage_return(data[0]))
    in.carriage_return_in_line = true;
  const unsigned char *end = data + size;
  for (auto *cr =
           static_cast<const unsigned char *>(std::memchr(data, '\r', size));
       cr != nullptr && !in.carriage_return_in_line;
       cr = static_cast<const unsigned char *>(
           std::memchr(cr + 1, '\r', static_cast<std::size_t>(end - cr - 1)))) {
    const auto at = static_cast<std::size_t>(cr - data);
    if (at + 1 < size && after_lone_carriage_return(cr[1]) &&
        !is_trail(data, at, check.trail_next))
      in.carriage_return_in_line = true;
  }
  const bool last_trail = is_trail(data, size - 1, check.trail_next);
  check.carriage_return_last = data[size - 1] == '\r' && !last_trail;
  check.trail_next = is_lead_byte(data[size - 1]) && !last_trail;
}

// Shows `context`, an input_check, the `size` bytes of a read at `data`.
// Returns whether it wants the next read's too: always, but past the 0x1A
// that ends text input, where only the start wants bytes.
bool watch_read(void *context, input_stream &in, const unsigned char *data,
                std::size_t size) {
  input_check &check = *static_cast<input_check *>(context);
  const std::size_t taken = std::min(size, JUDGED_SIZE - check.start_size);
  std::memcpy(start + check.start_size, data, taken);
  check.start_size += taken;
  if (check.text && !check.past_end_mark) {
    std::size_t text = size;
    if (const void *mark = std::memchr(data, END_OF_FILE_MARK, size)) {
      text = static_cast<std::size_t>(static_cast<const unsigned char *>(mark) -
                                      data);
      check.past_end_mark = true;
    }
    find_lone_carriage_returns(in, check, data, text);
  }
  if (!check.settled && check.start_size == JUDGED_SIZE)
    settle(check);
  return !check.past_end_mark || check.start_size < JUDGED_SIZE;
}

} // namespace

void watch_input(input_stream &in, input_check &check) {
  check = input_check{};
  check.text = in.mode.text;
  in.watcher = watch_read;
  in.watcher_context = &check;
}

void settle_at_end(input_stream &in, input_check &check) {
  if (!check.settled)
    settle(check);
  in.watcher = nullptr;
}

} // namespace hwkref
