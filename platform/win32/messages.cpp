// The program's messages in the user's language on Windows, which has no
// gettext: in Japanese where the user's interface language is Japanese,
// from the catalog that msgfmt makes of po/ja.po, compiled into the
// program; in English elsewhere. A message is put together in UTF-8, the
// catalog's, and goes to a console as characters, by WriteConsoleW; to a
// file or a pipe it goes in the console's output code page, or the ANSI
// code page when the process has no console. There the message is in
// Japanese only where that code page holds every character of the
// catalog: a character it lacks would come out as a question mark.
#include "platform/platform.h"
#include "platform/win32/messages.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace hwkref::platform {

// The Japanese catalog, a GNU .mo file made by msgfmt at build time.
extern const unsigned char JAPANESE_CATALOG[];
extern const std::size_t JAPANESE_CATALOG_SIZE;

namespace {

// The most characters a message has: report.cpp's buffer holds 2064 bytes.
constexpr int MESSAGE_CHARACTERS = 2064;

// Returns the 32-bit word at `offset` of the catalog, or 0 past its end.
std::uint32_t catalog_word(std::size_t offset) {
  std::uint32_t word = 0;
  if (offset <= JAPANESE_CATALOG_SIZE - sizeof word)
    std::memcpy(&word, JAPANESE_CATALOG + offset, sizeof word);
  return word;
}

// Returns the translation of `english` in the catalog, or nullptr. The file
// starts with a magic number, a revision, the count of its texts and the
// offsets of two tables, one of the English texts and one of their
// translations, in the same order; an entry of either is a length and an
// offset, and each text ends in a NUL.
const char *look_up(const char *english) {
  if (JAPANESE_CATALOG_SIZE < 20 || catalog_word(0) != 0x950412de)
    return nullptr;
  const std::uint32_t count = catalog_word(8);
  const std::uint32_t originals = catalog_word(12);
  const std::uint32_t translations = catalog_word(16);
  const std::size_t length = std::strlen(english);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{8} * i;
    const std::size_t offset = catalog_word(originals + entry + 4);
    if (catalog_word(originals + entry) != length ||
        offset + length >= JAPANESE_CATALOG_SIZE ||
        std::memcmp(JAPANESE_CATALOG + offset, english, length) != 0)
      continue;
    const std::size_t found = catalog_word(translations + entry + 4);
    if (found + catalog_word(translations + entry) >= JAPANESE_CATALOG_SIZE)
      return nullptr;
    return reinterpret_cast<const char *>(JAPANESE_CATALOG + found);
  }
  return nullptr;
}

// Returns `size` bytes of `text` in UTF-8 as UTF-16 in `wide`, which holds
// MESSAGE_CHARACTERS; returns the count of its characters.
int widen(const char *text, std::size_t size, wchar_t *wide) {
  return MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(size), wide,
                             MESSAGE_CHARACTERS);
}

// Returns the code page that a message to a file or a pipe is written in:
// the console's output code page, or the ANSI code page when the process
// has no console, which has no console code page (0).
UINT message_code_page() {
  const UINT code_page = GetConsoleOutputCP();
  return code_page != 0 ? code_page : GetACP();
}

// Returns whether `code_page` holds every character of every translation
// in the catalog, with no default character put for one and no best fit.
// UTF-8 and GB18030 hold all of Unicode, and refuse to be asked.
bool code_page_shows_catalog(UINT code_page) {
  if (code_page == CP_UTF8 || code_page == 54936)
    return true;
  const std::uint32_t count = catalog_word(8);
  const std::uint32_t translations = catalog_word(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = translations + std::size_t{8} * i;
    const std::size_t length = catalog_word(entry);
    const std::size_t offset = catalog_word(entry + 4);
    if (length == 0 || length > MESSAGE_CHARACTERS ||
        offset + length >= JAPANESE_CATALOG_SIZE)
      continue;
    wchar_t wide[MESSAGE_CHARACTERS];
    const int characters = MultiByteToWideChar(
        CP_UTF8, 0, reinterpret_cast<const char *>(JAPANESE_CATALOG + offset),
        static_cast<int>(length), wide, MESSAGE_CHARACTERS);
    char encoded[2 * MESSAGE_CHARACTERS];
    BOOL lacking = FALSE;
    if (characters <= 0 ||
        WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, characters,
                            encoded, sizeof encoded, nullptr, &lacking) <= 0 ||
        lacking)
      return false;
  }
  return true;
}

// Whether the messages are in Japanese, once a message has asked.
enum class language { unknown, english, japanese } message_language =
    language::unknown;

// Returns whether the messages are to be in Japanese: the user's interface
// language is, and standard error shows it, being a console, which takes
// characters, or a file or a pipe in a code page that holds the catalog.
bool japanese_shown() {
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE ||
      JAPANESE_CATALOG_SIZE < 20 || catalog_word(0) != 0x950412de)
    return false;
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
    return true;
  return code_page_shows_catalog(message_code_page());
}

} // namespace

const char *translate(const char *english) {
  // The catalog's translation of "" is its header.
  if (*english == '\0')
    return english;
  if (message_language == language::unknown)
    message_language =
        japanese_shown() ? language::japanese : language::english;
  const bool japanese = message_language == language::japanese;
  const char *translation = japanese ? look_up(english) : nullptr;
  return translation != nullptr && *translation != '\0' ? translation : english;
}

unsigned short win32::reason_language() {
  return message_language == language::japanese
             ? 0
             : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

bool write_to_console(handle h, const char *text, std::size_t size) {
  HANDLE console = reinterpret_cast<HANDLE>(h);
  DWORD mode;
  if (!GetConsoleMode(console, &mode))
    return false;
  wchar_t wide[MESSAGE_CHARACTERS];
  const int count = widen(text, size, wide);
  DWORD written = 0;
  for (int at = 0; at < count; at += static_cast<int>(written)) {
    if (!WriteConsoleW(console, wide + at, static_cast<DWORD>(count - at),
                       &written, nullptr) ||
        written == 0)
      break;
  }
  return true;
}

std::size_t encode_message(char *text, std::size_t size, std::size_t capacity) {
  wchar_t wide[MESSAGE_CHARACTERS];
  const int count = widen(text, size, wide);
  const UINT code_page = message_code_page();
  char encoded[2 * MESSAGE_CHARACTERS];
  const int length = WideCharToMultiByte(code_page, 0, wide, count, encoded,
                                         sizeof encoded, nullptr, nullptr);
  if (count == 0 || length <= 0 || static_cast<std::size_t>(length) > capacity)
    return size;
  std::memcpy(text, encoded, static_cast<std::size_t>(length));
  return static_cast<std::size_t>(length);
}

} // namespace hwkref::platform
