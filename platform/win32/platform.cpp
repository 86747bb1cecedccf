// The system operations on Windows: the standard handles are the process's
// HANDLEs, read and written with ReadFile and WriteFile. The C runtime's
// descriptors and streams are never used, so its own text mode never sees
// the bytes: the stream layer does all of that on the raw handles.
#include "platform/platform.h"
#include "platform/win32/file_identity.h"
#include "platform/win32/messages.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

namespace hwkref::platform {
namespace {

// Consoles before Windows 8 refuse a single write much over 32 KiB with
// ERROR_NOT_ENOUGH_MEMORY, and the stream layer hands over its whole output
// buffer at a time; a shorter write is simply continued by the layer.
constexpr DWORD CONSOLE_WRITE_LIMIT = 32 * 1024 - 1;

// Returns `h` as the system's HANDLE.
HANDLE native(handle h) { return reinterpret_cast<HANDLE>(h); }

// Returns `size` cut to what one ReadFile or WriteFile can move.
DWORD transfer_size(std::size_t size) {
  return size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
}

// Returns a failed transfer with the system's code `error`.
io_result failure(DWORD error) {
  return {outcome::failed, 0, static_cast<int>(error)};
}

// Copies as much of `length` bytes of `text` as fits into `out` of `size`
// bytes (at least 1), NUL-terminated. Returns the length copied.
std::size_t copy_cut(const char *text, std::size_t length, char *out,
                     std::size_t size) {
  if (length >= size)
    length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

// Writes "Unknown error <error>" into `out`, for a code the system has no
// text for. Returns its length.
std::size_t unknown_error_text(DWORD error, char *out, std::size_t size) {
  char text[32] = "Unknown error ";
  std::size_t length = std::strlen(text);
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + error % 10);
    error /= 10;
  } while (error != 0);
  while (count > 0)
    text[length++] = digits[--count];
  return copy_cut(text, length, out, size);
}

// The classes of NtQueryInformationFile asked here, neither of which needs
// an access right on the handle.
constexpr ULONG FILE_INTERNAL_INFORMATION = 6; // the file's 64-bit number
constexpr ULONG FILE_ACCESS_INFORMATION = 8;   // the access granted

// Asks the system for the information of class `kind` of the file `h`
// names, into `out` of `size` bytes. ntdll alone gives these, and is looked
// up when needed, so that the program imports no more than KERNEL32 and the
// C runtime. Returns whether it answered.
bool query_file(HANDLE h, ULONG kind, void *out, ULONG size) {
  using query_information =
      LONG(WINAPI *)(HANDLE, void *, void *, ULONG, ULONG);
  static const auto query = reinterpret_cast<query_information>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                  "NtQueryInformationFile")));
  // The layout of IO_STATUS_BLOCK.
  struct {
    void *status;
    ULONG_PTR information;
  } io{};
  return query != nullptr && query(h, &io, out, size, kind) >= 0;
}

// Returns whether `h` was opened to append alone: with FILE_APPEND_DATA
// but not FILE_WRITE_DATA, so that the system puts every write at the end
// of the file, wherever the handle stands. Only the handle's granted
// access tells.
bool appends_only(HANDLE h) {
  ACCESS_MASK granted = 0;
  if (!query_file(h, FILE_ACCESS_INFORMATION, &granted, sizeof granted))
    return false;
  return (granted & FILE_APPEND_DATA) != 0 && (granted & FILE_WRITE_DATA) == 0;
}

// Sets which file `h` names in `file`: the volume's 64-bit serial number
// and the file's 128-bit number, which ReFS needs to tell its files apart;
// where the system lacks them (before Windows 8), the numbers of
// `identify_by_file_number`. Neither asks for an access right, which a
// handle opened to append alone lacks. Returns whether the system told.
bool identify(HANDLE h, regular_file &file) {
  FILE_ID_INFO identity;
  if (!GetFileInformationByHandleEx(h, FileIdInfo, &identity, sizeof identity))
    return win32::identify_by_file_number(reinterpret_cast<handle>(h), file);
  file.volume = identity.VolumeSerialNumber;
  std::memcpy(file.index, identity.FileId.Identifier, sizeof file.index);
  return true;
}

} // namespace

