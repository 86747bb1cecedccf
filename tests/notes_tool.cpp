// Prints each note the program can write, as its system's build writes it,
// so that the end-to-end tests take the texts from the program itself: one
// line a note, its name, its fact and its advice, apart by TABs.
#include "platform/platform.h"

#include <cstdio>

int main() {
  using hwkref::platform::note;
  const struct {
    const char *name;
    note what;
  } notes[] = {
      {"utf8 mark", note::utf8_marked},   {"utf8", note::utf8},
      {"utf16 mark", note::utf16_marked}, {"utf16le", note::utf16le},
      {"utf16be", note::utf16be},         {"euc-jp", note::euc_jp},
      {"mac", note::mac_line_ends},       {"end mark", note::end_mark},
      {"CR", note::carriage_return},
  };
  for (const auto &n : notes)
    std::printf("%s\t%s\t%s\n", n.name, hwkref::platform::note_fact(n.what),
                hwkref::platform::note_advice(n.what));
  return 0;
}
