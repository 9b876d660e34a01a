// Os on a POSIX system, answering as Windows would on a machine that Wine
// maps: the root is drive Z:, "/home/u" reads as "Z:\home\u". Includes only
// os.h and what it needs below it (names/); errno becomes the answer's error
// here, at the edge.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "names/code_page.h"
#include "names/full_path_name.h"
#include "names/name_limits.h"
#include "platform/os.h"
#include "platform/os_exception.h"

namespace quorvel {
namespace {

// The Windows double-byte code pages, by the names the C library gives
// their character sets, with GetCPInfo's lead-byte bounds. glibc answers
// the charmap's own name (its code_set_name), never one of its aliases:
// SJIS, CP932, CP936, UHC or CP950 could not match.
struct DoubleByteCodePage {
  const char* codeset;
  uint8_t bounds[12];
};
// clang-format off
constexpr DoubleByteCodePage kDoubleByteCodePages[] = {
    {"SHIFT_JIS", {0x81, 0x9F, 0xE0, 0xFC}}, {"WINDOWS-31J", {0x81, 0x9F, 0xE0, 0xFC}},
    {"GBK", {0x81, 0xFE}},                   {"CP949", {0x81, 0xFE}},
    {"BIG5", {0x81, 0xFE}},                  {"BIG5-HKSCS", {0x81, 0xFE}},
};
// clang-format on

// The locale that setlocale(LC_CTYPE, "") would load: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty, else C.
const char* LocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Whether the locale is single-byte without loading it: C and POSIX, and a
// name whose codeset is UTF-8 ("C.UTF-8", "en_US.utf8@euro"), which names
// its character set or, missing, leaves the C locale. A name without a
// codeset takes the locale's own (zh_TW is BIG5), and a locale of one's own
// (LOCPATH) may be anything: those are loaded and asked.
//   "C" => true   "ja_JP.UTF-8" => true   "ja_JP.SJIS" => false   "zh_TW" => false
bool IsSingleByteLocale(const char* name) {
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return true;
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  if (getenv("LOCPATH") != nullptr) return false;
  // The codeset as the C library normalises it: letters lowered, digits
  // kept, everything else dropped, up to the modifier.
  std::string codeset;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'A' && c <= 'Z') codeset.push_back(static_cast<char>(c - 'A' + 'a'));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) codeset.push_back(static_cast<char>(c));
  }
  return codeset == "utf8";
}

