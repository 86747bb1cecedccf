// Retrying reads and writes that the system interrupted or deferred.
#ifndef HWKREF_TEXTSTREAM_RETRY_H
#define HWKREF_TEXTSTREAM_RETRY_H

#include "platform/platform.h"

namespace hwkref {

// Runs `transfer` until it moves bytes, meets the end, or fails. A signal
// that interrupts it is no failure, and neither is a non-blocking handle
// inherited from the parent that is not ready yet: that one is waited for.
// Returns the last result, whose status is then `done` or `failed`.
template <class Transfer>
platform::io_result retrying(platform::handle h, bool for_writing,
                             Transfer transfer) {
  for (;;) {
    platform::io_result result = transfer();
    switch (result.status) {
    case platform::outcome::interrupted:
      continue;
    case platform::outcome::would_block:
      platform::wait_until_ready(h, for_writing);
      continue;
    default:
      return result;
    }
  }
}

} // namespace hwkref

#endif
