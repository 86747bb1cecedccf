// How to convert input first on a POSIX system, with iconv, tr, sed and dd,
// which every such system has. Each command runs as pasted in sh (dash,
// which has no pipefail), bash and zsh alike: its steps are joined by &&
// through the file OUT, so that a step that fails, as iconv does at a
// character that CP932 lacks, such as ©, stops the command with its
// status, where a pipe would hand hwkref what came before the failure and
// end with hwkref's status 0.
#include "platform/platform.h"

namespace hwkref::platform {
namespace {

// The last step of every command: hwkref on what the steps before made.
#define THEN_HWKREF " > OUT && hwkref < OUT > PAGE"

// Changes the charset that PAGE declares, in a meta tag or an XML
// declaration, in double quotes, single quotes or none, from the name
// `NAME`, an extended regular expression, to Shift_JIS.
#define DECLARATION(NAME)                                                      \
  "sed -i -E \"s/((charset|encoding)[[:space:]]*=[[:space:]]*[\\\"']?)" NAME   \
  "/\\1Shift_JIS/I\" PAGE"

const char *const UTF8 = DECLARATION("utf-?8");
const char *const UTF16 = DECLARATION("utf-?16(le|be)?");
const char *const EUC_JP = DECLARATION("(x-)?euc-?jp");

} // namespace

advice note_advice(note what) {
  switch (what) {
  case note::utf8_marked:
    // GNU iconv stops at the mark, as CP932 has no character for it: dd
    // takes its 3 bytes off the file that iconv then reads on from.
    return {N_("convert it first, without the mark:"),
            "{ dd bs=3 count=1 of=/dev/null status=none && "
            "iconv -f UTF-8 -t CP932; } < IN" THEN_HWKREF,
            UTF8};
  case note::utf8:
    return {N_("convert it first:"), "iconv -f UTF-8 -t CP932 IN" THEN_HWKREF,
            UTF8};
  case note::utf16_marked:
    return {N_("convert it first:"), "iconv -f UTF-16 -t CP932 IN" THEN_HWKREF,
            UTF16};
  case note::utf16le:
    return {N_("convert it first:"),
            "iconv -f UTF-16LE -t CP932 IN" THEN_HWKREF, UTF16};
  case note::utf16be:
    return {N_("convert it first:"),
            "iconv -f UTF-16BE -t CP932 IN" THEN_HWKREF, UTF16};
  case note::euc_jp:
    return {N_("convert it first:"), "iconv -f EUC-JP -t CP932 IN" THEN_HWKREF,
            EUC_JP};
  case note::mac_line_ends:
    return {N_("make them LF first:"), "tr '\\r' '\\n' < IN" THEN_HWKREF};
  case note::end_mark:
    return {N_("to convert it too, drop the 0x1A bytes first:"),
            "tr -d '\\032' < IN" THEN_HWKREF};
  case note::carriage_return:
    // The CRs at the end of a line are its line end, CR LF or CR CR LF;
    // each other CR becomes an LF.
    return {N_("where such a CR ends a line, as an old Mac editor leaves "
               "it, make it an LF first:"),
            "sed 's/\\r*$//; s/\\r/\\n/g' IN" THEN_HWKREF};
  }
  return {"", ""};
}

} // namespace hwkref::platform
