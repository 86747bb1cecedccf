// How to convert input first on Windows, which has neither iconv nor tr:
// in PowerShell, Windows PowerShell 5.1, which every Windows 10 and 11 has,
// or PowerShell 7. Their Get-Content reads UTF-8 and UTF-16 alike, but
// their Set-Content differs: 5.1 writes "Default", the ANSI code page, which
// is code page 932 on a Japanese Windows only, and 7 has no such name. So
// the advice writes through .NET with code page 932 named, which both have
// on any Windows, and then runs hwkref through cmd, as PowerShell has no
// "<". Converted text that declares its encoding, in a meta charset or an
// XML declaration, must then declare Shift_JIS.
#include "platform/platform.h"

namespace hwkref::platform {

// Writes the text that PowerShell reads to OUT in code page 932, then
// converts OUT to PAGE.
#define WRITE_CODE_PAGE_932(TEXT)                                             \
  "convert it to code page 932 first, then run hwkref on the result, in "    \
  "PowerShell: [IO.File]::WriteAllText(\"$PWD\\OUT\", " TEXT                 \
  ", [Text.Encoding]::GetEncoding(932)); cmd /c \"hwkref < OUT > PAGE\""
#define DECLARED_CHARSET                                                      \
  "; and change the charset it declares, if any (meta charset or XML "       \
  "declaration), to Shift_JIS"

const char *note_advice(note what) {
  switch (what) {
  case note::utf8_marked:
  case note::utf8:
    return WRITE_CODE_PAGE_932("(Get-Content -Raw -Encoding UTF8 IN)")
        DECLARED_CHARSET;
  case note::utf16_marked:
    return WRITE_CODE_PAGE_932("(Get-Content -Raw IN)") DECLARED_CHARSET;
  case note::utf16le:
    return WRITE_CODE_PAGE_932("(Get-Content -Raw -Encoding Unicode IN)")
        DECLARED_CHARSET;
  case note::utf16be:
    return WRITE_CODE_PAGE_932(
        "(Get-Content -Raw -Encoding BigEndianUnicode IN)") DECLARED_CHARSET;
  case note::euc_jp:
    return WRITE_CODE_PAGE_932("[IO.File]::ReadAllText((Convert-Path IN), "
                               "[Text.Encoding]::GetEncoding(51932))")
        DECLARED_CHARSET;
  case note::mac_line_ends:
    // ReadAllLines ends a line at CR, LF or CR LF alike; WriteAllLines ends
    // each with CR LF.
    return "make them CR LF first, then run hwkref on the result, in "
           "PowerShell: $932 = [Text.Encoding]::GetEncoding(932); "
           "[IO.File]::WriteAllLines(\"$PWD\\OUT\", "
           "[IO.File]::ReadAllLines((Convert-Path IN), $932), $932); cmd /c "
           "\"hwkref < OUT > PAGE\"";
  case note::end_mark:
    return "to convert it too, drop the 0x1A bytes first, then run hwkref "
           "on the result, in PowerShell: [IO.File]::WriteAllBytes("
           "\"$PWD\\OUT\", [byte[]]([IO.File]::ReadAllBytes((Convert-Path "
           "IN)) -ne 26)); cmd /c \"hwkref < OUT > PAGE\"";
  case note::carriage_return:
    return "";
  }
  return "";
}

} // namespace hwkref::platform
