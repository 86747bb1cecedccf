// The program's messages in the user's language on a POSIX system, by GNU
// gettext, which the C library holds, from the catalogs that msgfmt makes
// of po/. The locale is taken from the environment only when a message is
// about to be written, and only what a message needs of it: its language
// and its codeset, into which gettext converts the catalog's UTF-8.
#include "platform/platform.h"

#include <clocale>
#include <cstring>
#include <libintl.h>
#include <unistd.h>

namespace hwkref::platform {
namespace {

constexpr char DOMAIN[] = "hwkref";

// Whether the user's language has a catalog, once a message has asked. A
// plain variable, not a static local, whose guard would need the C++
// runtime library, which the program does without.
enum class catalog { unknown, open, none } user_catalog = catalog::unknown;

// Returns the folder of the catalogs, HWKREF_LOCALE_FOLDER under the folder
// that holds the program's HWKREF_BIN_FOLDER (/usr/share/locale for
// /usr/bin/hwkref), or under the program's own folder where that is not its
// bin folder, as in a build tree. Returns nullptr when the system cannot say
// where the program is.
const char *catalog_folder() {
  static char folder[4096];
  const std::size_t room = sizeof folder - sizeof HWKREF_LOCALE_FOLDER - 1;
  const ssize_t length = readlink("/proc/self/exe", folder, room);
  if (length <= 0 || static_cast<std::size_t>(length) >= room)
    return nullptr;
  folder[length] = '\0';
  char *end = std::strrchr(folder, '/');
  if (end == nullptr)
    return nullptr;
  *end = '\0';
  constexpr std::size_t bin = sizeof HWKREF_BIN_FOLDER - 1;
  if (end - folder > static_cast<std::ptrdiff_t>(bin) &&
      *(end - bin - 1) == '/' &&
      std::memcmp(end - bin, HWKREF_BIN_FOLDER, bin) == 0)
    end -= bin + 1;
  *end++ = '/';
  std::memcpy(end, HWKREF_LOCALE_FOLDER, sizeof HWKREF_LOCALE_FOLDER);
  return folder;
}

// Takes the language and codeset of messages from the environment and
// opens the program's catalog. Returns whether the user's language has one:
// where it has none the locale goes back to C, so that the system's reasons
// are in English too, as the rest of the message is.
bool open_catalog() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const char *folder = catalog_folder();
  // A catalog's header is its translation of "".
  if (folder != nullptr && bindtextdomain(DOMAIN, folder) != nullptr &&
      *dgettext(DOMAIN, "") != '\0')
    return true;
  std::setlocale(LC_MESSAGES, "C");
  std::setlocale(LC_CTYPE, "C");
  return false;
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

bool write_to_console(handle, const char *, std::size_t) { return false; }

std::size_t encode_message(char *, std::size_t size, std::size_t) {
  return size;
}

} // namespace hwkref::platform
