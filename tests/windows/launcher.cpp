// Starts hwkref.exe the way a C runtime parent does when it hands down the
// modes of its handles, and checks that the program takes them. The table
// goes in STARTUPINFOA's cbReserved2 and lpReserved2: a 4-byte little-endian
// count n, then n mode bytes, then n handles, 4 bytes each as 32-bit C
// runtimes pass them, or 8 bytes each as 64-bit ones do.
//
// Every case sets STARTF_USESTDHANDLES as well, so that the child's standard
// handles are files the launcher chose rather than its own. Where the table
// gives a handle, the standard one is a decoy that must stay untouched,
// which shows that the table's handle was used; where the table says
// nothing, or must be ignored, the standard handle is the one that must be
// used. All of them are inheritable and the child inherits handles, so the
// values in the table name the same files in the child.
//
// Three more cases hand the program pipes that Windows itself made, which
// end as Windows pipes do: input whose writer has closed it, where ReadFile
// fails with ERROR_BROKEN_PIPE at the end, and output whose reader has gone.
// The Unix pipes that the end-to-end tests hand a program under Wine end
// otherwise. The third is output into a named pipe in PIPE_NOWAIT mode with
// a small buffer, drained slowly: a WriteFile that finds it full succeeds
// having written nothing, and the program must wait and write again.
//
// Usage: launcher PROGRAM
// It works in the current directory, prints PASS or FAIL for each case, and
// exits with status 1 when any case fails.
//
// Usage: launcher --version-resource VERSION PROGRAM
// Checks instead that PROGRAM's version resource gives VERSION, as Windows
// shows it in the file's properties, and exits with status 1 if not.
//
// Usage: launcher --console-code-page PROGRAM
// Under a Japanese interface language, runs PROGRAM with an argument in a
// console of each code page of a table, its standard error a file, and
// checks that the message is in Japanese only where the code page holds
// it, and never in question marks. Exits with status 77 where the
// interface language is not Japanese.
#include "textstream/report.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr unsigned char BINARY = 0x00;
constexpr unsigned char TEXT = 0x80;
constexpr unsigned char APPEND = 0x20;

// The files a case can hand to the child, and then the pipes.
enum file {
  INPUT,
  OUTPUT,
  ERRORS,
  DECOY_INPUT,
  DECOY_OUTPUT,
  PIPED_INPUT,     // holds the input, its write end closed
  ORPHAN_OUTPUT,   // its read end closed
  NOWAIT_OUTPUT,   // a PIPE_NOWAIT pipe that the launcher drains slowly
  INPUT_APPENDED,  // the input file again, opened to append
  INPUT_REWRITTEN, // the input file again, opened to read and write
  OUTPUT_APPENDED, // the output file, opened to append alone
  NO_FILE
};
constexpr int FILE_COUNT = PIPED_INPUT;
constexpr int HANDLE_COUNT = NO_FILE;
const char *const FILE_NAMES[FILE_COUNT] = {"input", "output", "errors",
                                            "decoy-input", "decoy-output"};
const std::string DECOY_TEXT = "decoy\n";

struct entry {
  unsigned char mode;
  file target;
};

struct launch_case {
  const char *name;
  std::array<file, 3> standard;  // the child's standard handles
  std::vector<entry> table = {}; // the mode table handed down; none if empty
  bool wide = false;             // 8-byte handles: the block is 4 + 9n long
  bool spoil_length = false;     // one byte more: not 4 + 5n nor 4 + 9n long
  std::string existing = "";     // what the output file holds beforehand
  std::string input = "";
  std::string want = ""; // what the output file must hold afterwards
  DWORD want_status = 0;
  std::string want_errors = ""; // standard error, whole when it ends in a
                                // line end, else how it starts
};

// Every case reads this: a katakana byte, a CR LF, a 0x1A and a lone CR.
const std::string SAMPLE = "\xB1"
                           "a\r\n\x1A"
                           "b\rc\n";
