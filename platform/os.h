// The operating-system services the tool uses, one interface for every
// platform, in the tool's own terms. The build links one implementation of
// RealOs: os_win32.cc over kernel32/user32, or os_posix.cc, which answers the
// same questions on a POSIX system the way Wine maps one: the root is drive
// Z:. Both turn the system's answers into these at their edge, and are kept
// in the same order so that they read side by side.
//
// The platform floor: it includes only platform/ and names/. An Os knows
// its own code page (it reports it once, and reads names in it); no method
// is handed one. Every answer carries its result, and a failure its error
// code (GetLastError, errno; never 0), in the same answer. The byte limits
// of the name services are those of names/name_limits.h, and a name service
// that gives no name says which limit is why, from its own system's answer.
#ifndef QUORVEL_PLATFORM_OS_H_
#define QUORVEL_PLATFORM_OS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/code_page.h"
#include "names/exit_status.h"
#include "names/name_limits.h"
#include "platform/os_exception.h"

namespace quorvel {

using Handle = std::intptr_t;

enum class StdStream { kOutput, kError };

// GetFileType answers.
enum class FileType : uint32_t { kUnknown = 0, kDisk = 1, kChar = 2, kPipe = 3 };

// What a name is, by GetFileAttributesA: nothing there, a file, a directory.
enum class NameKind { kMissing, kFile, kDirectory };

// What Lookup answers: what the name is, and for a name the existence test
// does not take, which limit:
//   {kFile}   {kMissing}   {kMissing, NameLimit::Lookup(302)}
struct LookupAnswer {
  NameKind kind = NameKind::kMissing;
  NameLimit limit;
};

// What the system says of its ANSI code page: SM_DBCSENABLED, and the
// twelve LeadByte bytes of GetCPInfo(CP_ACP), all zero when that query fails;
// whether it is UTF-8 (GetACP() == 65001: the UTF-8 edition on Windows 10
// 1903 and later; never on POSIX).
struct CodePageReport {
  bool double_byte = false;
  uint8_t lead_byte_bounds[12] = {};
  bool utf8 = false;
};

// The code page a report describes:
//   {utf8} => CodePage::Utf8()   {double-byte, 81 9F E0 FC ...} => lead bytes 81..9F, E0..FC
inline CodePage CodePageOf(const CodePageReport& report) {
  return report.utf8 ? CodePage::Utf8()
                     : CodePage::FromLeadByteBounds(report.double_byte, report.lead_byte_bounds);
}

// The texts an Os hands back that Windows keeps in UTF-16: the Win32 layer
// converts them to the code page at its edge, exactly. A character the code
// page cannot hold (in UTF-8, a surrogate without its partner) becomes "?",
// which no Windows name can hold, never a look-alike: best fit would read
// "\u03B1.txt" as "a.txt", another file. A set of them says which had one.
enum class SystemText : uint8_t { kCommandLine = 1, kCurrentDirectory = 2, kFullName = 4 };

class SystemTexts {
 public:
  bool Has(SystemText text) const { return (bits_ & static_cast<uint8_t>(text)) != 0; }
  void Add(SystemText text) { bits_ = static_cast<uint8_t>(bits_ | static_cast<uint8_t>(text)); }
  bool empty() const { return bits_ == 0; }

 private:
  uint8_t bits_ = 0;
};

// A call that changes something: 0 when it was done, else the system's code.
struct OsStatus {
  uint32_t error = 0;
  bool ok() const { return error == 0; }
};

// One WriteFile: the count the system took, which may be short of the size
// but is at least 1 for a nonzero size; or the system's error code, with
// nothing counted.
struct WriteAnswer {
  std::size_t written = 0;
  uint32_t error = 0;
};

class Os {
 public:
  virtual ~Os() = default;

  // The command line: the items after the program's own name, up to the
  // first empty one (GetCommandLineW in the Os's code page, cut by
  // names/command_line; on POSIX the arguments as given, empty ones
  // dropped).
  virtual std::vector<std::string> CommandLineArguments() = 0;

  // The code page, asked of the system once; every later call answers the
  // same. The POSIX layer reads the locale (a double-byte character set of
  // Windows', else single-byte).
  virtual CodePageReport ReportCodePage() = 0;

