// Prints each note the program can write, as its system's build writes it,
// so that the end-to-end tests take the texts from the program itself: one
// line a note, its name, a TAB and its text, then a TAB and the command of
// its advice, if any, and a TAB and the command that changes the charset
// the page declares, if any, which the tests run as they stand in it.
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
    char text[4096];
    hwkref::note_text(n.what, text, sizeof text, n.declared);
    const hwkref::platform::advice advice =
        hwkref::platform::note_advice(n.what);
    std::printf("%s\t%s\t%s\t%s\n", n.name, text, advice.command,
                advice.declaration);
  }
  return 0;
}
