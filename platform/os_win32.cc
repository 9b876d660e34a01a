// Os on Windows: each service is the kernel32/user32 call it stands for.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "names/code_page.h"
#include "platform/os.h"
#include "runtime/command_line.h"
#include "runtime/run_time_failure.h"

namespace quorvel {
namespace {

// The hardware faults that end a run as an OsException. Debug events,
// software-raised codes and the C++ runtime's own are left to the system.
constexpr DWORD kFatalExceptionCodes[] = {
    EXCEPTION_ACCESS_VIOLATION,      EXCEPTION_IN_PAGE_ERROR,
    EXCEPTION_ILLEGAL_INSTRUCTION,   EXCEPTION_PRIV_INSTRUCTION,
    EXCEPTION_INT_DIVIDE_BY_ZERO,    EXCEPTION_INT_OVERFLOW,
    EXCEPTION_FLT_DIVIDE_BY_ZERO,    EXCEPTION_FLT_OVERFLOW,
    EXCEPTION_FLT_UNDERFLOW,         EXCEPTION_FLT_INVALID_OPERATION,
    EXCEPTION_FLT_INEXACT_RESULT,    EXCEPTION_FLT_DENORMAL_OPERAND,
    EXCEPTION_FLT_STACK_CHECK,       EXCEPTION_ARRAY_BOUNDS_EXCEEDED,
    EXCEPTION_DATATYPE_MISALIGNMENT, EXCEPTION_STACK_OVERFLOW,
};

// The stack the handler runs on, its own, so that it has room even after a
// stack overflow.
constexpr SIZE_T kHandlerStackCommit = 64 * 1024;
constexpr SIZE_T kHandlerStackReserve = 1024 * 1024;

HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32Os final : public Os {
 public:
  Win32Os() = default;

  // --- Command line
  std::vector<std::string> CommandLineArguments(const CodePage& page) override {
    return SplitCommandLine(GetCommandLineA(), page);
  }

  // --- Code page
  bool DbcsEnabled() override { return GetSystemMetrics(SM_DBCSENABLED) != 0; }

  bool LeadByteBounds(uint8_t (&bounds)[12]) override {
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info)) return false;
    static_assert(sizeof info.LeadByte == sizeof bounds, "twelve lead-byte bounds");
    std::memcpy(bounds, info.LeadByte, sizeof bounds);
    return true;
  }

  // --- File system
  uint32_t CurrentDirectory(char (&buffer)[261]) override {
    return GetCurrentDirectoryA(sizeof buffer, buffer);
  }

  uint32_t FullPathName(std::string_view name, const CodePage&, char (&buffer)[260]) override {
    return GetFullPathNameA(std::string(name).c_str(), sizeof buffer, buffer, nullptr);
  }

  uint32_t FileAttributes(std::string_view name, const CodePage&) override {
    return GetFileAttributesA(std::string(name).c_str());
  }

  bool CreateLink(std::string_view new_link, std::string_view org_link,
                  const CodePage&) override {
    if (CreateHardLinkA(std::string(new_link).c_str(), std::string(org_link).c_str(),
                        nullptr) == 0) {
      last_error_ = GetLastError();
      return false;
    }
    return true;
  }