  // The current directory (GetCurrentDirectoryW in the code page), or none
  // with NameLimit::CurrentDirectory when it cannot be read or does not fit
  // CurrentDirectoryFits.
  virtual NameAnswer CurrentDirectory() = 0;
  // The full name (GetFullPathNameW, from and to the code page), or none:
  // with NameLimit::FullName when it does not fit FullNameFits, else with
  // NameLimit::Characters when `name` has more characters than AnsiNameFits
  // takes (counted as the system converts it); without a limit when there is
  // none (a name of nothing but spaces):
  //   cwd C:\w: "a" => "C:\w\a"   "C:\" + 300 x "a" => none, FullName(303)
  virtual NameAnswer FullPathName(std::string_view name) = 0;
  // Which texts handed back since the last call had a character the code
  // page cannot hold, each then read as "?"; the set is emptied. On POSIX,
  // where names are bytes as given, none ever:
  //   cwd "C:\\\u03A9dir" in code page 1252: CurrentDirectory() => "C:\\?dir",
  //   then TakeUnheldTexts() => {kCurrentDirectory}, then => {}
  virtual SystemTexts TakeUnheldTexts() = 0;
  // What `name`, unchanged, names (GetFileAttributesA); missing with
  // NameLimit::Lookup for a name the test does not take: on Windows one the
  // ANSI call does not convert (more than kMaxAnsiName UTF-16 units), on
  // POSIX one of more bytes than AnsiNameFits takes.
  virtual LookupAnswer Lookup(std::string_view name) = 0;
  // CreateHardLinkA(new_link, org_link, NULL); a refusal carries the
  // system's reason. On POSIX a symbolic link as org_link is followed, as
  // Lookup follows it.
  virtual OsStatus CreateLink(std::string_view new_link, std::string_view org_link) = 0;

  // GetStdHandle: none when the stream has no handle (INVALID_HANDLE_VALUE,
  // or NULL for a process started without one).
  virtual std::optional<Handle> StdHandle(StdStream stream) = 0;
  virtual FileType FileTypeOf(Handle handle) = 0;
  // One WriteFile of `bytes`. On POSIX it waits for a full non-blocking
  // pipe to take bytes, as WriteFile blocks, and neither a reader that went
  // away nor a file-size limit raises a signal: the write fails (EPIPE,
  // EFBIG).
  virtual WriteAnswer Write(Handle handle, std::string_view bytes) = 0;
  // Whether `handle` is a console (GetConsoleMode succeeds). A file, a
  // pipe or another character device (NUL, /dev/full) is none; on POSIX
  // nothing is: a terminal there takes the bytes as they are.
  virtual bool IsConsole(Handle handle) = 0;
  // Shows `text`, whole characters of the ANSI code page, on the console
  // `handle`: converted (MultiByteToWideChar CP_ACP) and written with
  // WriteConsoleW, so that it reads as typed whatever the console's own code
  // page. The conversion is made on the stack, for kConsoleTextLimit bytes:
  // a caller hands no more (each states it with a static_assert), and what
  // lies past them is not shown. Answers the bytes shown, or the system's
  // error code with nothing counted. On POSIX, Write until they are written:
  //   "org: C:\a.txt\r\n" => 15 written   1030 bytes => 1024 written
  static constexpr std::size_t kConsoleTextLimit = 1024;
  virtual WriteAnswer WriteToConsole(Handle handle, std::string_view text) = 0;
  virtual void Close(Handle handle) = 0;
  // The system's text for an error code, without a line end or final
  // period (FormatMessageA, strerror), at most kErrorTextLimit bytes; empty
  // when it has none:
  //   18 on Linux => "Invalid cross-device link"
  static constexpr std::size_t kErrorTextLimit = 512;
  virtual std::string ErrorText(uint32_t code) = 0;

  // Runs body(context) with operating-system exceptions (access violation
  // and the like) handed to `handler`; once body returns or throws, the
  // route made before is back. Only an exception that no handler of a
  // called function takes reaches it: one that a system function raises and
  // handles itself (IsBadReadPtr on an unmapped address) leaves the run
  // alone. The route is a frame of this call, as the system looks for
  // handlers on the stack: on 32-bit Windows a record linked into the
  // thread's chain, on x64 Windows the frame whose entry in the image's
  // function tables names the handler; on POSIX the signal handlers.
  using RoutedBody = void (*)(void* context);
  virtual void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) = 0;
  // Whether the system's filter (UnhandledExceptionFilter), shown the
  // operating-system exception whose handler is running, with the system's
  // own record of it, lets the tool's own failure report run; when it does
  // not, the process ends with the exception's code and nothing more is
  // written. Asked there, where it is safe; with no exception being handled
  // there is nothing for the system to take over, and the report runs.
  virtual bool FilterLetsReportRun() = 0;
  // CharToOemA in place, on the text up to its terminating zero. Safe where
  // an exception handler runs.
  virtual void ToOem(char* text) = 0;
  // ExitProcess.
  [[noreturn]] virtual void Exit(ExitStatus status) = 0;
};

// The platform's own services, made once; argc and argv are main's (the
// Win32 build reads GetCommandLineA instead).
Os& RealOs(int argc, char** argv);

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_OS_H_
