// Text-mode standard output.
//
// Output is buffered, whatever the handle is, and written out when the
// buffer is full, before every read of standard input that may wait, and at
// exit. When no read can wait, a full buffer is written up to the last
// whole page of the output file and the rest held back, which suits the
// file system best. In text mode every LF goes out as CR LF; in binary mode
// bytes go out as they are.
// A write that fails ends the process with a message and status 1 at once:
// a filter that cannot deliver its output must not carry on as if it had.
#ifndef HWKREF_TEXTSTREAM_OUTPUT_H
#define HWKREF_TEXTSTREAM_OUTPUT_H

#include "platform/platform.h"
#include "textstream/modes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hwkref {

// The size of the input buffer: large enough that the system calls cost
// little next to the conversion itself. Reads of 128 KiB ran 3-9% faster
// than reads of 64 KiB on the benchmark corpora, and 256 KiB no faster.
inline constexpr std::size_t STREAM_BUFFER_SIZE = 128 * 1024;

// The size of the output buffer. Output is written out before every read
// that may wait, and a read of text grows in conversion (CR LF, and 8 bytes
// for every half-width katakana byte), so four times the input buffer lets
// most reads, even of text with many katakana, be followed by a single
// write; from a regular file, whole buffers go out in fewer writes.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 4 * STREAM_BUFFER_SIZE;

// The bounds of the page that output is held to: the file system's block
// size, made a power of two within them. The room left after writing out
// whole pages is at least the buffer less the largest page.
inline constexpr std::size_t LEAST_PAGE_SIZE = 512;
inline constexpr std::size_t MOST_PAGE_SIZE = 64 * 1024;
// A write of whole pages takes at least half the buffer.
static_assert(MOST_PAGE_SIZE <= OUTPUT_BUFFER_SIZE / 2);

// Returns the page that output to a file of `block_size` is held to.
std::size_t page_size_of(std::size_t block_size);

struct output_stream {
  handle_mode mode;
  std::size_t fill = 0;
  // When not 0, a full buffer is written only up to a multiple of this
  // many bytes from the start of the output file.
  std::size_t page_size = 0;
  std::uint64_t offset = 0; // where the buffer's first byte falls in the file
  bool mid_line = false; // the last byte written out ends no line
  unsigned char buffer[OUTPUT_BUFFER_SIZE];
};

// Writes all `size` bytes at `data` to `h`, retrying short writes,
// interrupted writes and a handle that is not ready. On failure it reports
// "hwkref: write error: <reason>" and ends the process with status 1.
void write_all(platform::handle h, const unsigned char *data,
               std::size_t size);

// Writes out what the buffer holds; with the append mark it first moves the
// handle to the end of its file, as another writer may have added to it.
void flush_output(output_stream &out);

// Writes out the buffer to make room in it: with a `page_size`, only up to
// the last page boundary of the file, moving the rest to the start, else
// all of it.
void make_room(output_stream &out);

// Returns room for at least `size` bytes (at most OUTPUT_BUFFER_SIZE less
// MOST_PAGE_SIZE) at the end of the buffer, making room first when it
// lacks it.
// The caller adds what it stores there to `fill`.
inline unsigned char *output_room(output_stream &out, std::size_t size) {
  if (OUTPUT_BUFFER_SIZE - out.fill < size)
    make_room(out);
  return out.buffer + out.fill;
}

// Returns the room left at the end of the buffer, making room first when
// less than `least` (at most OUTPUT_BUFFER_SIZE less MOST_PAGE_SIZE) is
// left.
inline std::size_t output_space(output_stream &out, std::size_t least) {
  if (OUTPUT_BUFFER_SIZE - out.fill < least)
    make_room(out);
  return OUTPUT_BUFFER_SIZE - out.fill;
}

// Appends bytes that hold no LF, or bytes of a binary-mode stream.
void write_bytes(output_stream &out, const unsigned char *data,
                 std::size_t size);

// Appends bytes under the stream's mode: in text mode each LF becomes CR LF.
void write_text(output_stream &out, const unsigned char *data,
                std::size_t size);

} // namespace hwkref

#endif
