#include "filter/input_check.h"

#include "textstream/report.h"

#include <algorithm>
#include <cstring>

namespace hwkref {
namespace {

// A byte order mark, and what input that starts with it looks like.
struct byte_order_mark {
  unsigned char bytes[3];
  std::size_t size;
  const char *fact;
  platform::conversion advice;
};

const byte_order_mark MARKS[] = {
    {{0xEF, 0xBB, 0xBF},
     3,
     N_("the input looks like UTF-8 (it starts with a byte order mark)"),
     platform::conversion::utf8_marked},
    {{0xFF, 0xFE},
     2,
     N_("the input looks like UTF-16 (it starts with a byte order mark)"),
     platform::conversion::utf16_marked},
    {{0xFE, 0xFF},
     2,
     N_("the input looks like UTF-16 (it starts with a byte order mark)"),
     platform::conversion::utf16_marked},
};

// Settles `check` as input that looks like another encoding, writing the
// note.
void settle_foreign(input_check &check, const char *fact,
                    platform::conversion advice) {
  write_note(fact, advice);
  check.foreign = true;
  check.settled = true;
}

// Shows `context`, an input_check, the `size` bytes of a read at `data`.
// Returns whether it wants the next read's too: while the bytes so far are
// the start of a byte order mark and no more.
bool watch_read(void *context, const unsigned char *data, std::size_t size) {
  input_check &check = *static_cast<input_check *>(context);
  const std::size_t taken =
      std::min(size, sizeof check.start - check.start_size);
  std::memcpy(check.start + check.start_size, data, taken);
  check.start_size += taken;
  bool partial = false;
  for (const byte_order_mark &mark : MARKS) {
    const std::size_t compared = std::min(check.start_size, mark.size);
    if (!std::equal(check.start, check.start + compared, mark.bytes))
      continue;
    if (check.start_size >= mark.size) {
      settle_foreign(check, mark.fact, mark.advice);
      return false;
    }
    partial = true;
  }
  if (partial)
    return true;
  // No mark: the read in hand shows what the text is.
  const std::span<const unsigned char> read(data, size);
  if (auto utf16 = utf16_without_mark(read))
    settle_foreign(check,
                   *utf16 == platform::conversion::utf16le
                       ? N_("the input looks like UTF-16LE, without a byte "
                            "order mark")
                       : N_("the input looks like UTF-16BE, without a byte "
                            "order mark"),
                   *utf16);
  else if (looks_like_utf8(read))
    settle_foreign(check, N_("the input looks like UTF-8"),
                   platform::conversion::utf8);
  check.settled = true;
  return false;
}

// Returns whether `byte` continues a UTF-8 sequence.
bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

void watch_input(input_stream &in, input_check &check) {
  in.watcher = watch_read;
  in.watcher_context = &check;
}

void settle_at_end(input_stream &in, input_check &check) {
  check.settled = true;
  in.watcher = nullptr;
}

bool looks_like_utf8(std::span<const unsigned char> data) {
  std::size_t long_sequences = 0;
  for (std::size_t i = 0; i < data.size();) {
    const unsigned char lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence, and the range of its second byte, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length;
    unsigned char least = 0x80, most = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      least = lead == 0xE0 ? 0xA0 : 0x80;
      most = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      least = lead == 0xF0 ? 0x90 : 0x80;
      most = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (i + 1 < data.size() && (data[i + 1] < least || data[i + 1] > most))
      return false;
    for (std::size_t k = 2; k < length && i + k < data.size(); ++k)
      if (!continues(data[i + k]))
        return false;
    if (i + length > data.size())
      break; // cut short by the end of the read
    long_sequences += length >= 3;
    i += length;
  }
  return long_sequences >= UTF8_LEAST_LONG_SEQUENCES;
}

std::optional<platform::conversion>
utf16_without_mark(std::span<const unsigned char> data) {
  std::size_t nuls[2] = {0, 0}; // at even offsets, at odd ones
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    if (data[i] == 0 && data[i + 1] == 0)
      return std::nullopt;
    nuls[0] += data[i] == 0;
    nuls[1] += data[i + 1] == 0;
  }
  if (nuls[1] >= UTF16_LEAST_NULS && nuls[1] >= 3 * nuls[0])
    return platform::conversion::utf16le;
  if (nuls[0] >= UTF16_LEAST_NULS && nuls[0] >= 3 * nuls[1])
    return platform::conversion::utf16be;
  return std::nullopt;
}

} // namespace hwkref
