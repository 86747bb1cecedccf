// How to convert input first on Windows, which has neither iconv nor tr:
// in PowerShell, Windows PowerShell 5.1, which every Windows 10 and 11 has,
// or PowerShell 7, alike. Their Get-Content and Set-Content differ in the
// encodings they name, so the advice reads and writes through .NET, with
// code page 932 named, which both have on any Windows, and an encoder that
// throws at a character that code page 932 lacks, such as ©, where the
// default one would write "?" in its place without a word.
//
// .NET resolves a relative name against the process's folder, not
// PowerShell's location, and "$PWD\OUT" is no path on a network location,
// where $PWD is "Microsoft.PowerShell.Core\FileSystem::\\server\share":
// so IN is resolved by Convert-Path and OUT by New-Item, which give the
// file system's own path, and each name stands in single quotes, which
// keep spaces and every other character but the quote itself. hwkref runs
// through Start-Process, which hands it OUT and PAGE as its standard
// input and output files, byte for byte, as PowerShell has no "<" and
// before 7.4 passes text rather than bytes through its pipes; `cmd /c`
// cannot take a network folder as its current one, and its quoting within
// PowerShell's differs from version to version. Any step that fails ends
// the try block, and the catch block then fails the whole command.
#include "platform/platform.h"

namespace hwkref::platform {
namespace {

const char *const TO_CODE_PAGE_932 =
    N_("convert it to code page 932 first, then run hwkref on the result, in "
       "PowerShell:");

// The steps before the step that makes OUT: $932, code page 932 that
// throws where a character has no place in it, $in, the full path of IN,
// and $out, that of OUT.
#define BEFORE                                                                 \
  "try { $932 = [Text.Encoding]::GetEncoding(932, "                            \
  "[Text.EncoderFallback]::ExceptionFallback, "                                \
  "[Text.DecoderFallback]::ExceptionFallback); $in = Convert-Path "            \
  "-LiteralPath 'IN' -ErrorAction Stop; $out = (New-Item 'OUT' "               \
  "-Force).FullName; "

// The steps after it: hwkref on OUT, making PAGE, with its status.
#define AFTER                                                                  \
  "; if ((Start-Process hwkref -NoNewWindow -Wait -PassThru "                  \
  "-RedirectStandardInput $out -RedirectStandardOutput 'PAGE').ExitCode) { "   \
  "throw 'hwkref failed' } } catch { throw }"

// Writes OUT in code page 932 from IN read as text in `ENCODING`, a .NET
// encoding; a byte order mark, if any, is read as such whatever it says.
#define FROM_TEXT(ENCODING)                                                    \
  BEFORE "[IO.File]::WriteAllBytes($out, $932.GetBytes("                       \
         "[IO.File]::ReadAllText($in, " ENCODING ")))" AFTER

// Changes the charset that PAGE declares, in a meta tag or an XML
// declaration, in double quotes, single quotes or none, from the name
// `NAME`, a .NET regular expression, to Shift_JIS. Code page 28591 reads
// and writes each byte as it is.
#define DECLARATION(NAME)                                                      \
  "$page = Convert-Path -LiteralPath 'PAGE'; $raw = "                          \
  "[Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText($page, "       \
  "([IO.File]::ReadAllText($page, $raw) -replace "                             \
  "'(?i)((charset|encoding)\\s*=\\s*[\"'']?)" NAME "', '${1}Shift_JIS'), "     \
  "$raw)"

const char *const UTF8 = DECLARATION("utf-?8");
const char *const UTF16 = DECLARATION("utf-?16(le|be)?");
const char *const EUC_JP = DECLARATION("(x-)?euc-?jp");

} // namespace

advice note_advice(note what) {
  switch (what) {
  case note::utf8_marked:
  case note::utf8:
    return {TO_CODE_PAGE_932, FROM_TEXT("[Text.Encoding]::UTF8"), UTF8};
  case note::utf16_marked:
  case note::utf16le:
    return {TO_CODE_PAGE_932, FROM_TEXT("[Text.Encoding]::Unicode"), UTF16};
  case note::utf16be:
    return {TO_CODE_PAGE_932, FROM_TEXT("[Text.Encoding]::BigEndianUnicode"),
            UTF16};
  case note::euc_jp:
    return {TO_CODE_PAGE_932, FROM_TEXT("[Text.Encoding]::GetEncoding(51932)"),
            EUC_JP};
  case note::mac_line_ends:
    // ReadAllLines ends a line at CR, LF or CR LF alike; WriteAllLines ends
    // each with CR LF.
    return {N_("make them CR LF first, then run hwkref on the result, in "
               "PowerShell:"),
            BEFORE "[IO.File]::WriteAllLines($out, [IO.File]::ReadAllLines("
                   "$in, $932), $932)" AFTER};
  case note::end_mark:
    return {N_("to convert it too, drop the 0x1A bytes first, then run hwkref "
               "on the result, in PowerShell:"),
            BEFORE "[IO.File]::WriteAllBytes($out, [byte[]]("
                   "[IO.File]::ReadAllBytes($in) -ne 26))" AFTER};
  case note::carriage_return:
    // As for old Mac line ends: each CR, LF and CR LF ends a line.
    return {N_("where such a CR ends a line, as an old Mac editor leaves "
               "it, make it CR LF first, then run hwkref on the result, in "
               "PowerShell:"),
            BEFORE "[IO.File]::WriteAllLines($out, [IO.File]::ReadAllLines("
                   "$in, $932), $932)" AFTER};
  }
  return {"", ""};
}

} // namespace hwkref::platform
