// How to convert input first on a POSIX system, with iconv and tr, which
// every such system has.
#include "platform/platform.h"

namespace hwkref::platform {

advice note_advice(note what) {
  switch (what) {
  case note::utf8_marked:
    // GNU iconv stops at the mark, as CP932 has no character for it.
    return {N_("convert it first, without the mark:"),
            "tail -c +4 | iconv -f UTF-8 -t CP932 | hwkref"};
  case note::utf8:
    return {N_("convert it first:"), "iconv -f UTF-8 -t CP932 | hwkref"};
  case note::utf16_marked:
    return {N_("convert it first:"), "iconv -f UTF-16 -t CP932 | hwkref"};
  case note::utf16le:
    return {N_("convert it first:"), "iconv -f UTF-16LE -t CP932 | hwkref"};
  case note::utf16be:
    return {N_("convert it first:"), "iconv -f UTF-16BE -t CP932 | hwkref"};
  case note::euc_jp:
    return {N_("convert it first:"), "iconv -f EUC-JP -t CP932 | hwkref"};
  case note::mac_line_ends:
    return {N_("make them LF first:"), "tr '\\r' '\\n' | hwkref"};
  case note::end_mark:
    return {N_("to convert it too, drop the 0x1A bytes first:"),
            "tr -d '\\032' | hwkref"};
  case note::carriage_return:
    break;
  }
  return {"", ""};
}

} // namespace hwkref::platform
