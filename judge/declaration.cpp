/*
 * Finds the charset a page declares of itself by scanning every '<' in order. At each one a cursor
 * starts just past it, skips NUL bytes and lowers ASCII capitals, then tests for "meta" followed
 * by a separator, or for "?xml". named_in_tag walks that tag up to its '>' looking for the key
 * followed by '=', and charset_at reads the name and looks it up in NAMES. The first tag that
 * names anything decides the result, and a name not in the table gives other.
 */
#include "judge/declaration.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace hwkref {
namespace {

// The bytes of a declaration, NUL bytes passed over, ASCII letters in
// lower case.
struct cursor {
  bytes data;
  std::size_t at = 0;

  // Returns the next byte, or -1 at the end.
  int peek() {
    // peek moves `at` past NUL bytes itself, so UTF-16LE bytes "<\0m\0" read as "<m".
    while (at < data.size() && data[at] == 0)
      ++at;
    if (at == data.size())
      return -1;
    const unsigned char b = data[at];
    // Only 'A'-'Z' are lowered, which is why every word passed to take is written in lower case.
    return b >= 'A' && b <= 'Z' ? b | 0x20 : b;
  }

  int next() {
    const int b = peek();
    // At the end, -1 leaves `at` where it is.
    at += b >= 0;
    return b;
  }

  // Takes `word` if it comes next.
  bool take(std::string_view word) {
    const std::size_t was = at;
    for (const char c : word)
      if (next() != c) {
        // Rewinding lets named_in_tag step one byte and try the key again from the next position.
        at = was;
        return false;
      }
    return true;
  }

  void skip_spaces() {
    for (int b = peek(); b == ' ' || b == '\t' || b == '\n' || b == '\r' ||
                         b == '\f';
         b = peek())
      ++at;
  }
};

// The names of the charsets that matter here, as browsers and XML
// processors know them.
struct charset_name {
  std::string_view name;
  declared what;
};

constexpr charset_name NAMES[] = {
    {"utf-8", declared::utf8},
    {"utf8", declared::utf8},
    {"unicode-1-1-utf-8", declared::utf8},
    {"x-unicode20utf8", declared::utf8},
    {"euc-jp", declared::euc_jp},
    {"eucjp", declared::euc_jp},
    {"euc_jp", declared::euc_jp},
    {"x-euc-jp", declared::euc_jp},
    {"cseucpkdfmtjapanese", declared::euc_jp},
    {"utf-16", declared::utf16},
    {"utf16", declared::utf16},
    {"unicode", declared::utf16},
    {"utf-16le", declared::utf16le},
    {"utf-16be", declared::utf16be},
    {"unicodefffe", declared::utf16be},
    {"shift_jis", declared::shift_jis},
    {"shift-jis", declared::shift_jis},
    {"sjis", declared::shift_jis},
    {"x-sjis", declared::shift_jis},
    {"ms_kanji", declared::shift_jis},
    {"csshiftjis", declared::shift_jis},
    {"windows-31j", declared::shift_jis},
    {"cswindows31j", declared::shift_jis},
    {"cp932", declared::shift_jis},
    {"ms932", declared::shift_jis},
    {"windows-932", declared::shift_jis},
    {"x-ms-cp932", declared::shift_jis},
};

// Returns the charset named at `c`, after an optional quote.
declared charset_at(cursor &c) {
  c.skip_spaces();
  if (c.peek() == '"' || c.peek() == '\'')
    c.next();
  char name[24];
  std::size_t length = 0;
  // The name stops at the first byte outside this set, such as a closing quote, ';' or '>', so
  // `"UTF-8"` reads as utf-8.
  for (int b = c.peek(); (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                         b == '-' || b == '_' || b == '.' || b == ':';
       b = c.peek()) {
    // A name longer than 24 bytes cannot be in NAMES, so it is other without reading the rest.
    if (length == sizeof name)
      return declared::other;
    name[length++] = static_cast<char>(c.next());
  }
  const std::string_view got(name, length);
  const auto *found =
      std::find_if(std::begin(NAMES), std::end(NAMES),
                   [&](const charset_name &n) { return n.name == got; });
  // An empty name, as in charset=>, matches nothing and gives other.
  return found != std::end(NAMES) ? found->what : declared::other;
}

// Returns the charset a tag names after `key` and '=', or nothing where
// the tag, which ends at '>', has none.
declared named_in_tag(cursor &c, std::string_view key) {
  for (int b = c.peek(); b >= 0 && b != '>'; b = c.peek()) {
    // The key can match anywhere in the tag, so in content="text/html; charset=utf-8" the
    // "charset" inside the value is found too.
    if (c.take(key)) {
      c.skip_spaces();
      if (c.next() == '=')
        return charset_at(c);
    } else {
      c.next();
    }
  }
  return declared::nothing;
}

} // namespace

declared declared_charset(bytes data) {
  if (data.empty())
    return declared::nothing;
  const unsigned char *end = data.data() + data.size();
  for (auto *tag = static_cast<const unsigned char *>(
           std::memchr(data.data(), '<', data.size()));
       tag != nullptr;
       tag = static_cast<const unsigned char *>(
           std::memchr(tag + 1, '<', static_cast<std::size_t>(end - tag - 1)))) {
    cursor c{data, static_cast<std::size_t>(tag - data.data()) + 1};
    declared found = declared::nothing;
    if (c.take("meta")) {
      const int b = c.peek();
      // The separator keeps tags such as "<metadata" from being taken as meta.
      if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '/')
        found = named_in_tag(c, "charset");
    } else if (c.take("?xml")) {
      found = named_in_tag(c, "encoding");
    }
    if (found != declared::nothing)
      return found;
  }
  return declared::nothing;
}

} // namespace hwkref
