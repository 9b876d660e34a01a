// Os on Windows: each service is the kernel32/user32 call it stands for.
// Includes only os.h and what it needs below it (names/); GetLastError
// becomes the answer's error here, at the edge.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "names/code_page.h"
#include "names/command_line.h"
#include "names/name_limits.h"
#include "names/system_folders.h"
#include "names/system_reason.h"
#include "names/wide_text.h"
#include "platform/os.h"
#include "platform/os_exception.h"

namespace quorvel {
namespace {

// The hardware faults that end a run as an OsException. Debug events,
// software-raised codes and the C++ runtime's own are left to the system.
// clang-format off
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
// clang-format on

// The stack the handler runs on, its own, so that it has room even after a
// stack overflow.
constexpr SIZE_T kHandlerStackCommit = 64 * 1024;
constexpr SIZE_T kHandlerStackReserve = 1024 * 1024;
// What a stack overflow leaves for the system to dispatch it in.
constexpr ULONG kDispatchStackGuarantee = 32 * 1024;

HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The UTF-16 units of a text in the code page.
std::size_t WideLength(std::string_view text) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  return static_cast<std::size_t>(std::max(size, 0));
}

// A text in the code page, in UTF-16, whole.
std::wstring Wide(std::string_view text) {
  std::wstring wide(WideLength(text), L'\0');
  if (!wide.empty()) {
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                        static_cast<int>(wide.size()));
  }
  return wide;
}

// A name in the code page as the ANSI calls take it, in UTF-16; none past
// what their conversion holds (kMaxAnsiName units), as for those calls.
std::optional<std::wstring> WideName(std::string_view name) {
  std::wstring wide = Wide(name);
  if (!AnsiNameFits(wide.size())) return std::nullopt;
  return wide;
}

class Win32Os final : public Os {
 public:
  Win32Os() = default;

  // --- Command line
  std::vector<std::string> CommandLineArguments() override {
    const std::string line = Narrow(GetCommandLineW(), SystemText::kCommandLine);
    return SplitCommandLine(line.c_str(), CodePageOf(ReportCodePage()));
  }

  // --- Code page
  CodePageReport ReportCodePage() override {
    if (!code_page_) {
      CodePageReport report;
      report.double_byte = GetSystemMetrics(SM_DBCSENABLED) != 0;
      CPINFO info;
      // A failed query leaves no lead bytes.
      if (report.double_byte && GetCPInfo(CP_ACP, &info)) {
        static_assert(sizeof info.LeadByte == sizeof report.lead_byte_bounds,
                      "twelve lead-byte bounds");
        std::memcpy(report.lead_byte_bounds, info.LeadByte, sizeof report.lead_byte_bounds);
      }
      report.utf8 = GetACP() == CP_UTF8;
      code_page_ = report;
    }
    return *code_page_;
  }

  // --- File system
  // The ANSI calls read the system's UTF-16 into MAX_PATH units, then
  // convert: the unit limit here, the byte limit on the converted text.
  NameAnswer CurrentDirectory() override {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    // 0 is a failure; MAX_PATH or more is the size it would need, in units:
    // its bytes are not known.
    if (length == 0 || length >= MAX_PATH) return {std::nullopt, NameLimit::CurrentDirectory(0)};
    std::string directory =
        Narrow(std::wstring_view(buffer, length), SystemText::kCurrentDirectory);
    if (!CurrentDirectoryFits(directory.size())) {
      return {std::nullopt, NameLimit::CurrentDirectory(directory.size())};
    }
    return {std::move(directory), {}};
  }