// SAMPLE through binary-mode input and output: only the katakana changes.
const std::string SAMPLE_BINARY = "&#65393;a\r\n\x1A"
                                  "b\rc\n";
// SAMPLE through text-mode input and output: the 0x1A ends the input.
const std::string SAMPLE_TEXT = "&#65393;a\r\n";
// What SAMPLE through text-mode input gets on standard error, at the end,
// with status 1: text followed the 0x1A. The note as the program writes it
// on Windows.
const std::string SAMPLE_TEXT_NOTE = [] {
  char text[4096];
  return std::string(text, hwkref::note_text(hwkref::platform::note::end_mark,
                                             text, sizeof text)) +
         "\r\n";
}();
// SAMPLE through binary-mode input and text-mode output.
const std::string SAMPLE_BINARY_IN_TEXT_OUT = "&#65393;a\r\r\n\x1A"
                                              "b\rc\r\n";

// Lines enough to fill a pipe's buffer many times over, and what they
// become.
const std::string NOWAIT_INPUT = [] {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "\xB1 line\n";
  return text;
}();
const std::string NOWAIT_OUTPUT_TEXT = [] {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "&#65393; line\r\n";
  return text;
}();

// Reads `server`, a PIPE_NOWAIT pipe, slowly until its writer has closed
// it or a minute has passed. Returns what it read.
std::string drain_slowly(HANDLE server) {
  std::string got;
  char chunk[4096];
  const ULONGLONG deadline = GetTickCount64() + 60 * 1000;
  while (GetTickCount64() < deadline) {
    DWORD count = 0;
    if (ReadFile(server, chunk, sizeof chunk, &count, nullptr)) {
      got.append(chunk, count);
    } else if (GetLastError() != ERROR_NO_DATA) {
      break; // ERROR_BROKEN_PIPE: the writer has closed it
    }
    Sleep(2);
  }
  return got;
}

// Returns the table of `standard_modes` for the three standard streams on
// the input, output and error files, followed by `extra` entries that name
// no file.
std::vector<entry> table_of(const unsigned char (&standard_modes)[3],
                            std::size_t extra = 0) {
  std::vector<entry> table = {{standard_modes[0], INPUT},
                              {standard_modes[1], OUTPUT},
                              {standard_modes[2], ERRORS}};
  table.resize(table.size() + extra, entry{TEXT, NO_FILE});
  return table;
}

// The standard handles of the cases whose table must be used instead.
constexpr std::array<file, 3> DECOYS = {DECOY_INPUT, DECOY_OUTPUT, ERRORS};

