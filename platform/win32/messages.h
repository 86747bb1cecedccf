// What the Windows platform's system operations need to know of the
// messages' language.
#ifndef HWKREF_PLATFORM_WIN32_MESSAGES_H
#define HWKREF_PLATFORM_WIN32_MESSAGES_H

namespace hwkref::platform::win32 {

// Returns the language that the system's reasons are asked in, as
// FormatMessageW takes it: 0, the user's own, where the messages are in
// the user's language, or US English where they are in English, so that a
// message is in one language from end to end. Called after `translate`.
unsigned short reason_language();

} // namespace hwkref::platform::win32

#endif