  // As GetFullPathNameA: the name converted, made full into MAX_PATH units,
  // and converted back. Each limit is told from what the system counted; a
  // name past both is told by its full name's bytes.
  NameAnswer FullPathName(std::string_view name) override {
    const std::wstring wide = Wide(name);
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0) return {};
    if (length >= MAX_PATH) {
      // The size it would need: the whole full name, for its bytes.
      std::wstring whole(length, L'\0');
      const DWORD whole_length = GetFullPathNameW(wide.c_str(), length, &whole[0], nullptr);
      if (whole_length == 0 || whole_length >= length) return {};
      return {std::nullopt, NameLimit::FullName(InCodePage(whole.substr(0, whole_length)).size())};
    }
    const std::wstring_view full_wide(buffer, length);
    // The ANSI call converts no name of more than MAX_PATH units, whatever
    // its full name, and so hands back none: nothing is converted back.
    if (!AnsiNameFits(wide.size())) {
      const std::size_t bytes = InCodePage(full_wide).size();
      return {std::nullopt, FullNameFits(bytes) ? NameLimit::Characters(wide.size())
                                                : NameLimit::FullName(bytes)};
    }
    std::string full = Narrow(full_wide, SystemText::kFullName);
    if (!FullNameFits(full.size())) return {std::nullopt, NameLimit::FullName(full.size())};
    return {std::move(full), {}};
  }

  SystemTexts TakeReplacedTexts() override {
    const SystemTexts texts = replaced_texts_;
    replaced_texts_ = SystemTexts();
    return texts;
  }

  // A 32-bit program under WOW64 sees SysWOW64 where System32 is named: the
  // calls that take a name are made with that off, so that the file tested
  // and linked is the file the report names.
  LookupAnswer Lookup(std::string_view name) override {
    // The ANSI call converts no name of more than MAX_PATH units: it would
    // fail with ERROR_FILENAME_EXCED_RANGE.
    if (!AnsiNameFits(WideLength(name))) {
      return {NameKind::kMissing, NameLimit::Lookup(name.size())};
    }
    const std::string native = NativeName(name);
    DWORD attributes;
    {
      const RedirectionOff off(UnderWow64());
      attributes = GetFileAttributesA(native.c_str());
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) return {NameKind::kMissing, {}};
    return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::kDirectory : NameKind::kFile,
            {}};
  }

  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    const std::string native_new = NativeName(new_link);
    const std::string native_org = NativeName(org_link);
    DWORD error = 0;
    {
      const RedirectionOff off(UnderWow64());
      if (CreateHardLinkA(native_new.c_str(), native_org.c_str(), nullptr) == 0) {
        error = GetLastError();  // before the redirection is back, which may set it
      }
    }
    return {error};
  }

  // --- Standard handles
  std::optional<Handle> StdHandle(StdStream stream) override {
    const HANDLE handle =
        GetStdHandle(stream == StdStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
    return reinterpret_cast<Handle>(handle);
  }

  FileType FileTypeOf(Handle handle) override {
    return static_cast<FileType>(GetFileType(ToHandle(handle)));
  }

  WriteAnswer Write(Handle handle, std::string_view bytes) override {
    DWORD count = 0;
    if (!WriteFile(ToHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &count,
                   nullptr)) {
      return {0, GetLastError()};
    }
    // Nothing moved: another call would do no better.
    if (count == 0 && !bytes.empty()) return {0, ERROR_WRITE_FAULT};
    return {count, 0};
  }

  bool IsConsole(Handle handle) override {
    DWORD mode;
    return GetConsoleMode(ToHandle(handle), &mode) != 0;
  }

  WriteAnswer WriteToConsole(Handle handle, std::string_view text) override {
    if (text.empty()) return {0, 0};
    // On the stack: a failure report writes here where an exception handler
    // runs. No byte makes more than one UTF-16 unit but a 4-byte one, two.
    wchar_t wide[kConsoleTextLimit];
    const std::size_t shown = std::min(text.size(), kConsoleTextLimit);
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(shown), wide,
                                         static_cast<int>(kConsoleTextLimit));
    if (size == 0) return {0, GetLastError()};
    for (int done = 0; done < size;) {
      DWORD count = 0;
      if (!WriteConsoleW(ToHandle(handle), wide + done, static_cast<DWORD>(size - done), &count,
                         nullptr)) {
        return {0, GetLastError()};
      }
      if (count == 0) return {0, ERROR_WRITE_FAULT};
      done += static_cast<int>(count);
    }
    return {shown, 0};
  }

  void Close(Handle handle) override { CloseHandle(ToHandle(handle)); }

  std::string ErrorText(uint32_t code) override {
    char text[kErrorTextLimit];
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, code, 0, text, sizeof text, nullptr);
    return std::string(SystemReason(std::string_view(text, length)));
  }

  // --- Failures and exit
  //
  // The route takes a fault on a fiber made ready here, so that it has a
  // stack even after a stack overflow, and its handler ends the process
  // itself. The frame the system finds it by is CallGuarded's, below.
  void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) override {
    if (!handler_fiber_made_) {
      handler_fiber_made_ = true;
      if (ConvertThreadToFiber(nullptr) != nullptr || GetLastError() == ERROR_ALREADY_FIBER) {
        handler_fiber_ =
            CreateFiberEx(kHandlerStackCommit, kHandlerStackReserve, 0, RunHandler, nullptr);
      }
    }
    // The system dispatches a stack overflow on what is left of the stack;
    // x64 Windows' dispatcher needs more of it than the guard page leaves.
    ULONG guarantee = kDispatchStackGuarantee;
    SetThreadStackGuarantee(&guarantee);
    OsExceptionHandler* const outer = handler_;
    handler_ = &handler;
    const struct Restore {
      OsExceptionHandler* outer;
      ~Restore() { handler_ = outer; }
    } restore{outer};
    CallGuarded(body, context);
  }

  // The real filter, with the record of the fault being handled: the route
  // hands the handler no other exception. Before any fault there is nothing
  // for the system to take over.
  bool FilterLetsReportRun() override {
    if (!handling_) return true;
    return UnhandledExceptionFilter(&pending_) == EXCEPTION_EXECUTE_HANDLER;
  }

  // The ANSI call may convert in place.
  void ToOem(char* text) override { CharToOemA(text, text); }

  [[noreturn]] void Exit(ExitStatus status) override { ExitProcess(status); }

 private:
  // Under WOW64 the Sysnative alias names nothing with the redirection off:
  // a name through it is given as the System32 name it stands for; any
  // other name as it is.
  std::string NativeName(std::string_view name) {
    if (!UnderWow64()) return std::string(name);
    const std::optional<std::wstring> wide = WideName(name);
    wchar_t full[MAX_PATH];
    const DWORD length = wide ? GetFullPathNameW(wide->c_str(), MAX_PATH, full, nullptr) : DWORD{0};
    if (length == 0 || length >= MAX_PATH) return std::string(name);
    const std::optional<std::string> full_name = Exact(std::wstring_view(full, length));
    if (!windows_directory_) {
      wchar_t directory[MAX_PATH];
      const UINT size = GetSystemWindowsDirectoryW(directory, MAX_PATH);
      windows_directory_ = size > 0 && size < MAX_PATH
                               ? Exact(std::wstring_view(directory, size)).value_or("")
                               : std::string();
    }
    const std::optional<std::string> real =
        full_name ? WithoutSysnativeAlias(*full_name, *windows_directory_) : std::nullopt;
    return real ? *real : std::string(name);
  }

  // Whether this is a 32-bit process on 64-bit Windows, asked once.
  bool UnderWow64() {
    if (!under_wow64_) {
      BOOL wow64 = FALSE;
      under_wow64_ = IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    }
    return *under_wow64_;
  }

  // WOW64's file-system redirection off for this thread while it lives,
  // when `wow64`; on 32-bit Windows and for a 64-bit process there is none.
  class RedirectionOff {
   public:
    explicit RedirectionOff(bool wow64) : off_(wow64 && Wow64DisableWow64FsRedirection(&old_)) {}
    ~RedirectionOff() {
      if (off_) Wow64RevertWow64FsRedirection(old_);
    }
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;

   private:
    void* old_ = nullptr;
    bool off_;
  };

  // The system's UTF-16 in the code page, or none when the code page cannot
  // hold it all.
  std::optional<std::string> Exact(std::wstring_view wide) {
    bool replaced = false;
    std::string text = InCodePage(wide, &replaced);
    if (replaced) return std::nullopt;
    return text;
  }

  // The system's UTF-16 in the code page, exactly, where the ANSI calls
  // would convert with best fit: what the code page lacks becomes "?", and
  // `what` is added to the texts with a replaced character.
  std::string Narrow(std::wstring_view wide, SystemText what) {
    bool replaced = false;
    std::string text = InCodePage(wide, &replaced);
    if (replaced) replaced_texts_.Add(what);
    return text;
  }

  // The conversion of Narrow and Exact; `replaced`, when given, says whether
  // a character became "?".
  std::string InCodePage(std::wstring_view wide, bool* replaced = nullptr) {
    if (ReportCodePage().utf8) {
      NarrowText narrow = Utf8FromUtf16(
          std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
      if (replaced != nullptr) *replaced = narrow.replaced;
      return std::move(narrow.text);
    }
    if (wide.empty()) return std::string();
    const int wide_size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size,
                                         nullptr, 0, "?", &lost);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0) {
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, &text[0], size, "?",
                          &lost);
    }
    if (replaced != nullptr) *replaced = lost != FALSE;
    return text;
  }

 public:
  // The route's two operations, the same for every processor: what a
  // frame's handler hands an exception to, and the frame. Only a fatal
  // fault that every nearer handler declined is taken here.
  static EXCEPTION_DISPOSITION OnFrameException(EXCEPTION_RECORD* record, CONTEXT* context) {
    // An unwind through the route's frame has nothing for it.
    if ((record->ExceptionFlags & kUnwinding) != 0) return ExceptionContinueSearch;
    const DWORD code = record->ExceptionCode;
    bool fatal = false;
    for (DWORD fatal_code : kFatalExceptionCodes) fatal = fatal || code == fatal_code;
    // A fault inside the handler itself is left to the system.
    if (!fatal || handler_ == nullptr || handling_) return ExceptionContinueSearch;
    handling_ = true;
    pending_.ExceptionRecord = record;
    pending_.ContextRecord = context;
    if (handler_fiber_ != nullptr) SwitchToFiber(handler_fiber_);
    RunHandler(nullptr);  // no fiber: on what is left of the faulting stack
    return ExceptionContinueSearch;
  }

  // The route's frame: runs body(context) where the system asks
  // OnFrameException about every exception that reaches the frame. One
  // piece for each processor, after the class.
  static void CallGuarded(RoutedBody body, void* context);

 private:
  static void CALLBACK RunHandler(void*) {
    handler_->OnOsException(OsException(pending_.ExceptionRecord->ExceptionCode));
  }

  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
  static constexpr DWORD kUnwinding = 0x2 | 0x4;

  static OsExceptionHandler* handler_;
  static bool handling_;
  static void* handler_fiber_;
  static EXCEPTION_POINTERS pending_;

  bool handler_fiber_made_ = false;
  std::optional<CodePageReport> code_page_;
  std::optional<bool> under_wow64_;
  std::optional<std::string> windows_directory_;
  SystemTexts replaced_texts_;
};

