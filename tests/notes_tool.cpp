// Prints each note the program can write, as its system's build writes it,
// so that the end-to-end tests take the texts from the program itself: one
// line a note, its name, a TAB and its text.
#include "textstream/report.h"

#include <cstdio>

int main() {
  using hwkref::platform::note;
  const struct {
    const char *name;
    note what;
    bool declared = false;
  } notes[] = {
      {"utf8 mark", note::utf8_marked},
      {"utf8", note::utf8},
      {"utf16 mark", note::utf16_marked},
      {"utf16le", note::utf16le},
      {"utf16be", note::utf16be},
      {"euc-jp", note::euc_jp},
      {"mac", note::mac_line_ends},
      {"end mark", note::end_mark},
      {"CR", note::carriage_return},
      {"utf8 declared", note::utf8, true},
      {"utf16le declared", note::utf16le, true},
      {"utf16be declared", note::utf16be, true},
      {"euc-jp declared", note::euc_jp, true},
  };
  for (const auto &n : notes) {
    char text[1024];
    hwkref::note_text(n.what, text, sizeof text, n.declared);
    std::printf("%s\t%s\n", n.name, text);
  }
  return 0;
}
