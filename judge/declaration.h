// The charset that a page declares of itself, looked for as browsers do:
// an HTML <meta charset>, a <meta http-equiv="Content-Type"
// content="...; charset=...">, or an XML declaration's encoding.
#ifndef HWKREF_JUDGE_DECLARATION_H
#define HWKREF_JUDGE_DECLARATION_H

#include "judge/readings.h"

namespace hwkref {

enum class declared { nothing, other, shift_jis, utf8, euc_jp, utf16, utf16le,
                      utf16be };

// Returns the charset that the first declaration in `data` names, case
// aside. The markup of a page in UTF-16 is ASCII with a NUL beside each
// byte, so NUL bytes are passed over.
declared declared_charset(bytes data);

} // namespace hwkref

#endif
