#include "textstream/output.h"

#include "textstream/report.h"
#include "textstream/retry.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hwkref {

std::size_t page_size_of(std::size_t block_size) {
  return std::bit_floor(
      std::clamp(block_size, LEAST_PAGE_SIZE, MOST_PAGE_SIZE));
}

void write_all(platform::handle h, const unsigned char *data,
               std::size_t size) {
  while (size > 0) {
    platform::io_result result = retrying(
        h, true, [&] { return platform::write(h, data, size); });
    if (result.status == platform::outcome::failed)
      fail(N_("write"), result.error);
    data += result.count;
    size -= result.count;
  }
}

namespace {

// Writes the first `size` bytes of the buffer; with the append mark it first
// moves the handle to the end of its file, as another writer may have added
// to it.
void write_front(output_stream &out, std::size_t size) {
  if (out.mode.append) {
    if (int error = platform::seek_to_end(out.mode.handle))
      fail(N_("write"), error);
  }
  write_all(out.mode.handle, out.buffer, size);
  out.offset += size;
  out.mid_line = out.buffer[size - 1] != '\n';
}

} // namespace

void flush_output(output_stream &out) {
  if (out.fill == 0)
    return;
  write_front(out, out.fill);
  out.fill = 0;
}

void make_room(output_stream &out) {
  if (out.page_size == 0) {
    flush_output(out);
    return;
  }
  // The pages are the file's, not the buffer's: output may start anywhere
  // in a page, after what others wrote before.
  const std::size_t rest = (out.offset + out.fill) % out.page_size;
  if (out.fill <= rest)
    return;
  const std::size_t pages = out.fill - rest;
  write_front(out, pages);
  out.fill = rest;
  std::memmove(out.buffer, out.buffer + pages, rest);
}

void write_bytes(output_stream &out, const unsigned char *data,
                 std::size_t size) {
  while (size > 0) {
    if (out.fill == OUTPUT_BUFFER_SIZE)
      make_room(out);
    std::size_t part = std::min(size, OUTPUT_BUFFER_SIZE - out.fill);
    std::memcpy(out.buffer + out.fill, data, part);
    out.fill += part;
    data += part;
    size -= part;
  }
}

void write_text(output_stream &out, const unsigned char *data,
                std::size_t size) {
  if (!out.mode.text) {
    write_bytes(out, data, size);
    return;
  }
  const unsigned char *end = data + size;
  while (data < end) {
    auto lf = static_cast<const unsigned char *>(
        std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) {
      write_bytes(out, data, static_cast<std::size_t>(end - data));
      return;
    }
    write_bytes(out, data, static_cast<std::size_t>(lf - data));
    unsigned char *room = output_room(out, 2);
    room[0] = '\r';
    room[1] = '\n';
    out.fill += 2;
    data = lf + 1;
  }
}

} // namespace hwkref
