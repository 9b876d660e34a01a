// An Os held entirely in memory: files in a map, failures to inject, and a
// log of what was touched. Part of the test scaffolding (with the contract
// world, os_test_world.h, and the tool runner), one CMake target,
// quorvel_test_support, for the tests, the fuzzers and the bench alike.
#ifndef QUORVEL_TESTS_FAKE_OS_H_
#define QUORVEL_TESTS_FAKE_OS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "names/code_page.h"
#include "platform/os.h"

namespace quorvel {

// Code page 932 (Shift-JIS) as the system reports it, for a fake or a real
// layer's report to be held to.
inline constexpr CodePageReport kCp932Report = {true, {0x81, 0x9F, 0xE0, 0xFC}};

class FakeOs : public Os {
 public:
  static constexpr Handle kStdout = 1;
  static constexpr Handle kStderr = 2;
  // A character device that refuses every write (ERROR_DISK_FULL), and a
  // pipe whose reader has gone (ERROR_NO_DATA).
  static constexpr Handle kFullDevice = 3;
  static constexpr Handle kPipeWithoutReader = 4;

  // What the fake's Exit raises, so that a test sees the status a fault's
  // route ended the run with.
  struct Exited {
    ExitStatus status;
  };

  struct Entry {
    bool directory = false;
    std::string content;
  };

  // --- State. Names are full Windows names, matched exactly after the
  // fake's own full-name step (in its code page, under `cwd`). The name
  // services keep the limits of names/name_limits.h as the POSIX layer does:
  // full names by names/full_path_name, Lookup counting bytes.
  std::vector<std::string> arguments;
  CodePageReport code_page;  // single-byte
  std::string cwd = "C:\\work";
  std::map<std::string, Entry> files;

  // --- Failures.
  bool cwd_fails = false;
  // Replaces the full-name query's answer.
  std::function<NameAnswer(std::string_view)> full_path;
  // What the next TakeReplacedTexts answers: texts whose conversion from the
  // system's UTF-16 replaced a character (the fake converts nothing itself).
  SystemTexts replaced_texts;
  bool refuse_links = false;
  // Runs inside CreateLink before it acts: may change `files` (another
  // process), throw (a failure raised during the call) or raise an
  // operating-system exception (RaiseOsException).
  std::function<void()> during_link;
  std::optional<Handle> stdout_handle = kStdout;
  FileType stdout_type = FileType::kDisk;
  // A console (IsConsole) as standard output, which should then be kChar,
  // and as standard error.
  bool stdout_console = false;
  bool stderr_console = false;
  // Answers for successive writes to standard output; past the end, true.
  std::vector<bool> stdout_writes;
  uint32_t write_error = 112;  // ERROR_DISK_FULL
  // Successful writes to standard output take at most this many bytes
  // (never fewer than 1: a write that moves nothing is a failure).
  std::size_t stdout_write_limit = SIZE_MAX;
  uint32_t link_error = 183;  // ERROR_ALREADY_EXISTS, when a link is refused
  bool filter_lets_report_run = true;

  // --- What happened.
  std::string stdout_bytes;                // what reached standard output
  std::vector<std::string> stdout_chunks;  // each write-out, failed ones too
  // What went through WriteToConsole, each call, on either stream: the
  // fake converts nothing, so these are the texts as handed.
  std::vector<std::string> console_chunks;
  std::string stderr_bytes;
  std::vector<std::string> log;
  std::vector<std::string> lookups;
  OsExceptionHandler* route = nullptr;  // the handler of the RunRouted under way

  void AddFile(const std::string& name, const std::string& content = "data") {
    files[name] = Entry{false, content};
  }
  void AddDirectory(const std::string& name) { files[name] = Entry{true, ""}; }
  // A fault as the platform reports one: to the routed handler, which ends
  // the run (Exited); without one, the test aborts.
  [[noreturn]] void RaiseOsException(const OsException& exception);
  // The code page the fake reads names in, made from `code_page`.
  CodePage Page() const;

  std::vector<std::string> CommandLineArguments() override { return arguments; }
  CodePageReport ReportCodePage() override { return code_page; }
  NameAnswer CurrentDirectory() override;
  NameAnswer FullPathName(std::string_view name) override;
  SystemTexts TakeReplacedTexts() override;
  LookupAnswer Lookup(std::string_view name) override;
  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override;
  std::optional<Handle> StdHandle(StdStream stream) override;
  FileType FileTypeOf(Handle handle) override;
  WriteAnswer Write(Handle handle, std::string_view bytes) override;
  bool IsConsole(Handle handle) override;
  // As Write, but whole or failed, and logged in console_chunks.
  WriteAnswer WriteToConsole(Handle handle, std::string_view text) override;
  void Close(Handle handle) override;
  // "text of N".
  std::string ErrorText(uint32_t code) override { return "text of " + std::to_string(code); }
  void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) override;
  // Logs "filter".
  bool FilterLetsReportRun() override;
  // Logs "oem " and the text it converts; the text stays as it is.
  void ToOem(char* text) override;
  // Raises Exited: nothing under test ends the process.
  [[noreturn]] void Exit(ExitStatus status) override;

 private:
  std::string Full(std::string_view name) const;
  std::size_t write_count_ = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_FAKE_OS_H_