std::vector<launch_case> cases() {
  return {
      {.name = "binary input and output",
       .standard = DECOYS,
       .table = table_of({BINARY, BINARY, TEXT}),
       .input = SAMPLE,
       .want = SAMPLE_BINARY},
      {.name = "append to output",
       .standard = DECOYS,
       .table = table_of({TEXT, TEXT | APPEND, TEXT}),
       .existing = "existing content, longer than the output\r\n",
       .input = "\xB1\n",
       .want = "existing content, longer than the output\r\n&#65393;\r\n"},
      {.name = "table of 60 entries",
       .standard = DECOYS,
       .table = table_of({BINARY, BINARY, TEXT}, 57),
       .input = SAMPLE,
       .want = SAMPLE_BINARY},
      {.name = "block of the wrong length ignored",
       .standard = {INPUT, OUTPUT, ERRORS},
       .table = {{BINARY, DECOY_INPUT}, {BINARY, DECOY_OUTPUT}, {TEXT, ERRORS}},
       .spoil_length = true,
       .input = SAMPLE,
       .want = SAMPLE_TEXT,
       .want_status = 1,
       .want_errors = SAMPLE_TEXT_NOTE},
      {.name = "64-bit table: binary input and output",
       .standard = DECOYS,
       .table = table_of({BINARY, BINARY, TEXT}),
       .wide = true,
       .input = SAMPLE,
       .want = SAMPLE_BINARY},
      {.name = "64-bit table: append to output",
       .standard = DECOYS,
       .table = table_of({TEXT, TEXT | APPEND, TEXT}),
       .wide = true,
       .existing = "existing content, longer than the output\r\n",
       .input = "\xB1\n",
       .want = "existing content, longer than the output\r\n&#65393;\r\n"},
      {.name = "64-bit table of 60 entries",
       .standard = DECOYS,
       .table = table_of({BINARY, BINARY, TEXT}, 57),
       .wide = true,
       .input = SAMPLE,
       .want = SAMPLE_BINARY},
      {.name = "64-bit block of the wrong length ignored",
       .standard = {INPUT, OUTPUT, ERRORS},
       .table = {{BINARY, DECOY_INPUT}, {BINARY, DECOY_OUTPUT}, {TEXT, ERRORS}},
       .wide = true,
       .spoil_length = true,
       .input = SAMPLE,
       .want = SAMPLE_TEXT,
       .want_status = 1,
       .want_errors = SAMPLE_TEXT_NOTE},
      {.name = "one entry: output keeps its handle and text mode",
       .standard = {DECOY_INPUT, OUTPUT, ERRORS},
       .table = {{BINARY, INPUT}},
       .input = SAMPLE,
       .want = SAMPLE_BINARY_IN_TEXT_OUT},
      // No 0x1A here: the input must run to the pipe's end.
      {.name = "input through a pipe",
       .standard = {PIPED_INPUT, OUTPUT, ERRORS},
       .input = "\xB1"
                "a\r\nb\n",
       .want = "&#65393;a\r\nb\r\n"},
      {.name = "output to a full pipe in PIPE_NOWAIT mode",
       .standard = {INPUT, NOWAIT_OUTPUT, ERRORS},
       .input = NOWAIT_INPUT,
       .want = NOWAIT_OUTPUT_TEXT},
      {.name = "input file is output file, appended",
       .standard = {INPUT, INPUT_APPENDED, ERRORS},
       .input = SAMPLE,
       .want_status = 1,
       .want_errors = "hwkref: input file is output file\r\n"},
      {.name = "input file is output file, read and written",
       .standard = {INPUT, INPUT_REWRITTEN, ERRORS},
       .input = SAMPLE,
       .want_status = 1,
       .want_errors = "hwkref: input file is output file\r\n"},
      {.name = "output opened to append alone, without a table",
       .standard = {INPUT, OUTPUT_APPENDED, ERRORS},
       .existing = "existing content, longer than the output\r\n",
       .input = SAMPLE,
       .want = "existing content, longer than the output\r\n" + SAMPLE_TEXT,
       .want_status = 1,
       .want_errors = SAMPLE_TEXT_NOTE},
      {.name = "output to a pipe whose reader has gone",
       .standard = {INPUT, ORPHAN_OUTPUT, ERRORS},
       .input = SAMPLE,
       .want = "",
       .want_status = 1,
       .want_errors = "hwkref: write error: "},
  };
}

// Returns the contents of the file `name`.
std::string read_file(const char *name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file `name` with `data`.
void write_file(const char *name, const std::string &data) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << data;
}

// Returns `data` as a C string literal, for messages, cut after 100 bytes.
std::string quoted(const std::string &data) {
  std::string text = "\"";
  for (unsigned char c : data.substr(0, 100)) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    }
  }
  if (data.size() > 100)
    return text + "\"... (" + std::to_string(data.size()) + " bytes)";
  return text + "\"";
}

// Returns the mode block for `table`, with `handles` indexed by file, each
// stored in 8 bytes when `wide`, else in 4.
std::string mode_block(const std::vector<entry> &table,
                       const HANDLE (&handles)[HANDLE_COUNT], bool wide) {
  std::string block;
  auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      block += static_cast<char>(value >> 8 * i & 0xFF);
  };
  put(table.size(), 4);
  for (const entry &e : table)
    block += static_cast<char>(e.mode);
  // Kernel handles fit in 32 bits on 64-bit Windows too, so that 32-bit and
  // 64-bit processes can share them: 4 bytes hold any of them, and 8 bytes
  // hold them as a 64-bit parent does, the invalid handle all ones.
  for (const entry &e : table)
    put(e.target == NO_FILE
            ? ~std::uint64_t{0}
            : reinterpret_cast<std::uintptr_t>(handles[e.target]),
        wide ? 8 : 4);
  return block;
}

