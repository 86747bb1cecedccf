// How to convert input first on a POSIX system, with iconv and tr, which
// every such system has.
#include "platform/platform.h"

namespace hwkref::platform {

const char *conversion_advice(conversion what) {
  switch (what) {
  case conversion::utf8_marked:
    // GNU iconv stops at the mark, as CP932 has no character for it.
    return N_("convert it first, without the mark: tail -c +4 | iconv -f UTF-8 "
              "-t CP932 | hwkref");
  case conversion::utf8:
    return N_("convert it first: iconv -f UTF-8 -t CP932 | hwkref");
  case conversion::utf16_marked:
    return N_("convert it first: iconv -f UTF-16 -t CP932 | hwkref");
  case conversion::utf16le:
    return N_("convert it first: iconv -f UTF-16LE -t CP932 | hwkref");
  case conversion::utf16be:
    return N_("convert it first: iconv -f UTF-16BE -t CP932 | hwkref");
  case conversion::end_mark:
    return N_("to convert it too, drop the 0x1A bytes first: tr -d '\\032' | "
              "hwkref");
  case conversion::carriage_returns:
    return N_("make them LF first: tr '\\r' '\\n' | hwkref");
  }
  return "";
}

} // namespace hwkref::platform