class PosixOs final : public Os {
 public:
  PosixOs(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // --- Command line
  std::vector<std::string> CommandLineArguments() override {
    std::vector<std::string> items;
    for (int i = 1; i < argc_; ++i) {
      if (argv_[i][0] != '\0') items.emplace_back(argv_[i]);
    }
    return items;
  }

  // --- Code page
  CodePageReport ReportCodePage() override {
    CodePageReport report;
    if (const DoubleByteCodePage* page = LocaleCodePage()) {
      report.double_byte = true;
      std::memcpy(report.lead_byte_bounds, page->bounds, sizeof report.lead_byte_bounds);
    }
    return report;
  }

  // --- File system
  NameAnswer CurrentDirectory() override {
    const std::optional<std::string>& directory = WindowsCurrentDirectory();
    if (!directory) return {std::nullopt, NameLimit::CurrentDirectory(0)};
    if (!CurrentDirectoryFits(directory->size())) {
      return {std::nullopt, NameLimit::CurrentDirectory(directory->size())};
    }
    return {directory, {}};
  }

  NameAnswer FullPathName(std::string_view name) override {
    return FullNameWithinLimits(name, CurrentDirectoryOrRoot(), Page());
  }

  // Names are the bytes as given: nothing is converted, so nothing is lost.
  SystemTexts TakeReplacedTexts() override { return SystemTexts(); }

  LookupAnswer Lookup(std::string_view name) override {
    // The names are bytes as given, so the limit counts bytes.
    if (!AnsiNameFits(name.size())) return {NameKind::kMissing, NameLimit::Lookup(name.size())};
    // The default-name search asks this once per candidate: the path's
    // buffer is kept, so that a query costs the stat and a scan of the name.
    std::string& path = lookup_path_;
    struct stat st;
    if (!ToPosixPath(name, &path) || stat(path.c_str(), &st) != 0) return {NameKind::kMissing, {}};
    return {S_ISDIR(st.st_mode) ? NameKind::kDirectory : NameKind::kFile, {}};
  }

  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    std::string new_path, org_path;
    if (!ToPosixPath(new_link, &new_path) || !ToPosixPath(org_link, &org_path)) {
      return {ENOENT};  // a drive or share that does not exist here
    }
    // The existence check follows a symbolic link; so does the link, so
    // that the new name is the file the check found, as under Wine.
    if (linkat(AT_FDCWD, org_path.c_str(), AT_FDCWD, new_path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return {static_cast<uint32_t>(errno)};
    }
    return {};
  }

  // --- Standard handles
  std::optional<Handle> StdHandle(StdStream stream) override {
    const int fd = stream == StdStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
    struct stat st;
    if (fstat(fd, &st) != 0) return std::nullopt;
    (fd == STDOUT_FILENO ? stdout_mode_ : stderr_mode_) = st.st_mode;
    return fd;
  }

  FileType FileTypeOf(Handle handle) override {
    mode_t mode;
    if (handle == STDOUT_FILENO && stdout_mode_) {
      mode = *stdout_mode_;
    } else {
      struct stat st;
      if (fstat(static_cast<int>(handle), &st) != 0) return FileType::kUnknown;
      mode = st.st_mode;
    }
    if (S_ISCHR(mode)) return FileType::kChar;
    if (S_ISREG(mode) || S_ISBLK(mode)) return FileType::kDisk;
    if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileType::kPipe;
    return FileType::kUnknown;
  }

  WriteAnswer Write(Handle handle, std::string_view bytes) override {
    IgnoreWriteSignalsBefore(handle);
    const int fd = static_cast<int>(handle);
    for (;;) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n > 0 || (n == 0 && bytes.empty())) return {static_cast<std::size_t>(n), 0};
      if (n < 0 && errno == EINTR) continue;
      // A pipe left non-blocking by the parent: WriteFile would block until
      // the reader takes bytes, so wait for room instead of failing.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(fd)) continue;
      // Nothing moved: another call would do no better.
      return {0, n == 0 ? EIO : static_cast<uint32_t>(errno)};
    }
  }

  bool IsConsole(Handle) override { return false; }

  // Never a console (IsConsole): the bytes as they are, every one of them.
  WriteAnswer WriteToConsole(Handle handle, std::string_view text) override {
    const std::string_view shown = text.substr(0, kConsoleTextLimit);
    for (std::size_t done = 0; done < shown.size();) {
      const WriteAnswer answer = Write(handle, shown.substr(done));
      if (answer.error != 0) return {0, answer.error};
      done += answer.written;
    }
    return {shown.size(), 0};
  }

  void Close(Handle handle) override { close(static_cast<int>(handle)); }

  std::string ErrorText(uint32_t code) override {
    char text[256] = "";
    // strerror_r answers the text (GNU) or fills `text` (XSI), as the C
    // library has it.
    const std::string_view reason =
        ErrorTextOf(strerror_r(static_cast<int>(code), text, sizeof text), text);
    return std::string(reason.substr(0, kErrorTextLimit));
  }

  // --- Failures and exit
  void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) override {
    OsExceptionHandler* const outer = handler_;
    handler_ = &handler;
    if (!signals_routed_) {
      signals_routed_ = true;
      struct sigaction action {};
      action.sa_sigaction = OnSignal;
      action.sa_flags = SA_SIGINFO;
      sigemptyset(&action.sa_mask);
      for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        sigaction(signal_number, &action, nullptr);
      }
    }
    const struct Restore {
      OsExceptionHandler* outer;
      ~Restore() { handler_ = outer; }
    } restore{outer};
    body(context);
  }

  // No system filter: the report always runs.
  bool FilterLetsReportRun() override { return true; }

  // The console shows the text as it is.
  void ToOem(char*) override {}

  [[noreturn]] void Exit(ExitStatus status) override { _exit(static_cast<int>(status)); }

 private:
  // Only async-signal-safe work from here on: the handler's path writes
  // with write(2) from storage made before, and ends with _exit.
  static void OnSignal(int signal_number, siginfo_t*, void*) {
    if (handler_ == nullptr) {
      // No route: the signal's own action, when the fault happens again.
      SetDisposition(signal_number, SIG_DFL);
      return;
    }
    uint32_t code = OsException::kAccessViolation;
    if (signal_number == SIGILL) code = OsException::kIllegalInstruction;
    if (signal_number == SIGFPE) code = OsException::kIntegerDivideByZero;
    if (signal_number == SIGBUS) code = OsException::kInPageError;
    handler_->OnOsException(OsException(code));
  }

  // signal(2) as the C library makes it (BSD semantics), by sigaction,
  // which is async-signal-safe.
  static void SetDisposition(int signal_number, void (*disposition)(int)) {
    struct sigaction action {};
    action.sa_handler = disposition;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, signal_number);
    struct sigaction previous;
    sigaction(signal_number, &action, &previous);
  }

  // A reader that went away, or a file grown past the file-size limit, is
  // a failed write, as on Windows, not a signal. Only a pipe or a socket
  // raises SIGPIPE and only a regular file SIGXFSZ, so each is ignored
  // before the first write to such a descriptor, and a run that writes to a
  // terminal makes no sigaction for either.
  void IgnoreWriteSignalsBefore(Handle handle) {
    const std::optional<mode_t>& mode = handle == STDOUT_FILENO   ? stdout_mode_
                                        : handle == STDERR_FILENO ? stderr_mode_
                                                                  : no_mode_;
    const bool pipe_like = !mode || S_ISFIFO(*mode) || S_ISSOCK(*mode);
    const bool regular = !mode || S_ISREG(*mode);
    if (pipe_like && !broken_pipe_ignored_) {
      SetDisposition(SIGPIPE, SIG_IGN);
      broken_pipe_ignored_ = true;
    }
    if (regular && !file_size_ignored_) {
      SetDisposition(SIGXFSZ, SIG_IGN);
      file_size_ignored_ = true;
    }
  }

  // Blocks until `fd` can take bytes; false when it cannot be waited on.
  static bool WaitUntilWritable(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    for (;;) {
      const int ready = poll(&entry, 1, -1);
      if (ready > 0) return true;
      if (ready < 0 && errno == EINTR) continue;
      return false;
    }
  }

  static const char* ErrorTextOf(int answer, const char* text) { return answer == 0 ? text : ""; }
  static const char* ErrorTextOf(const char* answer, const char*) {
    return answer == nullptr ? "" : answer;
  }

  const DoubleByteCodePage* LocaleCodePage() {
    if (!code_page_checked_) {
      code_page_checked_ = true;
      // Loading a locale costs a dozen system calls; the C locale and a
      // UTF-8 one are known to be single-byte without it.
      if (!IsSingleByteLocale(LocaleFromEnvironment())) {
        setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        for (const auto& page : kDoubleByteCodePages) {
          if (codeset != nullptr && strcasecmp(codeset, page.codeset) == 0) code_page_ = &page;
        }
      }
    }
    return code_page_;
  }

  // "/home/u" as "Z:\home\u"; read once, since nothing here changes it.
  const std::optional<std::string>& WindowsCurrentDirectory() {
    if (!cwd_checked_) {
      cwd_checked_ = true;
      char path[PATH_MAX];
      if (getcwd(path, sizeof path) != nullptr && path[0] == '/') {
        std::string windows = "Z:";
        for (const char* p = path; *p; ++p) windows.push_back(*p == '/' ? '\\' : *p);
        if (windows.size() == 2) windows.push_back('\\');
        cwd_ = std::move(windows);
      }
    }
    return cwd_;
  }

  std::string_view CurrentDirectoryOrRoot() {
    const std::optional<std::string>& directory = WindowsCurrentDirectory();
    return directory ? std::string_view(*directory) : std::string_view("Z:\\");
  }

  // Only drive Z: exists: "Z:\a\..\b" => "/b". Other drives and shares fail.
  bool ToPosixPath(std::string_view name, std::string* path) {
    const CodePage& page = Page();
    // A name that is already full, as every default-name candidate is,
    // needs no rewrite.
    name_.assign(name);
    if (!IsAlreadyFull(name_, page)) {
      name_ = UnlimitedFullName(name, CurrentDirectoryOrRoot(), page);
    }
    const std::string& full = name_;
    if (full.size() < 3 || (full[0] != 'Z' && full[0] != 'z') || full[1] != ':' ||
        full[2] != '\\') {
      return false;
    }
    const char* p = full.c_str() + 2;
    if (!page.HasLeadBytes()) {
      path->assign(p);
      std::replace(path->begin(), path->end(), '\\', '/');
      return true;
    }
    path->clear();
    while (*p != '\0') {
      const char* after = page.Next(p);
      if (after - p == 1 && *p == '\\') {
        path->push_back('/');
      } else {
        path->append(p, after);
      }
      p = after;
    }
    return true;
  }

  // The code page names are read in, made once from the report.
  const CodePage& Page() {
    if (!page_) page_ = CodePageOf(ReportCodePage());
    return *page_;
  }

  static OsExceptionHandler* handler_;

  int argc_;
  char** argv_;
  bool code_page_checked_ = false;
  const DoubleByteCodePage* code_page_ = nullptr;
  bool cwd_checked_ = false;
  std::optional<std::string> cwd_;
  std::optional<mode_t> stdout_mode_;
  std::optional<mode_t> stderr_mode_;
  const std::optional<mode_t> no_mode_;
  bool broken_pipe_ignored_ = false;
  bool file_size_ignored_ = false;
  bool signals_routed_ = false;
  std::string name_;         // ToPosixPath's full name
  std::string lookup_path_;  // Lookup's path
  std::optional<CodePage> page_;
};

OsExceptionHandler* PosixOs::handler_ = nullptr;

}  // namespace

Os& RealOs(int argc, char** argv) {
  static PosixOs os(argc, argv);
  return os;
}

}  // namespace quorvel
