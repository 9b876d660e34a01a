// The operating-system services the tool uses, one interface for every
// platform. The build links one implementation of RealOs: os_win32.cc over
// kernel32/user32, or os_posix.cc, which answers the same questions on a
// POSIX system the way Wine maps one: the root is drive Z:.
//
// Each method stands for one Windows service and answers as it does; the
// method names differ from the Windows ones only so that <windows.h> macros
// leave them alone.
#ifndef QUORVEL_PLATFORM_OS_H_
#define QUORVEL_PLATFORM_OS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class CodePage;
class OsException;
class RunTimeFailure;

using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;  // INVALID_HANDLE_VALUE

enum class StdStream { kOutput, kError };

// GetFileType answers.
enum class FileType : uint32_t { kUnknown = 0, kDisk = 1, kChar = 2, kPipe = 3 };

inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;

// UnhandledExceptionFilter answers.
inline constexpr int kExceptionContinueSearch = 0;
inline constexpr int kExceptionExecuteHandler = 1;

// Called by the platform for an operating-system exception; never returns.
using OsExceptionHandler = void (*)(const OsException& exception, void* context);
struct OsExceptionRoute {
  OsExceptionHandler handler = nullptr;  // none: the system's own handling
  void* context = nullptr;
};

class Os {
 public:
  virtual ~Os() = default;

  // Command line: the items after the program's own name, up to the first
  // empty one (GetCommandLineA cut by the intake rules, stepped by the
  // characters of `page`, as CharNextA does; on POSIX the arguments as
  // given, empty ones dropped).
  virtual std::vector<std::string> CommandLineArguments(const CodePage& page) = 0;

  // Code page: GetSystemMetrics(SM_DBCSENABLED) != 0, and the twelve
  // LeadByte bytes of GetCPInfo(CP_ACP); false when that query fails.
  virtual bool DbcsEnabled() = 0;
  virtual bool LeadByteBounds(uint8_t (&bounds)[12]) = 0;

  // The name services read names in `page`, the code page that start-up
  // built from the two answers above (Windows knows it without being told).
  //
  // GetCurrentDirectoryA(261, buffer): the length on success, the size
  // needed (more than 261) when it does not fit, 0 on failure.
  virtual uint32_t CurrentDirectory(char (&buffer)[261]) = 0;
  // GetFullPathNameA(name, 260, buffer, ...): the length (1..259) of the
  // full name in buffer, or the size needed (260 or more) with the buffer
  // left alone, or 0 on failure.
  virtual uint32_t FullPathName(std::string_view name, const CodePage& page,
                                char (&buffer)[260]) = 0;
  // GetFileAttributesA(name), or kInvalidFileAttributes.
  virtual uint32_t FileAttributes(std::string_view name, const CodePage& page) = 0;
  // CreateHardLinkA(new_link, org_link, NULL) != 0; on false, LastError
  // holds the system's reason. On POSIX a symbolic link as org_link is
  // followed, as the attribute query follows it.
  virtual bool CreateLink(std::string_view new_link, std::string_view org_link,
                          const CodePage& page) = 0;

  // GetStdHandle, GetFileType, WriteFile, GetLastError, CloseHandle.
  //
  // Write is one WriteFile: true with `written` set to the count the system
  // took, which may be short of `size` but is never 0 for a nonzero size (a
  // write that moves nothing is a failure); false with LastError set. On
  // POSIX it waits for a full non-blocking pipe to take bytes, as WriteFile
  // blocks, and neither a reader that went away nor a file-size limit
  // raises a signal: the write fails (EPIPE, EFBIG).
  virtual Handle StdHandle(StdStream stream) = 0;
  virtual FileType FileTypeOf(Handle handle) = 0;
  virtual bool Write(Handle handle, const char* data, std::size_t size, std::size_t& written) = 0;
  virtual uint32_t LastError() = 0;
  virtual void Close(Handle handle) = 0;
  // The system's text for an error code, without a line end or final
  // period (FormatMessageA, strerror); empty when it has none:
  //   18 on Linux => "Invalid cross-device link"
  virtual std::string ErrorText(uint32_t code) = 0;

  // Routes operating-system exceptions (access violation and the like) to
  // `route` from now on; answers the route it replaces.
  virtual OsExceptionRoute RouteOsExceptions(OsExceptionRoute route) = 0;
  // UnhandledExceptionFilter for the failure: kExceptionExecuteHandler lets
  // the default failure report run, kExceptionContinueSearch declines.
  virtual int ExceptionFilter(const RunTimeFailure& failure) = 0;
  // CharToOemA.
  virtual std::string ToOem(std::string_view text) = 0;
  // ExitProcess.
  [[noreturn]] virtual void Exit(uint32_t status) = 0;
};

// The platform's own services, made once; argc and argv are main's (the
// Win32 build reads GetCommandLineA instead).
Os& RealOs(int argc, char** argv);

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_OS_H_
