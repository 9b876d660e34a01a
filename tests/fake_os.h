// An Os held entirely in memory: files in a map, failures to inject, and a
// log of what was touched.
#ifndef QUORVEL_TESTS_FAKE_OS_H_
#define QUORVEL_TESTS_FAKE_OS_H_

#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

namespace quorvel {

class FakeOs : public Os {
 public:
  static constexpr Handle kStdout = 1;
  static constexpr Handle kStderr = 2;

  struct Entry {
    bool directory = false;
    std::string content;
  };

  // --- State. Names are full Windows names, matched exactly after the
  // fake's own full-name step (in the caller's code page, under `cwd`).
  std::vector<std::string> arguments;
  bool dbcs = false;
  uint8_t lead_bounds[12] = {};
  bool cp_info_fails = false;  // GetCPInfo answers zero
  std::string cwd = "C:\\work";
  std::map<std::string, Entry> files;

  // --- Failures.
  std::optional<uint32_t> cwd_answer;        // replaces CurrentDirectory's answer
  std::function<uint32_t(std::string_view, char (&)[260])> full_path;  // replaces it
  bool refuse_links = false;
  // Runs inside CreateLink before it acts: may change `files` (another
  // process) or throw (a failure raised during the call).
  std::function<void()> during_link;
  Handle stdout_handle = kStdout;
  FileType stdout_type = FileType::kDisk;
  // Answers for successive writes to standard output; past the end, true.
  std::vector<bool> stdout_writes;
  uint32_t write_error = 112;  // ERROR_DISK_FULL
  // Successful writes to standard output take at most this many bytes.
  std::size_t stdout_write_limit = SIZE_MAX;
  uint32_t link_error = 183;  // ERROR_ALREADY_EXISTS, when a link is refused
  int filter_answer = kExceptionExecuteHandler;

  // --- What happened.
  std::string stdout_bytes;               // what reached standard output
  std::vector<std::string> stdout_chunks;  // each write-out, failed ones too
  std::string stderr_bytes;
  std::vector<std::string> log;
  std::vector<std::string> attribute_queries;
  OsExceptionRoute route;  // the route set last

  void AddFile(const std::string& name, const std::string& content = "data") {
    files[name] = Entry{false, content};
  }
  void AddDirectory(const std::string& name) { files[name] = Entry{true, ""}; }

  std::vector<std::string> CommandLineArguments(const CodePage&) override { return arguments; }
  bool DbcsEnabled() override { return dbcs; }
  bool LeadByteBounds(uint8_t (&bounds)[12]) override;
  uint32_t CurrentDirectory(char (&buffer)[261]) override;
  uint32_t FullPathName(std::string_view name, const CodePage& page,
                        char (&buffer)[260]) override;
  uint32_t FileAttributes(std::string_view name, const CodePage& page) override;
  bool CreateLink(std::string_view new_link, std::string_view org_link,
                  const CodePage& page) override;
  Handle StdHandle(StdStream stream) override;
  FileType FileTypeOf(Handle handle) override;
  bool Write(Handle handle, const char* data, std::size_t size, std::size_t& written) override;
  uint32_t LastError() override { return last_error_; }
  void Close(Handle handle) override;
  // "text of N".
  std::string ErrorText(uint32_t code) override { return "text of " + std::to_string(code); }
  OsExceptionRoute RouteOsExceptions(OsExceptionRoute next) override;
  int ExceptionFilter(const RunTimeFailure& failure) override;
  std::string ToOem(std::string_view text) override;
  // Nothing under test ends the process: the code answers its status.
  [[noreturn]] void Exit(uint32_t status) override;

 private:
  std::string Full(std::string_view name, const CodePage& page) const;
  std::size_t write_count_ = 0;
  uint32_t last_error_ = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_FAKE_OS_H_
