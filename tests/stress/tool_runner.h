// Runs the built tool as a child process, for the tests that need the real
// file system and real processes: races, deep directories, closed streams.
#ifndef QUORVEL_TESTS_STRESS_TOOL_RUNNER_H_
#define QUORVEL_TESTS_STRESS_TOOL_RUNNER_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvel::stress {

// The tool's binary: $QUORVEL_BINARY, else the one this build made.
std::string ToolBinary();

struct ToolRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

struct ToolOptions {
  // Entered one element at a time, so that a directory deeper than
  // PATH_MAX can be the current one. Empty: the test's own.
  std::vector<std::string> cwd;
  bool close_stdout = false;
  // Standard output opened on this file (for writing) instead of a pipe.
  std::string stdout_path;
  bool close_stderr = false;
  // Runs the tool under strace when set, logging into this file every call
  // that could change a file or write somewhere, the pipes it makes and the
  // descriptors it closes, and the exit.
  std::string trace_file;
};

ToolRun RunTool(const std::vector<std::string>& arguments, const ToolOptions& options = {});

// Whether strace can trace a child here (it needs ptrace).
bool CanTrace();

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it,
// however deep, when the object goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// "/tmp/x" => "Z:\tmp\x", as the tool reads POSIX names.
std::string WindowsName(const std::string& posix_path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& path);

}  // namespace quorvel::stress

#endif  // QUORVEL_TESTS_STRESS_TOOL_RUNNER_H_
