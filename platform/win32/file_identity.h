// Which file a Windows handle names, by the numbers that every Windows
// since Vista gives, which the program falls back on where the system
// lacks the wider ones; the Windows platform test asks for them too, as
// Wine has both.
#ifndef HWKREF_PLATFORM_WIN32_FILE_IDENTITY_H
#define HWKREF_PLATFORM_WIN32_FILE_IDENTITY_H

#include "platform/platform.h"

namespace hwkref::platform::win32 {

// Sets the volume and index of `file` from the file `h` names: the
// volume's 32-bit serial number and the file's 64-bit number there, asked
// in ways that need no access right on the handle. Returns whether the
// system told them.
bool identify_by_file_number(handle h, regular_file &file);

} // namespace hwkref::platform::win32

#endif
