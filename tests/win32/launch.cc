// Starts a program with an exact raw command line, which `wine prog args`
// cannot give (it rebuilds the line with C-runtime quoting):
//
//   launch.exe [--debug] [--no-stdout] [--utf8 | --utf16] [--exit-code FILE] PROGRAM HEXLINE
//
// HEXLINE is the command line as hex bytes ("7120433a61" => "q C:a"), so
// that any byte, quotes and control bytes included, passes the Unix shell
// and Wine's own quoting untouched. The line is handed over in the
// launcher's ANSI code page (CreateProcessA); with --utf8 it is UTF-8,
// handed over as UTF-16 (CreateProcessW), so that a program whose ANSI code
// page is UTF-8 (the UTF-8 edition) reads the same bytes back; with --utf16
// it is UTF-16LE as it is, so that a line may hold what no narrow text
// does, a lone surrogate. The child shares the launcher's standard
// handles (--no-stdout: INVALID_HANDLE_VALUE as its standard output) and
// its exit code becomes the launcher's. Wine hands only the low byte of an
// exit code to Unix, so --exit-code also writes all 32 bits there, in hex.
//
// --debug runs the child under this launcher as its debugger, which passes
// every exception on: the system's UnhandledExceptionFilter then declines
// (EXCEPTION_CONTINUE_SEARCH), as it does for a debugged process.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeHex(const char* hex, std::string* bytes) {
  const std::size_t length = std::strlen(hex);
  if (length % 2 != 0) return false;
  for (std::size_t i = 0; i < length; i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

std::wstring Utf16(const std::string& utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
  return wide;
}

HANDLE Inheritable(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

// Runs the debug loop until the child exits; answers its exit code.
DWORD DebugUntilExit() {
  bool initial_breakpoint = true;
  for (;;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, INFINITE)) return 0xFFFFFFFF;
    DWORD answer = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint is the debugger's own; the rest belong to
        // the child.
        if (initial_breakpoint &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          initial_breakpoint = false;
        } else {
          answer = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT: {
        const DWORD code = event.u.ExitProcess.dwExitCode;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        return code;
      }
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool debug = false, no_stdout = false, utf8 = false, utf16 = false;
  const char* exit_code_file = nullptr;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--debug") == 0) {
      debug = true;
    } else if (std::strcmp(argv[i], "--no-stdout") == 0) {
      no_stdout = true;
    } else if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argv[i], "--utf16") == 0) {
      utf16 = true;
    } else if (std::strcmp(argv[i], "--exit-code") == 0 && i + 1 < argc) {
      exit_code_file = argv[++i];
    } else {
      break;
    }
  }
  std::string line;
  if (argc - i != 2 || !DecodeHex(argv[i + 1], &line) || (utf16 && line.size() % 2 != 0)) {
    std::fprintf(stderr,
                 "usage: launch [--debug] [--no-stdout] [--utf8 | --utf16] [--exit-code FILE] "
                 "PROGRAM HEXLINE\n");
    return 125;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(GetStdHandle(STD_INPUT_HANDLE));
  startup.hStdOutput =
      no_stdout ? INVALID_HANDLE_VALUE : Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION process = {};
  const DWORD flags = debug ? DEBUG_ONLY_THIS_PROCESS : 0;
  bool started;
  if (utf8 || utf16) {
    // STARTUPINFOA and STARTUPINFOW differ only in their strings, all null here.
    STARTUPINFOW startup_w = {};
    std::memcpy(&startup_w, &startup, sizeof startup_w);
    const std::wstring program = Utf16(argv[i]);
    std::wstring line_w = utf16 ? std::wstring(line.size() / 2, L'\0') : Utf16(line);
    if (utf16 && !line.empty()) std::memcpy(&line_w[0], line.data(), line.size());
    std::wstring mutable_line = line_w + L'\0';
    started = CreateProcessW(program.c_str(), &mutable_line[0], nullptr, nullptr, TRUE, flags,
                             nullptr, nullptr, &startup_w, &process);
  } else {
    started = CreateProcessA(argv[i], &line[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup, &process);
  }
  if (!started) {
    std::fprintf(stderr, "launch: cannot start %s (error %lu)\n", argv[i], GetLastError());
    return 126;
  }
  DWORD code = 0;
  if (debug) {
    code = DebugUntilExit();
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (exit_code_file != nullptr) {
    if (FILE* f = std::fopen(exit_code_file, "w")) {
      std::fprintf(f, "%08lX\n", code);
      std::fclose(f);
    }
  }
  ExitProcess(code);
}
