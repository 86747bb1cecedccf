#include "textstream/input.h"

#include "textstream/report.h"
#include "textstream/retry.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

// Reads at most `size` bytes into `data`; records a failure on the stream.
// Returns the count read, 0 at the end of the input or on failure.
std::size_t read_some(input_stream &in, unsigned char *data, std::size_t size) {
  platform::handle h = in.mode.handle;
  platform::io_result result =
      retrying(h, false, [&] { return platform::read(h, data, size); });
  if (result.status == platform::outcome::failed) {
    in.failed = true;
    in.error = result.error;
    return 0;
  }
  return result.count;
}

// Shows the watcher the `size` bytes at `data`, as they came.
void show(input_stream &in, const unsigned char *data, std::size_t size) {
  if (in.watcher != nullptr && !in.watcher(in.watcher_context, in, data, size))
    in.watcher = nullptr;
}

// Returns whether `byte` may follow the 0x1A that ends a DOS text file.
bool ends_a_file(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == END_OF_FILE_MARK;
}

// Drops the first 0x1A of `data` and all after it, marking the input over,
// and noting text after it. Returns the count left.
std::size_t cut_at_end_mark(input_stream &in, unsigned char *data,
                            std::size_t size) {
  auto mark =
      static_cast<unsigned char *>(std::memchr(data, END_OF_FILE_MARK, size));
  if (mark == nullptr)
    return size;
  in.end_seen = true;
  in.text_after_end_mark |= !std::all_of(mark + 1, data + size, ends_a_file);
  return static_cast<std::size_t>(mark - data);
}

// Looks on past the 0x1A that ended the input, through the rest of a
// regular input file as large as it was at the start: for text after it,
// and for the watcher, which may want the bytes after it too. Those reads
// cannot wait, and what they find is not input: a failure among them only
// ends the look.
void look_past_end_mark(input_stream &in) {
  unsigned char rest[4096];
  while ((!in.text_after_end_mark || in.watcher != nullptr) &&
         in.file_left > 0) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(sizeof rest, in.file_left));
    platform::handle h = in.mode.handle;
    platform::io_result result =
        retrying(h, false, [&] { return platform::read(h, rest, wanted); });
    if (result.status != platform::outcome::done || result.count == 0)
      return;
    in.file_left -= result.count;
    in.text_after_end_mark |=
        !std::all_of(rest, rest + result.count, ends_a_file);
    show(in, rest, result.count);
  }
}

// Removes every CR from `data`. Returns the count left.
std::size_t remove_carriage_returns(unsigned char *data, std::size_t size) {
  unsigned char *end = data + size;
  auto cr = static_cast<unsigned char *>(std::memchr(data, '\r', size));
  if (cr == nullptr)
    return size;
  unsigned char *to = cr;
  const unsigned char *from = cr + 1;
  while (from < end) {
    auto next = static_cast<const unsigned char *>(
        std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
    const unsigned char *stop = next != nullptr ? next : end;
    std::size_t run = static_cast<std::size_t>(stop - from);
    std::memmove(to, from, run);
    to += run;
    from = stop + 1;
  }
  return static_cast<std::size_t>(to - data);
}

} // namespace

bool tell_what_text_mode_dropped(const input_stream &in) {
  if (in.carriage_return_in_line)
    write_note(platform::note::carriage_return);
  if (in.text_after_end_mark)
    write_note(platform::note::end_mark);
  return in.carriage_return_in_line || in.text_after_end_mark;
}

bool refill_input(input_stream &in) {
  in.begin = in.end = 0;
  for (;;) {
    if (in.end_seen || in.failed)
      return false;
    // The read for the byte after a CR found the end of input. That end
    // counts once, as if it had come on a read of its own; reading goes on
    // at the next call.
    if (in.end_pending) {
      in.end_pending = false;
      return false;
    }
    if (in.tie != nullptr && (in.unread_at_start == 0 || in.last_read_short))
      flush_output(*in.tie);
    std::size_t got = read_some(in, in.buffer, STREAM_BUFFER_SIZE);
    in.last_read_short = got < STREAM_BUFFER_SIZE;
    in.unread_at_start -= std::min<std::uint64_t>(in.unread_at_start, got);
    in.file_left -= std::min<std::uint64_t>(in.file_left, got);
    if (got == 0)
      return false;
    show(in, in.buffer, got);
    if (!in.mode.text) {
      in.end = got;
      return true;
    }
    std::size_t size = cut_at_end_mark(in, in.buffer, got);
    // On a device, a CR at the end of the read may be the first half of a
    // CR LF whose LF is still to come: take one more byte in its place, so
    // that a read made of CRs alone does not look like an empty line. From
    // anything else the CR is dropped all the same, and the next read
    // brings the byte after it: reading it now would hold back the output
    // until it came.
    if (in.mode.device && !in.end_seen && size > 0 &&
        in.buffer[size - 1] == '\r') {
      if (read_some(in, in.buffer + size - 1, 1) == 1) {
        show(in, in.buffer + size - 1, 1);
        size = cut_at_end_mark(in, in.buffer, size);
      } else {
        in.end_pending = !in.failed;
      }
    }
    if (in.end_seen)
      look_past_end_mark(in);
    size = remove_carriage_returns(in.buffer, size);
    if (size > 0) {
      in.end = size;
      return true;
    }
    // Nothing left but CRs. A device that gave less than was asked has
    // ended its line of input; anything else may hold more.
    if (in.mode.device && got < STREAM_BUFFER_SIZE)
      return false;
  }
}

} // namespace hwkref