OsExceptionHandler* Win32Os::handler_ = nullptr;
bool Win32Os::handling_ = false;
void* Win32Os::handler_fiber_ = nullptr;
EXCEPTION_POINTERS Win32Os::pending_ = {};

// --- The route's frame, one piece for each processor.
#if defined(__i386__)
// 32-bit Windows asks the handlers of the thread's chain of exception
// registrations (fs:0), newest first. MinGW's i686 g++ has no __try, so the
// frame links one by hand as __try would: a record on this frame's stack,
// at the head of the chain while the body runs.
EXCEPTION_DISPOSITION NTAPI OnChainedFault(EXCEPTION_RECORD* record, void*, CONTEXT* context,
                                           void*) {
  return Win32Os::OnFrameException(record, context);
}

// The thread's own block, at fs:0x18 (NtCurrentTeb, whose fs read GCC 12
// takes for an access out of bounds).
NT_TIB* ThreadInformation() {
  NT_TIB* thread;
  __asm__ volatile("movl %%fs:0x18, %0" : "=r"(thread));
  return thread;
}

void Win32Os::CallGuarded(RoutedBody body, void* context) {
  EXCEPTION_REGISTRATION_RECORD record;
  NT_TIB* const thread = ThreadInformation();
  record.Next = thread->ExceptionList;
  record.Handler = OnChainedFault;
  thread->ExceptionList = &record;
  // Out of the chain however the body ends: the head, when frames nested
  // in it have taken theirs out.
  const struct Unlink {
    EXCEPTION_REGISTRATION_RECORD* record;
    NT_TIB* thread;
    ~Unlink() {
      EXCEPTION_REGISTRATION_RECORD** link = &thread->ExceptionList;
      while (*link != record && *link != kEndOfChain) link = &(*link)->Next;
      if (*link == record) *link = record->Next;
    }
    EXCEPTION_REGISTRATION_RECORD* const kEndOfChain =
        reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(~std::uintptr_t{0});
  } unlink{&record, thread};
  body(context);
}
#elif defined(__x86_64__)
}  // namespace
}  // namespace quorvel

