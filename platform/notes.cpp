// What each note says the program saw, and what is left to do after
// converting, the same on every system; the advice between them is the
// system's own (advice.cpp).
#include "platform/platform.h"

namespace hwkref::platform {

// Returns the clause still in English: N_ only marks it for xgettext, so the caller passes it to
// translate. `declared` changes the wording of only utf8, utf16le, utf16be and euc_jp. For
// example, note_fact(note::utf8_marked, true) gives the same "looks like" clause as with false.
const char *note_fact(note what, bool declared) {
  if (declared) {
    switch (what) {
    case note::utf8:
      return N_("the input declares its charset UTF-8, and reads so");
    case note::utf16le:
      return N_("the input declares its charset UTF-16, and reads as "
                "UTF-16LE, without a byte order mark");
    case note::utf16be:
      return N_("the input declares its charset UTF-16, and reads as "
                "UTF-16BE, without a byte order mark");
    case note::euc_jp:
      return N_("the input declares its charset EUC-JP, and reads so");
    // The other notes, including both marked ones, have no declared wording and fall through to
    // the switch below.
    default:
      break;
    }
  }
  // This switch names all nine enumerators of note, so the "" below is reached only by a value
  // outside them.
  switch (what) {
  case note::utf8_marked:
    return N_("the input looks like UTF-8 (it starts with a byte order mark)");
  case note::utf8:
    return N_("the input looks like UTF-8");
  case note::utf16_marked:
    return N_("the input looks like UTF-16 (it starts with a byte order mark)");
  case note::utf16le:
    return N_("the input looks like UTF-16LE, without a byte order mark");
  case note::utf16be:
    return N_("the input looks like UTF-16BE, without a byte order mark");
  case note::euc_jp:
    return N_("the input looks like EUC-JP");
  case note::mac_line_ends:
    return N_("the input's lines end in a CR alone, as old Mac files do, and "
              "every CR is dropped, which would join them all into one");
  case note::end_mark:
    return N_("the input ends at its first 0x1A byte (Ctrl+Z), as DOS text "
              "files do, but text followed it, which is left out");
  case note::carriage_return:
    return N_("the input has a CR inside a line, which is dropped: the text on "
              "each side of it is joined");
  }
  return "";
}

// The six encoding notes share one clause, which the advice's declaration command follows.
const char *note_afterword(note what) {
  switch (what) {
  case note::utf8_marked:
  case note::utf8:
  case note::utf16_marked:
  case note::utf16le:
  case note::utf16be:
  case note::euc_jp:
    return N_("then change the charset it declares, if any (a meta charset or "
              "an XML declaration), to Shift_JIS:");
  case note::end_mark:
    // Binary data, which holds 0x1A bytes anywhere, is never text.
    return N_("but a file that is not text, such as an image or an archive, "
              "is not for hwkref: leave it as it was");
  // There is nothing left to do once the line ends are fixed, so these give "" like any unnamed
  // value.
  case note::mac_line_ends:
  case note::carriage_return:
    break;
  }
  return "";
}

} // namespace hwkref::platform
