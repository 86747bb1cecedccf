// The notes the filter writes on standard error, as plainly as they can be
// put: on input that looks like another encoding, told by the start of the
// input as it came, and on what text mode dropped, told at the end. The
// yardstick the tests and the fuzzer hold the real code to.
#ifndef HWKREF_TESTS_NOTES_MODEL_H
#define HWKREF_TESTS_NOTES_MODEL_H

#include "textstream/output.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace hwkref::test {

inline const std::string UTF8_MARK_NOTE =
    "hwkref: the input looks like UTF-8 (it starts with a byte order mark); "
    "convert it first, without the mark: tail -c +4 | iconv -f UTF-8 -t "
    "CP932 | hwkref\n";
inline const std::string UTF16_MARK_NOTE =
    "hwkref: the input looks like UTF-16 (it starts with a byte order mark); "
    "convert it first: iconv -f UTF-16 -t CP932 | hwkref\n";
inline const std::string UTF8_NOTE = "hwkref: the input looks like UTF-8; "
                                     "convert it first: iconv -f UTF-8 -t "
                                     "CP932 | hwkref\n";
inline const std::string UTF16LE_NOTE =
    "hwkref: the input looks like UTF-16LE, without a byte order mark; "
    "convert it first: iconv -f UTF-16LE -t CP932 | hwkref\n";
inline const std::string UTF16BE_NOTE =
    "hwkref: the input looks like UTF-16BE, without a byte order mark; "
    "convert it first: iconv -f UTF-16BE -t CP932 | hwkref\n";
inline const std::string CARRIAGE_RETURN_NOTE =
    "hwkref: the input has lines that end in a CR alone, as old Mac files "
    "do; every CR is dropped, which joins each to the next; make them LF "
    "first: tr '\\r' '\\n' | hwkref\n";
inline const std::string END_MARK_NOTE =
    "hwkref: the input ends at its first 0x1A byte (Ctrl+Z), as DOS text "
    "files do, but text followed it, which is left out; to convert it too, "
    "drop the 0x1A bytes first: tr -d '\\032' | hwkref\n";

// How standard input is read.
struct reading {
  std::vector<std::size_t> sizes = {}; // the most each read gives, in turn
  bool repeat = false; // `sizes` start over after the last, else no limit
  std::size_t fails_at = static_cast<std::size_t>(-1); // a read fails here
  bool device = false;
  bool text = true;
};

// Returns the reads that the filter makes of `input`, each as it came: at
// most the next of the sizes and the stream's buffer, up to a failure, the
// end of the input, or in text mode a read that holds a 0x1A. In text mode,
// from a device, a read that ends in a CR and holds no 0x1A is followed by
// a read of one byte, for the byte after the CR.
inline std::vector<std::string> model_reads(const std::string &input,
                                            const reading &how) {
  std::vector<std::string> reads;
  std::size_t at = 0;
  std::size_t index = 0;
  auto next_read = [&](std::size_t wanted) {
    std::size_t most = wanted;
    if (index < how.sizes.size() || (how.repeat && !how.sizes.empty()))
      most = std::min(most, how.sizes[index % how.sizes.size()]);
    most = std::min({most, input.size() - at, how.fails_at - at});
    ++index;
    reads.push_back(input.substr(at, most));
    at += most;
  };
  while (at < input.size() && at < how.fails_at) {
    next_read(STREAM_BUFFER_SIZE);
    const std::string &read = reads.back();
    if (how.text && read.find('\x1A') != std::string::npos)
      break;
    if (how.text && how.device && !read.empty() && read.back() == '\r' &&
        at < input.size() && at < how.fails_at) {
      next_read(1);
      if (reads.back() == "\x1A")
        break;
    }
  }
  return reads;
}

// Returns whether `bytes` are well-formed UTF-8 throughout, a sequence cut
// short at their end aside, holding at least 4 characters of 3 or 4 bytes.
inline bool model_utf8(const std::string &bytes) {
  int long_characters = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80       ? 1
                       : lead >> 5 == 6  ? 2
                       : lead >> 4 == 14 ? 3
                       : lead >> 3 == 30 ? 4
                                         : 0;
    if (length == 0)
      return false;
    unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      if (i + k == bytes.size())
        return long_characters >= 4;
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next >> 6 != 2)
        return false;
      code = code << 6 | (next & 0x3F);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    long_characters += length >= 3;
    i += static_cast<std::size_t>(length);
  }
  return long_characters >= 4;
}

// Returns the note on UTF-16 without a byte order mark for `bytes`, or "":
// four or more NUL bytes, at least three times as many at odd offsets as at
// even ones (little-endian) or the other way (big-endian), and no pair of
// NULs that makes a whole unit.
inline std::string model_utf16_note(const std::string &bytes) {
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0')
      return "";
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  if (odd >= 4 && odd >= 3 * even)
    return UTF16LE_NOTE;
  if (even >= 4 && even >= 3 * odd)
    return UTF16BE_NOTE;
  return "";
}

// Returns the note that the start of the input gets when the filter reads
// it in `reads`, or "". The first bytes settle it when they are a byte
// order mark, or show they are not one; then the read in hand is judged.
inline std::string model_start_note(const std::vector<std::string> &reads) {
  std::string start;
  for (const std::string &read : reads) {
    if (read.empty())
      return ""; // an end of input settles it
    start += read;
    const bool may_be_mark =
        start.size() < 3 && (std::string("\xEF\xBB\xBF").starts_with(start) ||
                             start == "\xFF" || start == "\xFE");
    if (may_be_mark)
      continue;
    if (start.starts_with("\xEF\xBB\xBF"))
      return UTF8_MARK_NOTE;
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
      return UTF16_MARK_NOTE;
    if (std::string note = model_utf16_note(read); !note.empty())
      return note;
    return model_utf8(read) ? UTF8_NOTE : "";
  }
  return "";
}

// Returns the notes on what text mode dropped from the input read in
// `reads`: a line ended by a CR alone, that is a CR or a run of them
// followed by a byte other than LF, 0x1A being the end; and text after the
// 0x1A that ended the input, in its read, other than CR, LF and 0x1A.
inline std::string model_end_notes(const std::vector<std::string> &reads) {
  std::string text;
  for (const std::string &read : reads)
    text += read;
  text = text.substr(0, text.find('\x1A'));
  std::string notes;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\r' && text[i + 1] != '\r' && text[i + 1] != '\n') {
      notes += CARRIAGE_RETURN_NOTE;
      break;
    }
  }
  for (const std::string &read : reads) {
    const std::size_t mark = read.find('\x1A');
    if (mark == std::string::npos)
      continue;
    if (read.find_first_not_of("\r\n\x1A", mark) != std::string::npos)
      notes += END_MARK_NOTE;
    break;
  }
  return notes;
}

} // namespace hwkref::test

#endif
