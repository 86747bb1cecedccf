// The program's messages in the user's language on a POSIX system, by GNU
// gettext, which the C library holds, from the catalogs that msgfmt makes
// of po/. The locale is taken from the environment only when a message is
// about to be written, and only what a message needs of it: its language
// and its codeset, into which gettext converts the catalog's UTF-8. A
// message is in one language from end to end, and never in characters that
// its codeset lacks, which gettext would write as question marks.
#include "platform/platform.h"
#include "platform/posix/messages.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <unistd.h>

namespace hwkref::platform {
namespace {

constexpr char DOMAIN[] = "hwkref";

// Whether the user's language has a catalog that the locale's codeset can
// show, once a message has asked. A plain variable, not a static local,
// whose guard would need the C++ runtime library, which the program does
// without.
enum class catalog { unknown, open, none } user_catalog = catalog::unknown;

// Returns whether the folder `folder`, `length` bytes, is where the program
// is installed: a folder that ends in HWKREF_BIN_FOLDER, or that folder
// itself where it is an absolute path.
bool installed(const char *folder, std::size_t length) {
  constexpr std::size_t bin = sizeof HWKREF_BIN_FOLDER - 1;
  if (HWKREF_BIN_FOLDER[0] == '/')
    return length == bin && std::memcmp(folder, HWKREF_BIN_FOLDER, bin) == 0;
  return length > bin && folder[length - bin - 1] == '/' &&
         std::memcmp(folder + length - bin, HWKREF_BIN_FOLDER, bin) == 0;
}

// Returns the folder of the catalogs: installed, HWKREF_LOCALE_FOLDER under
// the folder that holds the program's bin folder (/usr/share/locale for
// /usr/bin/hwkref), or that folder itself where it is an absolute path; in a
// build tree, HWKREF_BUILD_LOCALE_FOLDER under the program's own folder.
// Returns nullptr when the system cannot say where the program is.
const char *catalog_folder() {
  static char folder[4096];
  constexpr std::size_t longest = sizeof HWKREF_LOCALE_FOLDER >
                                          sizeof HWKREF_BUILD_LOCALE_FOLDER
                                      ? sizeof HWKREF_LOCALE_FOLDER
                                      : sizeof HWKREF_BUILD_LOCALE_FOLDER;
  const std::size_t room = sizeof folder - longest - 1;
  const ssize_t length = readlink("/proc/self/exe", folder, room);
  if (length <= 0 || static_cast<std::size_t>(length) >= room)
    return nullptr;
  folder[length] = '\0';
  char *end = std::strrchr(folder, '/');
  if (end == nullptr)
    return nullptr;
  const char *under = HWKREF_BUILD_LOCALE_FOLDER;
  if (installed(folder, static_cast<std::size_t>(end - folder))) {
    if (HWKREF_LOCALE_FOLDER[0] == '/')
      return HWKREF_LOCALE_FOLDER;
    end -= sizeof HWKREF_BIN_FOLDER;
    under = HWKREF_LOCALE_FOLDER;
  }
  *end++ = '/';
  std::strcpy(end, under);
  return folder;
}

// Returns whether the codeset of the locale in force holds every character
// of the catalogs: Unicode's own, and those of Japanese, whose catalog holds
// only characters of JIS X 0208, which each of them has. Names are
// compared without case, hyphens or underscores, as systems spell them
// differently (EUC-JP, eucJP).
bool codeset_shows_catalogs() {
  static const char *const FULL[] = {"utf8",      "gb18030", "eucjp",
                                     "eucjpms",   "shiftjis", "sjis",
                                     "cp932",     "windows31j"};
  char name[16];
  std::size_t length = 0;
  for (const char *c = nl_langinfo(CODESET); *c != '\0'; ++c) {
    if (*c == '-' || *c == '_')
      continue;
    if (length + 1 == sizeof name)
      return false;
    name[length++] = static_cast<char>(
        std::tolower(static_cast<unsigned char>(*c)));
  }
  name[length] = '\0';
  for (const char *full : FULL)
    if (std::strcmp(name, full) == 0)
      return true;
  return false;
}

// Takes the language and codeset of messages from the environment and
// opens the program's catalog. Returns whether the user's language has one
// and the codeset can show it: where it has none, or the codeset cannot
// (LC_MESSAGES Japanese, LC_CTYPE C), the locale goes back to C, so that
// the message and the system's reason in it are both in English.
bool open_catalog() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const char *folder = catalog_folder();
  // A catalog's header is its translation of "".
  if (codeset_shows_catalogs() && folder != nullptr &&
      bindtextdomain(DOMAIN, folder) != nullptr &&
      *dgettext(DOMAIN, "") != '\0')
    return true;
  std::setlocale(LC_MESSAGES, "C");
  std::setlocale(LC_CTYPE, "C");
  return false;
}

// Copies `size` bytes of `text` into `out` at `length`, cut to fit
// `capacity` bytes with a NUL. Returns the new length.
std::size_t append(char *out, std::size_t length, std::size_t capacity,
                   const char *text, std::size_t size) {
  if (size > capacity - 1 - length)
    size = capacity - 1 - length;
  std::memcpy(out + length, text, size);
  out[length + size] = '\0';
  return length + size;
}

} // namespace

const char *translate(const char *english) {
  // gettext's translation of "" is the catalog's header.
  if (*english == '\0')
    return english;
  if (user_catalog == catalog::unknown)
    user_catalog = open_catalog() ? catalog::open : catalog::none;
  return user_catalog == catalog::open ? dgettext(DOMAIN, english) : english;
}

std::size_t posix::set_apart_english_reason(int error, char *out,
                                            std::size_t length,
                                            std::size_t size) {
  if (user_catalog != catalog::open)
    return length;
  // Debian keeps the C library's translations in libc-l10n, and they leave
  // some reasons out.
  locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (english == locale_t{})
    return length;
  const bool untranslated = std::strcmp(out, strerror_l(error, english)) == 0;
  freelocale(english);
  if (!untranslated)
    return length;
  char reason[400];
  const std::size_t kept = length < sizeof reason ? length : sizeof reason - 1;
  std::memcpy(reason, out, kept);
  reason[kept] = '\0';
  // TRANSLATORS: the system's reason, which the C library has only in
  // English, set apart from the words around it, as quotes would.
  const char *format = translate(N_("\"%s\""));
  const char *mark = std::strstr(format, "%s");
  if (mark == nullptr)
    return length;
  length = append(out, 0, size, format, static_cast<std::size_t>(mark - format));
  length = append(out, length, size, reason, kept);
  return append(out, length, size, mark + 2, std::strlen(mark + 2));
}

bool write_to_console(handle, const char *, std::size_t) { return false; }

std::size_t encode_message(char *, std::size_t size, std::size_t) {
  return size;
}

} // namespace hwkref::platform