bool win32::identify_by_file_number(handle h, regular_file &file) {
  DWORD serial = 0;
  std::uint64_t number = 0;
  if (!GetVolumeInformationByHandleW(native(h), nullptr, 0, &serial, nullptr,
                                     nullptr, nullptr, 0) ||
      !query_file(native(h), FILE_INTERNAL_INFORMATION, &number, sizeof number))
    return false;
  file.volume = serial;
  file.index[0] = number;
  file.index[1] = 0;
  return true;
}

handle standard_handle(int index) {
  static constexpr DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                  STD_ERROR_HANDLE};
  // A process started without a handle gets NULL, on which every read or
  // write fails with ERROR_INVALID_HANDLE, much as a closed descriptor does.
  return reinterpret_cast<handle>(GetStdHandle(ids[index]));
}

handle_info describe(handle h) {
  handle_info info;
  switch (GetFileType(native(h))) {
  case FILE_TYPE_CHAR:
    info.device = true;
    return info;
  case FILE_TYPE_DISK:
    break;
  default:
    // A pipe, or no handle at all, whose transfers report it.
    return info;
  }
  LARGE_INTEGER zero{};
  LARGE_INTEGER offset{};
  LARGE_INTEGER size{};
  regular_file file{};
  // Wine cannot say this of the files that a Unix shell opened for it:
  // such a file is taken for what can be known of it, a file of some other
  // kind, as the transfers work on it all the same. So is a file that has
  // no place to stand in, a stream; but which file it is is asked first,
  // so that such a file is still known for the same file as the other
  // handle.
  if (!identify(native(h), file))
    return info;
  info.identity = file_identity{file.volume, {file.index[0], file.index[1]}};
  if (!SetFilePointerEx(native(h), zero, &offset, FILE_CURRENT) ||
      !GetFileSizeEx(native(h), &size))
    return info;
  file.offset = static_cast<std::uint64_t>(offset.QuadPart);
  file.size = static_cast<std::uint64_t>(size.QuadPart);
  file.block_size = 4096;
  file.appends = appends_only(native(h));
  // The size of a write that the volume handles best; NTFS and Wine's
  // files without the information take the 4 KiB of a memory page.
  FILE_STORAGE_INFO storage{};
  if (GetFileInformationByHandleEx(native(h), FileStorageInfo, &storage,
                                   sizeof storage) &&
      storage.PhysicalBytesPerSectorForPerformance != 0)
    file.block_size = storage.PhysicalBytesPerSectorForPerformance;
  info.file = file;
  return info;
}

bool is_terminal(handle h) {
  DWORD mode;
  return GetConsoleMode(native(h), &mode) != 0;
}

bool same_place(handle a, handle b) {
  // A process has one console; files are one by their number. An
  // anonymous pipe has no number to ask every Windows for, so two pipes
  // are taken for two.
  if (is_terminal(a) && is_terminal(b))
    return true;
  if (GetFileType(native(a)) != FILE_TYPE_DISK ||
      GetFileType(native(b)) != FILE_TYPE_DISK)
    return false;
  regular_file first{}, second{};
  return identify(native(a), first) && identify(native(b), second) &&
         same_file(first, second);
}

void prepare_process() {}

std::span<const unsigned char> inherited_mode_block() {
  // The block lives in the process parameters, which last as long as the
  // process does.
  STARTUPINFOA info;
  GetStartupInfoA(&info);
  if (info.cbReserved2 == 0 || info.lpReserved2 == nullptr)
    return {};
  return {info.lpReserved2, info.cbReserved2};
}

