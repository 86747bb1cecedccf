// How to convert input first on Windows, which has neither iconv nor tr:
// with Windows PowerShell 5.1, which every Windows 10 and 11 has. Its
// Get-Content reads UTF-8 or UTF-16 as told (or by the byte order mark),
// and ends a line at CR, LF or CR LF alike; its Set-Content writes
// "Default", the system's code page, with CR LF. That code page is CP932
// on a Japanese Windows only, which each piece of advice says.
#include "platform/platform.h"

namespace hwkref::platform {

const char *conversion_advice(conversion what) {
  switch (what) {
  case conversion::utf8_marked:
  case conversion::utf8:
    return N_("convert it first, as Windows PowerShell does on a Japanese "
              "Windows: Get-Content -Encoding UTF8 IN | Set-Content -Encoding "
              "Default OUT");
  case conversion::utf16_marked:
    return N_("convert it first, as Windows PowerShell does on a Japanese "
              "Windows: Get-Content IN | Set-Content -Encoding Default OUT");
  case conversion::utf16le:
    return N_("convert it first, as Windows PowerShell does on a Japanese "
              "Windows: Get-Content -Encoding Unicode IN | Set-Content "
              "-Encoding Default OUT");
  case conversion::utf16be:
    return N_(
        "convert it first, as Windows PowerShell does on a Japanese "
        "Windows: Get-Content -Encoding BigEndianUnicode IN | Set-Content "
        "-Encoding Default OUT");
  case conversion::end_mark:
    return N_("to convert it too, drop the 0x1A bytes first, as Windows "
              "PowerShell does on a Japanese Windows: (Get-Content -Raw "
              "-Encoding Default IN) -replace '\\x1A' | Set-Content -NoNewline "
              "-Encoding Default OUT");
  case conversion::carriage_returns:
    return N_(
        "make them CR LF first, as Windows PowerShell does on a Japanese "
        "Windows: Get-Content -Encoding Default IN | Set-Content -Encoding "
        "Default OUT");
  }
  return "";
}

} // namespace hwkref::platform
