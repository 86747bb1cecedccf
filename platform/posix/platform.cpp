// The system operations on POSIX: the standard handles are descriptors 0, 1
// and 2, and there is no inherited mode table.
#include "platform/platform.h"
#include "platform/posix/describe.h"
#include "platform/posix/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hwkref::platform {
namespace {

// Returns the result of a read or write that returned `count`.
io_result result_of(ssize_t count) {
  if (count >= 0)
    return {outcome::done, static_cast<std::size_t>(count), 0};
  if (errno == EINTR)
    return {outcome::interrupted, 0, errno};
  if (errno == EAGAIN || errno == EWOULDBLOCK)
    return {outcome::would_block, 0, errno};
  return {outcome::failed, 0, errno};
}

} // namespace

handle standard_handle(int index) { return index; }

handle_info describe(handle h) {
  // The system's answers, as describe_descriptor asks for them.
  struct {
    int status(int fd, struct stat &status) { return fstat(fd, &status); }
    off_t offset(int fd) { return lseek(fd, 0, SEEK_CUR); }
    int flags(int fd) { return fcntl(fd, F_GETFL); }
  } system;
  return describe_descriptor(system, static_cast<int>(h));
}

bool is_terminal(handle h) { return isatty(static_cast<int>(h)) == 1; }

bool same_place(handle a, handle b) {
  struct stat first, second;
  if (fstat(static_cast<int>(a), &first) != 0 ||
      fstat(static_cast<int>(b), &second) != 0)
    return false;
  // A pipe, a socket and a file are one by their number; a terminal also
  // by its device, which /dev/tty and the terminal's own name share.
  return (first.st_dev == second.st_dev && first.st_ino == second.st_ino) ||
         (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
          first.st_rdev == second.st_rdev);
}

void prepare_process() {
  // Past the file size limit (ulimit -f) a write fails with EFBIG once
  // SIGXFSZ is ignored; at its default the signal ends the process without
  // a word.
  signal(SIGXFSZ, SIG_IGN);
}

std::span<const unsigned char> inherited_mode_block() { return {}; }

io_result read(handle h, unsigned char *buffer, std::size_t size) {
  return result_of(::read(static_cast<int>(h), buffer, size));
}

io_result write(handle h, const unsigned char *buffer, std::size_t size) {
  io_result result = result_of(::write(static_cast<int>(h), buffer, size));
  // A write that takes nothing would be retried for ever.
  if (result.status == outcome::done && result.count == 0 && size > 0)
    return {outcome::failed, 0, EIO};
  return result;
}

void wait_until_ready(handle h, bool for_writing) {
  pollfd entry{static_cast<int>(h),
               static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
  // An error or a hang-up also wakes it; the next read or write reports it.
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

int seek_to_end(handle h) {
  return lseek(static_cast<int>(h), 0, SEEK_END) < 0 ? errno : 0;
}

int close(handle h) {
  if (::close(static_cast<int>(h)) == 0 || errno == EBADF)
    return 0;
  return errno;
}

std::size_t error_text(int error, char *out, std::size_t size) {
  if (size == 0)
    return 0;
  const char *text = std::strerror(error);
  std::size_t length = std::strlen(text);
  if (length >= size)
    length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return posix::set_apart_english_reason(error, out, length, size);
}

const bool LINES_END_IN_CR_LF = false;

void exit_process(int status) { _exit(status); }

} // namespace hwkref::platform
