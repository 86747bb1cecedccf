// What a descriptor is, worked out from the system's answers about it: the
// program asks the real system, and the unit tests the fake one, so that
// both follow the same rules.
#ifndef HWKREF_PLATFORM_POSIX_DESCRIBE_H
#define HWKREF_PLATFORM_POSIX_DESCRIBE_H

#include "platform/platform.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace hwkref::platform {

// Returns what descriptor `fd` is, asking `system` in turn what it is
// (`status`, as fstat answers), where it stands (`offset`, as lseek to
// SEEK_CUR) and how it was opened (`flags`, as fcntl's F_GETFL), each
// failing as those calls do, with the error in errno. Each question is
// asked only while the answers before it leave a regular file.
template <class System>
handle_info describe_descriptor(System &system, int fd) {
  handle_info info;
  struct stat status;
  if (system.status(fd, status) != 0) {
    // A descriptor that is not open is no failure: its transfers say so.
    if (errno != EBADF)
      info.error = errno;
    return info;
  }
  info.device = S_ISCHR(status.st_mode);
  if (!S_ISREG(status.st_mode))
    return info;
  info.identity = file_identity{static_cast<std::uint64_t>(status.st_dev),
                                {static_cast<std::uint64_t>(status.st_ino), 0}};
  const off_t offset = system.offset(fd);
  if (offset < 0) {
    // A regular file that has no place to stand in is a stream, as a kernel
    // trace pipe or a FUSE file opened non-seekable is: it is taken as a
    // pipe is, with no output held back before its reads.
    if (errno != ESPIPE)
      info.error = errno;
    return info;
  }
  const int flags = system.flags(fd);
  if (flags < 0) {
    info.error = errno;
    return info;
  }
  info.file = regular_file{info.identity->volume,
                           {info.identity->index[0], 0},
                           static_cast<std::uint64_t>(offset),
                           static_cast<std::uint64_t>(status.st_size),
                           static_cast<std::size_t>(status.st_blksize),
                           (flags & O_APPEND) != 0};
  return info;
}

} // namespace hwkref::platform

#endif