// Runs `program` on case `c`. Returns what went wrong, or "" when nothing
// did.
std::string run_case(const char *program, const launch_case &c) {
  write_file(FILE_NAMES[INPUT], c.input);
  write_file(FILE_NAMES[OUTPUT], c.existing);
  write_file(FILE_NAMES[ERRORS], "");
  write_file(FILE_NAMES[DECOY_INPUT], DECOY_TEXT);
  write_file(FILE_NAMES[DECOY_OUTPUT], "");

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE handles[HANDLE_COUNT];
  for (int i = 0; i < FILE_COUNT; ++i) {
    bool for_reading = i == INPUT || i == DECOY_INPUT;
    // Opened at position 0, even the output that holds something already.
    handles[i] =
        CreateFileA(FILE_NAMES[i], for_reading ? GENERIC_READ : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handles[i] == INVALID_HANDLE_VALUE)
      return std::string("cannot open ") + FILE_NAMES[i];
  }
  handles[INPUT_APPENDED] = CreateFileA(
      FILE_NAMES[INPUT], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  handles[OUTPUT_APPENDED] = CreateFileA(
      FILE_NAMES[OUTPUT], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  handles[INPUT_REWRITTEN] =
      CreateFileA(FILE_NAMES[INPUT], GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only the ends the child gets are inheritable: a pipe ends only when
  // every handle to its other end is closed, the child's included.
  HANDLE writer = nullptr;
  HANDLE reader = nullptr;
  if (!CreatePipe(&handles[PIPED_INPUT], &writer, &inherit, 0) ||
      !CreatePipe(&reader, &handles[ORPHAN_OUTPUT], &inherit, 0))
    return "cannot make pipes";
  SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  // A named pipe, as only those take PIPE_NOWAIT, with a small buffer; the
  // mode is set on the end the child writes to.
  const std::string pipe_name =
      "\\\\.\\pipe\\hwkref-launcher-" + std::to_string(GetCurrentProcessId());
  HANDLE server =
      CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_INBOUND,
                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1, 0,
                       4096, 0, nullptr);
  handles[NOWAIT_OUTPUT] =
      CreateFileA(pipe_name.c_str(),
                  GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  0, &inherit, OPEN_EXISTING, 0, nullptr);
  DWORD nowait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (server == INVALID_HANDLE_VALUE ||
      handles[NOWAIT_OUTPUT] == INVALID_HANDLE_VALUE ||
      !SetNamedPipeHandleState(handles[NOWAIT_OUTPUT], &nowait, nullptr,
                               nullptr))
    return "cannot make a PIPE_NOWAIT pipe: error " +
           std::to_string(GetLastError());
  DWORD written = 0;
  // The input of a case that reads the pipe is far smaller than the pipe's
  // buffer, so this cannot block.
  if (c.standard[0] == PIPED_INPUT)
    WriteFile(writer, c.input.data(), static_cast<DWORD>(c.input.size()),
              &written, nullptr);
  CloseHandle(writer);
  CloseHandle(reader);

  std::string block =
      c.table.empty() ? std::string() : mode_block(c.table, handles, c.wide);
  if (c.spoil_length)
    block += '\0';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[c.standard[0]];
  startup.hStdOutput = handles[c.standard[1]];
  startup.hStdError = handles[c.standard[2]];
  startup.cbReserved2 = static_cast<WORD>(block.size());
  startup.lpReserved2 =
      block.empty() ? nullptr : reinterpret_cast<LPBYTE>(block.data());

  std::string command = std::string("\"") + program + "\"";
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(program, command.data(), nullptr, nullptr, TRUE,
                                0, nullptr, nullptr, &startup, &process);
  DWORD start_error = GetLastError();
  for (HANDLE h : handles)
    CloseHandle(h);
  if (!started) {
    CloseHandle(server);
    return "cannot start " + std::string(program) + ": error " +
           std::to_string(start_error);
  }
  if (c.standard[1] == NOWAIT_OUTPUT)
    write_file(FILE_NAMES[OUTPUT], drain_slowly(server));
  CloseHandle(server);

  // A child that hangs would hold up the whole test run; a minute is far
  // more than any case needs.
  std::string problems;
  if (WaitForSingleObject(process.hProcess, 60 * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, INFINITE);
    problems += "did not finish; ";
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  if (status != c.want_status)
    problems += "exit status " + std::to_string(status) + "; ";
  std::string output = read_file(FILE_NAMES[OUTPUT]);
  if (output != c.want)
    problems += "output " + quoted(output) + ", want " + quoted(c.want) + "; ";
  std::string input = read_file(FILE_NAMES[INPUT]);
  if (input != c.input)
    problems += "input became " + quoted(input) + "; ";
  std::string decoy = read_file(FILE_NAMES[DECOY_OUTPUT]);
  if (!decoy.empty())
    problems += "decoy output got " + quoted(decoy) + "; ";
  // A report is one line: the program's words, the system's, CR LF.
  std::string errors = read_file(FILE_NAMES[ERRORS]);
  bool errors_right = c.want_errors.empty() || c.want_errors.ends_with("\n")
                          ? errors == c.want_errors
                          : errors.starts_with(c.want_errors) &&
                                errors.ends_with("\r\n") &&
                                errors.find('\n') == errors.size() - 1 &&
                                errors.size() > c.want_errors.size() + 2;
  if (!errors_right)
    problems += "errors " + quoted(errors) + "; ";
  return problems;
}

// Returns what is wrong with the version resource of `program`, whose file
// and product version must be `version` (MAJOR.MINOR.PATCH), in numbers and
// in words, with a description and the licence beside them; or "" when
// nothing is.
std::string check_version_resource(const char *program,
                                   const std::string &version) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(program, &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(program, 0, size, info.data()))
    return "no version resource: error " + std::to_string(GetLastError());
  std::string problems;
  void *value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return "no fixed file information";
  const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
  for (auto [name, high, low] :
       {std::tuple{"file", fixed->dwFileVersionMS, fixed->dwFileVersionLS},
        std::tuple{"product", fixed->dwProductVersionMS,
                   fixed->dwProductVersionLS}}) {
    std::string numbers = std::to_string(HIWORD(high)) + "." +
                          std::to_string(LOWORD(high)) + "." +
                          std::to_string(HIWORD(low));
    if (numbers != version || LOWORD(low) != 0)
      problems += std::string(name) + " version " + numbers + "." +
                  std::to_string(LOWORD(low)) + "; ";
  }
  // US English, in Unicode: the language and code page of the strings.
  auto text = [&](const char *name) -> std::string {
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), &value, &length) ||
        length == 0)
      return "";
    return static_cast<const char *>(value);
  };
  for (const char *name : {"FileVersion", "ProductVersion"})
    if (text(name) != version)
      problems += std::string(name) + " " + quoted(text(name)) + "; ";
  if (text("FileDescription").find("katakana") == std::string::npos)
    problems += "FileDescription " + quoted(text("FileDescription")) + "; ";
  if (text("LegalCopyright").find("MIT License") == std::string::npos)
    problems += "LegalCopyright " + quoted(text("LegalCopyright")) + "; ";
  return problems;
}

