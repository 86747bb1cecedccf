#include "tests/fake_platform.h"

#include "platform/posix/describe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace hwkref::fake {

namespace {
fake_system the_system;

constexpr int EBADF_CODE = 9;

// Returns the fake handle behind `h`; the fake's handles are 0, 1 and 2.
fake_handle &lookup(platform::handle h) {
  if (h < 0 || h > 2)
    throw std::logic_error("unknown handle");
  return the_system.handles[h];
}

// Returns the next of `sizes`, the most one transfer may move; past the
// last, the first again when `repeat`, else no limit.
std::size_t next_limit(const std::vector<std::size_t> &sizes, int index,
                       bool repeat = false) {
  auto i = static_cast<std::size_t>(index);
  if (repeat && !sizes.empty())
    i %= sizes.size();
  return i < sizes.size() ? sizes[i] : NO_LIMIT;
}

// Takes a pending hiccup, if any, into `result`. Returns whether it did.
bool take_hiccup(std::deque<hiccup> &hiccups, platform::io_result &result) {
  if (hiccups.empty())
    return false;
  result = {hiccups.front().status, 0, hiccups.front().error};
  hiccups.pop_front();
  return true;
}

// Takes the next of the hiccups that come before every transfer into
// `result`, counting them in `given`. Returns whether it did; when it did
// not, the transfer goes ahead and the next one gets them all again.
bool take_each(const std::vector<hiccup> &each, std::size_t &given,
               platform::io_result &result) {
  if (given == each.size()) {
    given = 0;
    return false;
  }
  result = {each[given].status, 0, each[given].error};
  ++given;
  return true;
}

} // namespace

fake_system &system() { return the_system; }
void reset() { the_system = fake_system{}; }

} // namespace hwkref::fake

namespace hwkref::platform {

using fake::lookup;

handle standard_handle(int index) { return index; }

handle_info describe(handle h) {
  // The fake's answers to the questions describe_descriptor asks, as the
  // system's calls give them.
  struct {
    // Returns -1 with `error` in errno.
    static int fail(int error) {
      errno = error;
      return -1;
    }
    int status(int fd, struct stat &status) {
      const fake::fake_handle &f = lookup(fd);
      if (f.closed || f.status_error != 0)
        return fail(f.closed ? fake::EBADF_CODE : f.status_error);
      status = {};
      status.st_mode = f.regular ? S_IFREG : f.device ? S_IFCHR : S_IFIFO;
      status.st_ino = f.file;
      status.st_size = static_cast<off_t>(f.size);
      status.st_blksize = static_cast<blksize_t>(f.block_size);
      return 0;
    }
    off_t offset(int fd) {
      const fake::fake_handle &f = lookup(fd);
      return f.offset_error != 0 ? fail(f.offset_error)
                                 : static_cast<off_t>(f.offset);
    }
    int flags(int fd) {
      const fake::fake_handle &f = lookup(fd);
      return f.flags_error != 0 ? fail(f.flags_error)
                                : O_RDWR | (f.appends ? O_APPEND : 0);
    }
  } system;
  ++lookup(h).describes;
  return describe_descriptor(system, static_cast<int>(h));
}

bool is_terminal(handle h) { return lookup(h).terminal; }

bool same_place(handle a, handle b) {
  return lookup(a).regular && lookup(b).regular &&
         lookup(a).file == lookup(b).file;
}

void prepare_process() {}

std::span<const unsigned char> inherited_mode_block() {
  return fake::the_system.mode_block;
}

io_result read(handle h, unsigned char *buffer, std::size_t size) {
  fake::fake_handle &f = lookup(h);
  f.output_at_read.push_back(fake::the_system.handles[1].output.size());
  if (fake::the_system.handles[1].failures > 0)
    ++fake::the_system.reads_after_write_failure;
  io_result result;
  if (fake::take_hiccup(f.read_hiccups, result) ||
      fake::take_each(f.read_hiccups_each, f.read_each_given, result))
    return result;
  if (f.closed)
    return {outcome::failed, 0, fake::EBADF_CODE};
  if (f.read_position >= f.read_fails_at)
    return {outcome::failed, 0, f.read_error};
  std::size_t count = std::min(
      {size, fake::next_limit(f.read_sizes, f.reads, f.repeat_sizes),
       f.input.size() - f.read_position, f.read_fails_at - f.read_position});
  ++f.reads;
  f.read_counts.push_back(count);
  std::memcpy(buffer, f.input.data() + f.read_position, count);
  f.read_position += count;
  return {outcome::done, count, 0};
}

io_result write(handle h, const unsigned char *buffer, std::size_t size) {
  fake::fake_handle &f = lookup(h);
  io_result result;
  if (fake::take_hiccup(f.write_hiccups, result) ||
      fake::take_each(f.write_hiccups_each, f.write_each_given, result))
    return result;
  if (f.closed || f.output.size() >= f.write_fails_at) {
    ++f.failures;
    return {outcome::failed, 0, f.closed ? fake::EBADF_CODE : f.write_error};
  }
  std::size_t count =
      std::min({size, fake::next_limit(f.write_sizes, f.writes, f.repeat_sizes),
                f.write_fails_at - f.output.size()});
  ++f.writes;
  f.output.append(reinterpret_cast<const char *>(buffer), count);
  f.write_ends.push_back(f.output.size());
  return {outcome::done, count, 0};
}

void wait_until_ready(handle h, bool for_writing) {
  ++lookup(h).waits;
  if (for_writing)
    ++lookup(h).waits_for_writing;
}

int seek_to_end(handle h) {
  ++lookup(h).seeks;
  return lookup(h).seek_error;
}

int close(handle h) {
  ++lookup(h).closes;
  return lookup(h).close_error;
}

std::size_t error_text(int error, char *out, std::size_t size) {
  std::string text = std::strerror(error);
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return length;
}

const bool LINES_END_IN_CR_LF = false;

void exit_process(int status) { throw fake::process_exit{status}; }

} // namespace hwkref::platform
