// What the POSIX platform's system operations need of the messages'
// language.
#ifndef HWKREF_PLATFORM_POSIX_MESSAGES_H
#define HWKREF_PLATFORM_POSIX_MESSAGES_H

#include <cstddef>

namespace hwkref::platform::posix {

// Sets apart `reason`, the C library's text for `error` of `length` bytes
// in `out` of `size` bytes, where the messages are in another language
// than English and the C library has the reason in English alone (its
// translations are missing, or lack it): the translation of the quotes
// goes round it, so that each language's text reads whole. Returns the
// new length. Called after `translate`.
std::size_t set_apart_english_reason(int error, char *out, std::size_t length,
                                     std::size_t size);

} // namespace hwkref::platform::posix

#endif