// A console code page, and whether a message written to a file in it is
// in Japanese.
struct code_page_case {
  UINT code_page;
  bool japanese;
};
const code_page_case CODE_PAGE_CASES[] = {
    {932, true},    // Shift_JIS
    {65001, true},  // UTF-8
    {437, false},   // the United States, which chcp 437 chooses
    {1252, false},  // Western Europe
};

// Runs `program` with an argument in this process's console, set to the
// code page of `c`, its standard error the file ERRORS. Returns what went
// wrong, or "" when nothing did.
std::string run_in_code_page(const char *program, const code_page_case &c) {
  if (!SetConsoleOutputCP(c.code_page) || GetConsoleOutputCP() != c.code_page)
    return "cannot set the console's code page: error " +
           std::to_string(GetLastError()) + ", code page " +
           std::to_string(GetConsoleOutputCP());
  write_file(FILE_NAMES[ERRORS], "");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errors = CreateFileA(FILE_NAMES[ERRORS], GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0,
                               &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = nothing;
  startup.hStdError = errors;
  std::string command = std::string("\"") + program + "\" x";
  PROCESS_INFORMATION process{};
  // The child shares this process's console, and so its code page.
  BOOL started = CreateProcessA(program, command.data(), nullptr, nullptr, TRUE,
                                0, nullptr, nullptr, &startup, &process);
  CloseHandle(errors);
  CloseHandle(nothing);
  if (!started)
    return "cannot start " + std::string(program);
  DWORD status = 99;
  if (WaitForSingleObject(process.hProcess, 60 * 1000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &status);
  else
    TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  std::string problems;
  if (status != 2)
    problems += "exit status " + std::to_string(status) + "; ";
  const std::string text = read_file(FILE_NAMES[ERRORS]);
  bool ascii = true;
  for (unsigned char byte : text)
    ascii = ascii && byte < 0x80;
  // The message is the argument note: the version, then what it does.
  const bool whole = text.starts_with("hwkref ") && text.ends_with("\r\n") &&
                     text.find('\n') == text.size() - 1;
  const bool readable =
      MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, text.data(),
                          static_cast<int>(text.size()), nullptr, 0) > 0;
  if (!whole || !readable || text.find('?') != std::string::npos ||
      ascii == c.japanese ||
      (!c.japanese && text.find("it takes no arguments") == std::string::npos))
    problems += "errors " + quoted(text) + "; ";
  return problems;
}

// Runs every case of CODE_PAGE_CASES in a console of this process's own.
// Returns the process's exit status.
int check_code_pages(const char *program) {
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE) {
    std::printf("SKIP needs a Japanese interface language: LANG=ja_JP.UTF-8 "
                "for Wine, and that locale\n");
    return 77;
  }
  // A console, which the children share.
  if (GetConsoleOutputCP() == 0 && !AllocConsole()) {
    std::printf("FAIL cannot make a console: error %lu\n", GetLastError());
    return 1;
  }
  int failures = 0;
  for (const code_page_case &c : CODE_PAGE_CASES) {
    std::string problems = run_in_code_page(program, c);
    std::printf("%s code page %u%s%s\n", problems.empty() ? "PASS" : "FAIL",
                c.code_page, problems.empty() ? "" : ": ", problems.c_str());
    failures += !problems.empty();
  }
  return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--console-code-page")
    return check_code_pages(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--version-resource") {
    std::string problems = check_version_resource(argv[3], argv[2]);
    std::printf("%s version resource%s%s\n", problems.empty() ? "PASS" : "FAIL",
                problems.empty() ? "" : ": ", problems.c_str());
    return problems.empty() ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: launcher PROGRAM\n"
                 "       launcher --version-resource VERSION PROGRAM\n"
                 "       launcher --console-code-page PROGRAM\n");
    return 2;
  }
  int failures = 0;
  for (const launch_case &c : cases()) {
    std::string problems = run_case(argv[1], c);
    if (problems.empty()) {
      std::printf("PASS %s\n", c.name);
    } else {
      std::printf("FAIL %s: %s\n", c.name, problems.c_str());
      ++failures;
    }
  }
  std::printf("%d of %zu cases failed\n", failures, cases().size());
  return failures == 0 ? 0 : 1;
}