  // --- Standard handles
  Handle StdHandle(StdStream stream) override {
    return reinterpret_cast<Handle>(
        GetStdHandle(stream == StdStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
  }

  FileType FileTypeOf(Handle handle) override {
    return static_cast<FileType>(GetFileType(ToHandle(handle)));
  }

  bool Write(Handle handle, const char* data, std::size_t size, std::size_t& written) override {
    DWORD count = 0;
    if (!WriteFile(ToHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
      last_error_ = GetLastError();
      return false;
    }
    if (count == 0 && size != 0) {
      // Nothing moved: another call would do no better.
      last_error_ = ERROR_WRITE_FAULT;
      return false;
    }
    written = count;
    return true;
  }

  uint32_t LastError() override { return last_error_; }

  void Close(Handle handle) override { CloseHandle(ToHandle(handle)); }

  std::string ErrorText(uint32_t code) override {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // The system's texts end in a period and a line end (or, with the
    // width mask, a space): a report line has neither.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\r' ||
                          text[length - 1] == '\n' || text[length - 1] == '.')) {
      --length;
    }
    return std::string(text, length);
  }

  // --- Failures and exit
  //
  // MinGW's i686 g++ has no __try, so the fault is taken first-chance by a
  // vectored handler, which hands it to the route's handler on a fiber made
  // ready here; the handler ends the process itself.
  OsExceptionRoute RouteOsExceptions(OsExceptionRoute route) override {
    const OsExceptionRoute previous = route_;
    route_ = route;
    if (!vectored_handler_installed_) {
      vectored_handler_installed_ = true;
      if (ConvertThreadToFiber(nullptr) != nullptr || GetLastError() == ERROR_ALREADY_FIBER) {
        handler_fiber_ =
            CreateFiberEx(kHandlerStackCommit, kHandlerStackReserve, 0, RunHandler, nullptr);
      }
      AddVectoredExceptionHandler(1, OnException);
    }
    return previous;
  }

  // The real filter, with the fault's own record for an OsException; an
  // I/O failure is described by a record made here, under its own code.
  int ExceptionFilter(const RunTimeFailure& failure) override {
    const auto* os_exception = dynamic_cast<const OsException*>(&failure);
    if (os_exception != nullptr && os_exception->context() != nullptr) {
      auto* pointers =
          static_cast<EXCEPTION_POINTERS*>(const_cast<void*>(os_exception->context()));
      return FilterAnswer(UnhandledExceptionFilter(pointers));
    }
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = failure.ExceptionCode();
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    if (const auto* io_error = dynamic_cast<const EInOutError*>(&failure)) {
      record.NumberParameters = 1;
      record.ExceptionInformation[0] = io_error->code();
    }
    CONTEXT context = {};
    RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};
    return FilterAnswer(UnhandledExceptionFilter(&pointers));
  }

  std::string ToOem(std::string_view text) override {
    const std::string ansi(text);
    std::string oem(ansi.size() + 1, '\0');
    CharToOemA(ansi.c_str(), &oem[0]);
    oem.resize(std::strlen(oem.c_str()));
    return oem;
  }

  [[noreturn]] void Exit(uint32_t status) override { ExitProcess(status); }

 private:
  static LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    bool fatal = false;
    for (DWORD fatal_code : kFatalExceptionCodes) fatal = fatal || code == fatal_code;
    // A fault inside the handler itself is left to the system.
    if (!fatal || route_.handler == nullptr || handling_) return EXCEPTION_CONTINUE_SEARCH;
    handling_ = true;
    pending_ = pointers;
    if (handler_fiber_ != nullptr) SwitchToFiber(handler_fiber_);
    RunHandler(nullptr);  // no fiber: on what is left of the faulting stack
    return EXCEPTION_CONTINUE_SEARCH;
  }

  static void CALLBACK RunHandler(void*) {
    route_.handler(OsException(pending_->ExceptionRecord->ExceptionCode, pending_), route_.context);
    ExitProcess(1);
  }

  // Continuing is not something this tool can do: only "execute the
  // handler" lets the report run.
  static int FilterAnswer(LONG answer) {
    return answer == EXCEPTION_EXECUTE_HANDLER ? kExceptionExecuteHandler
                                               : kExceptionContinueSearch;
  }

  static OsExceptionRoute route_;
  static bool handling_;
  static void* handler_fiber_;
  static EXCEPTION_POINTERS* pending_;

  bool vectored_handler_installed_ = false;
  uint32_t last_error_ = 0;
};

OsExceptionRoute Win32Os::route_;
bool Win32Os::handling_ = false;
void* Win32Os::handler_fiber_ = nullptr;
EXCEPTION_POINTERS* Win32Os::pending_ = nullptr;

}  // namespace

Os& RealOs(int, char**) {
  static Win32Os os;
  return os;
}

}  // namespace quorvel

// The C++ runtime's default terminate handler names the exception, and so
// links the whole demangler into the executable (a fifth of its size). The
// tool ends through std::terminate only for an exception that is no
// run-time failure (out of memory); it then aborts without the name.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
