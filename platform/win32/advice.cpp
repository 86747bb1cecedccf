// How to convert input first on Windows, which has neither iconv nor tr:
// in PowerShell, Windows PowerShell 5.1, which every Windows 10 and 11 has,
// or PowerShell 7. Their Get-Content reads UTF-8 and UTF-16 alike, but
// their Set-Content differs: 5.1 writes "Default", the ANSI code page, which
// is code page 932 on a Japanese Windows only, and 7 has no such name. So
// the advice writes through .NET with code page 932 named, which both have
// on any Windows, and then runs hwkref through cmd, as PowerShell has no
// "<".
#include "platform/platform.h"

namespace hwkref::platform {
namespace {

const char *const TO_CODE_PAGE_932 =
    N_("convert it to code page 932 first, then run hwkref on the result, in "
       "PowerShell:");

} // namespace

advice note_advice(note what) {
  switch (what) {
  case note::utf8_marked:
  case note::utf8:
    return {TO_CODE_PAGE_932,
            "[IO.File]::WriteAllText(\"$PWD\\OUT\", (Get-Content -Raw "
            "-Encoding UTF8 IN), [Text.Encoding]::GetEncoding(932)); cmd /c "
            "\"hwkref < OUT > PAGE\""};
  case note::utf16_marked:
    return {TO_CODE_PAGE_932,
            "[IO.File]::WriteAllText(\"$PWD\\OUT\", (Get-Content -Raw IN), "
            "[Text.Encoding]::GetEncoding(932)); cmd /c \"hwkref < OUT > "
            "PAGE\""};
  case note::utf16le:
    return {TO_CODE_PAGE_932,
            "[IO.File]::WriteAllText(\"$PWD\\OUT\", (Get-Content -Raw "
            "-Encoding Unicode IN), [Text.Encoding]::GetEncoding(932)); cmd "
            "/c \"hwkref < OUT > PAGE\""};
  case note::utf16be:
    return {TO_CODE_PAGE_932,
            "[IO.File]::WriteAllText(\"$PWD\\OUT\", (Get-Content -Raw "
            "-Encoding BigEndianUnicode IN), "
            "[Text.Encoding]::GetEncoding(932)); cmd /c \"hwkref < OUT > "
            "PAGE\""};
  case note::euc_jp:
    return {TO_CODE_PAGE_932,
            "[IO.File]::WriteAllText(\"$PWD\\OUT\", "
            "[IO.File]::ReadAllText((Convert-Path IN), "
            "[Text.Encoding]::GetEncoding(51932)), "
            "[Text.Encoding]::GetEncoding(932)); cmd /c \"hwkref < OUT > "
            "PAGE\""};
  case note::mac_line_ends:
    // ReadAllLines ends a line at CR, LF or CR LF alike; WriteAllLines ends
    // each with CR LF.
    return {N_("make them CR LF first, then run hwkref on the result, in "
               "PowerShell:"),
            "$932 = [Text.Encoding]::GetEncoding(932); "
            "[IO.File]::WriteAllLines(\"$PWD\\OUT\", "
            "[IO.File]::ReadAllLines((Convert-Path IN), $932), $932); cmd /c "
            "\"hwkref < OUT > PAGE\""};
  case note::end_mark:
    return {N_("to convert it too, drop the 0x1A bytes first, then run hwkref "
               "on the result, in PowerShell:"),
            "[IO.File]::WriteAllBytes(\"$PWD\\OUT\", "
            "[byte[]]([IO.File]::ReadAllBytes((Convert-Path IN)) -ne 26)); "
            "cmd /c \"hwkref < OUT > PAGE\""};
  case note::carriage_return:
    break;
  }
  return {"", ""};
}

} // namespace hwkref::platform