// x64 Windows never reads a thread's chain: it finds a frame's handler in
// the image's function tables (.pdata, .xdata) by the frame's return
// address. So the frame is a function of its own whose unwind information
// names the handler, as __try's would: @except, asked while an exception is
// dispatched; an unwind passes it by.
extern "C" EXCEPTION_DISPOSITION quorvel_OnGuardedFault(EXCEPTION_RECORD* record, void*,
                                                        CONTEXT* context, void*) {
  return quorvel::Win32Os::OnFrameException(record, context);
}

extern "C" void quorvel_CallGuarded(quorvel::Os::RoutedBody body, void* context);
// Shadow space for the call and the stack kept 16-byte aligned; the nop
// keeps the return address off the epilogue, where an unwind would read
// the frame as already gone.
__asm__(R"(
    .text
    .globl quorvel_CallGuarded
    .def quorvel_CallGuarded; .scl 2; .type 32; .endef
    .seh_proc quorvel_CallGuarded
quorvel_CallGuarded:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler quorvel_OnGuardedFault, @except
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    addq $40, %rsp
    retq
    .seh_endproc
)");

namespace quorvel {
namespace {

void Win32Os::CallGuarded(RoutedBody body, void* context) { quorvel_CallGuarded(body, context); }
#else
#error "no exception route for this processor"
#endif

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
