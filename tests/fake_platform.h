// A scripted stand-in for the system, linked into the unit tests in place
// of the real platform layer. Each standard handle holds the input it will
// give, how reads and writes are cut, and where they fail.
#ifndef HWKREF_TESTS_FAKE_PLATFORM_H
#define HWKREF_TESTS_FAKE_PLATFORM_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hwkref::fake {

// The exception the fake's exit_process throws, so a test can catch it.
struct process_exit {
  int status;
};

// An outcome to give instead of the next transfer, as a signal or a
// non-blocking handle would.
struct hiccup {
  platform::outcome status;
  int error = 0;
};

inline constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

struct fake_handle {
  bool device = false;
  bool terminal = false;     // a terminal, where a person types
  // What `describe` is told, as the system's calls fail: when asking what
  // the handle is, where it stands in a regular file (ESPIPE: nowhere, as a
  // stream has no place), and how it was opened.
  int status_error = 0;
  int offset_error = 0;
  int flags_error = 0;
  bool regular = false;      // a regular file on a disk, described below
  std::uint64_t file = 0;    // which regular file: equal numbers, one file
  std::uint64_t offset = 0;  // where the handle stands in it
  std::uint64_t size = 0;    // its size
  std::size_t block_size = 4096;
  bool appends = false;      // every write goes to the end of the file

  std::string input;                    // what reads will give
  std::size_t read_position = 0;        // how much of it they gave
  std::vector<std::size_t> read_sizes;  // the most each read gives, in turn;
                                        // after the last, no limit
  std::size_t read_fails_at = NO_LIMIT; // reads fail once here
  int read_error = 5;                   // EIO
  std::deque<hiccup> read_hiccups;
  std::vector<hiccup> read_hiccups_each; // given in turn before every read
                                         // that reaches the input

  std::string output;                    // what writes took
  std::vector<std::size_t> write_sizes;  // the most each write takes
  std::size_t write_fails_at = NO_LIMIT; // writes fail once output is this long
  int write_error = 28;                  // ENOSPC
  std::deque<hiccup> write_hiccups;
  std::vector<hiccup> write_hiccups_each; // given in turn before every write
                                          // that reaches the output
  bool repeat_sizes = false; // read_sizes and write_sizes start over after
                             // the last, instead of ending in no limit
  int seek_error = 0;        // what moving to the end of the file returns
  int close_error = 0;       // what closing it returns

  std::vector<std::size_t> output_at_read; // output's length at each read
  std::vector<std::size_t> read_counts;    // what each read that reached
                                           // the input gave
  int reads = 0;
  int writes = 0;
  int waits = 0;
  int waits_for_writing = 0; // of those, the waits to write, not to read
  int seeks = 0;
  int describes = 0; // the times `describe` asked what the handle is
  int closes = 0;
  int failures = 0; // failed writes
  std::vector<std::size_t> write_ends; // output's length after each write
  bool closed = false; // every read and write fails with EBADF

  // How many of the hiccups before every read and write were given since
  // the last transfer that reached the data.
  std::size_t read_each_given = 0;
  std::size_t write_each_given = 0;
};

struct fake_system {
  fake_handle handles[3];
  std::vector<unsigned char> mode_block;
  int reads_after_write_failure = 0;
};

// The system the fake platform acts on; reset it before each case.
fake_system &system();
void reset();

} // namespace hwkref::fake

#endif
