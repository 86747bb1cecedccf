// What the Windows platform layer says of the handles it is given: which
// file a handle names, whether it may only append, and where it stands.
// Run under Wine, with handles the test opens itself.
//
// Usage: platform_test
// It works in the current directory, prints PASS or FAIL for each check,
// and exits with status 1 when any fails.
#include "platform/platform.h"
#include "platform/win32/file_identity.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

int failures = 0;

// Prints the outcome of the check `name`, counting a failure.
void check(bool passed, const char *name) {
  std::printf("%s %s\n", passed ? "PASS" : "FAIL", name);
  failures += !passed;
}

// Returns a handle to the file `name`, opened with `access`.
HANDLE open_file(const char *name, DWORD access) {
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

using hwkref::platform::same_file;

// Returns what the platform layer says of `h`.
hwkref::platform::handle_info describe(HANDLE h) {
  return hwkref::platform::describe(
      reinterpret_cast<hwkref::platform::handle>(h));
}

// Returns which file `h` names by the numbers the platform layer falls back
// on where the system lacks the wider ones, or nothing where it could not
// tell.
std::optional<hwkref::platform::regular_file> by_file_number(HANDLE h) {
  hwkref::platform::regular_file file{};
  if (!hwkref::platform::win32::identify_by_file_number(
          reinterpret_cast<hwkref::platform::handle>(h), file))
    return std::nullopt;
  return file;
}

} // namespace

int main() {
  const std::string text = "0123456789";
  HANDLE writer = open_file("one", GENERIC_WRITE);
  DWORD written = 0;
  WriteFile(writer, text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
  HANDLE reader = open_file("one", GENERIC_READ);
  HANDLE appender = open_file("one", FILE_APPEND_DATA | SYNCHRONIZE);
  HANDLE other = open_file("two", GENERIC_READ);
  DWORD got = 0;
  char first[4];
  ReadFile(reader, first, sizeof first, &got, nullptr);

  auto read = describe(reader);
  auto write = describe(writer);
  auto append = describe(appender);
  auto another = describe(other);
  check(read.file && write.file && append.file && another.file,
        "every handle is a regular file");
  if (failures != 0)
    return 1;
  check(same_file(*read.file, *write.file) &&
            same_file(*read.file, *append.file),
        "three handles of one file name one file");
  check(!same_file(*read.file, *another.file), "two files are two");
  const auto read_number = by_file_number(reader);
  const auto write_number = by_file_number(writer);
  const auto append_number = by_file_number(appender);
  const auto other_number = by_file_number(other);
  check(read_number && write_number && append_number && other_number &&
            same_file(*read_number, *write_number) &&
            same_file(*read_number, *append_number) &&
            !same_file(*read_number, *other_number),
        "without the wider numbers, the volume's serial number and the "
        "file's number tell one file from two");
  check(read.file->offset == 4 && write.file->offset == 10,
        "each handle stands where it read or wrote to");
  check(read.file->size == 10, "the size is the file's");
  check(append.file->appends && !write.file->appends && !read.file->appends,
        "only a handle opened to append alone appends");
  check(!read.device && read.error == 0, "a file is no device, and no error");
  return failures == 0 ? 0 : 1;
}