io_result read(handle h, unsigned char *buffer, std::size_t size) {
  DWORD count = 0;
  // Cleared so that a console read cut short by Ctrl+C, which may succeed
  // with nothing read, can be told from the end of input.
  SetLastError(ERROR_SUCCESS);
  if (ReadFile(native(h), buffer, transfer_size(size), &count, nullptr)) {
    if (count == 0 && size > 0 && GetLastError() == ERROR_OPERATION_ABORTED)
      return {outcome::interrupted, 0, ERROR_OPERATION_ABORTED};
    return {outcome::done, count, 0};
  }
  DWORD error = GetLastError();
  switch (error) {
  case ERROR_BROKEN_PIPE: // every writer of the pipe has closed it
  case ERROR_HANDLE_EOF:
    return {outcome::done, 0, 0};
  case ERROR_OPERATION_ABORTED: // Ctrl+C on a console: its handler decides
    return {outcome::interrupted, 0, static_cast<int>(error)};
  case ERROR_NO_DATA: // a pipe in PIPE_NOWAIT mode that is empty for now
    return {outcome::would_block, 0, static_cast<int>(error)};
  default:
    return failure(error);
  }
}

io_result write(handle h, const unsigned char *buffer, std::size_t size) {
  DWORD limit = transfer_size(size);
  const DWORD type = GetFileType(native(h));
  if (limit > CONSOLE_WRITE_LIMIT && type == FILE_TYPE_CHAR)
    limit = CONSOLE_WRITE_LIMIT;
  for (;;) {
    DWORD count = 0;
    // A pipe whose reader has gone fails here with ERROR_NO_DATA or
    // ERROR_BROKEN_PIPE: the output has nowhere to go.
    if (!WriteFile(native(h), buffer, limit, &count, nullptr))
      return failure(GetLastError());
    if (count > 0 || size == 0)
      return {outcome::done, count, 0};
    // Anything but a pipe that takes nothing would be retried for ever.
    if (type != FILE_TYPE_PIPE)
      return failure(ERROR_WRITE_FAULT);
    // A pipe in PIPE_NOWAIT mode takes nothing, and still succeeds, when
    // it is full, or (under Wine) when it lacks room for the whole write,
    // which a write larger than its buffer never finds: less is tried
    // first, down to a byte, before it counts as not ready, as an empty
    // one does for a read.
    if (limit == 1)
      return {outcome::would_block, 0, ERROR_NO_DATA};
    limit /= 2;
  }
}

void wait_until_ready(handle, bool) {
  // Only a PIPE_NOWAIT pipe, empty or full, asks for a wait, and such a pipe
  // cannot be waited on: give the other end a moment instead.
  Sleep(1);
}

int seek_to_end(handle h) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(native(h), zero, nullptr, FILE_END)
             ? 0
             : static_cast<int>(GetLastError());
}

int close(handle h) {
  if (CloseHandle(native(h)))
    return 0;
  DWORD error = GetLastError();
  return error == ERROR_INVALID_HANDLE ? 0 : static_cast<int>(error);
}

std::size_t error_text(int error, char *out, std::size_t size) {
  if (size == 0)
    return 0;
  auto code = static_cast<DWORD>(error);
  wchar_t *text = nullptr;
  // The system's text comes in the language of the message around it, in
  // UTF-8 as the program's messages are put together.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, win32::reason_language(),
      reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr)
    return unknown_error_text(code, out, size);
  // The system's messages end in CR LF; the caller writes its own line end.
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r'))
    --length;
  char utf8[1024];
  int converted =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8,
                          sizeof utf8, nullptr, nullptr);
  LocalFree(text);
  if (converted <= 0)
    return unknown_error_text(code, out, size);
  return copy_cut(utf8, static_cast<std::size_t>(converted), out, size);
}

const bool LINES_END_IN_CR_LF = true;

void exit_process(int status) { ExitProcess(static_cast<UINT>(status)); }

} // namespace hwkref::platform
