// Runs the built tool, or another program, as a child process and captures
// what it does, for the suites that need real processes and the real file
// system: the stress tests, the double-byte locales and the differential
// test (a probe under Wine). POSIX only. (The end-to-end table has its own
// driver, tests/e2e/rows.py.)
//
//   RunTool({"a.txt", "b.txt"}, options)        the tool, as ToolCommand() says
//   RunCommand({"wine", "probe.exe", "Z:\\"}, options)   any program, on PATH
#ifndef QUORVEL_TESTS_TOOL_RUNNER_H_
#define QUORVEL_TESTS_TOOL_RUNNER_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::tests {

// The command that runs the tool, as words: $QUORVEL_BINARY, else the
// binary this build made, after the build's emulator when it has one (a
// cross build):
//   native-aarch64 => {"qemu-aarch64-static", "-L", "/usr/aarch64-linux-gnu", ".../quorvel"}
std::vector<std::string> ToolCommand();

// Where the child's standard output goes.
enum class Stdout {
  kPipe,     // captured into ToolRun::out
  kDevFull,  // /dev/full: every write fails (ENOSPC)
  kClosed,   // no descriptor 1 at all
};

struct ToolOptions {
  // Entered one element at a time, so that a directory deeper than PATH_MAX
  // can be the current one: {"/tmp/x", "d", "d"} => /tmp/x/d/d. Empty: the
  // test's own.
  std::vector<std::string> cwd;
  Stdout stdout_to = Stdout::kPipe;
  // Standard error is captured into ToolRun::err unless this is set.
  bool close_stderr = false;
  // Runs the command under strace when set, logging into this file every
  // call that could change a file or write somewhere, the pipes it makes
  // and the descriptors it closes, and the exit.
  std::string trace_file;
  // Set in the child's environment, over what the test's own has:
  //   {{"WINEPREFIX", "/tmp/p"}, {"WINEDEBUG", "-all"}}
  std::vector<std::pair<std::string, std::string>> environment;
  // The child is killed (SIGKILL) once it has run this long.
  int timeout_seconds = 120;
};

struct ToolRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  int signal = 0;   // the signal that ended it, 0 when it exited
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs `command` (its first word looked up on PATH), with standard input
// /dev/null, and waits until the child has exited (not for end of file: a
// daemon it started, such as the wineserver, may hold the pipes open after
// that). Throws std::runtime_error, naming the step and the system's error,
// when the child cannot be set up: a pipe or fork, or in the child a
// directory to enter, a redirection, the limit, or the command itself (not
// found).
ToolRun RunCommand(const std::vector<std::string>& command, const ToolOptions& options = {});

// RunCommand of ToolCommand() followed by `arguments`.
ToolRun RunTool(const std::vector<std::string>& arguments, const ToolOptions& options = {});

// Whether strace can trace a child here (it needs ptrace).
bool CanTrace();

// A fresh directory `parent`/`stem`-XXXXXX (`parent` empty: $TMPDIR, else
// /tmp), removed with everything in it, however deep, when the object goes,
// unless Keep() was called. Throws std::runtime_error if it cannot be made.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& stem, const std::string& parent = "");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }
  // Left on disk, for inspection after a failure.
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// What the C++ suites know of Wine's ways (the Python suites' is
// tests/wine_ways.py, the shell's tests/wine-ways.sh, CMake's
// tests/win32/wine.cmake): the name Wine gives a POSIX path, the root being
// drive Z:, as the native build names it too: "/tmp/x" => "Z:\tmp\x".
std::string WindowsName(const std::string& posix_path);

// A file's bytes; "<missing>" when it cannot be opened.
std::string ReadFile(const std::string& path);
// Creates or empties the file (mode 0644) and writes `content`; throws
// std::runtime_error when that fails.
void WriteFile(const std::string& path, const std::string& content);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& path);

// One name in a directory tree, as Snapshot found it (links not followed).
struct TreeNode {
  bool directory;
  ino_t inode;
  std::string content;  // a file's bytes; empty for a directory
};
// Everything below `root`, keyed by the path relative to it:
// {"w": directory, "w/a.txt": file}.
using Tree = std::map<std::string, TreeNode>;
Tree Snapshot(const std::string& root);

}  // namespace quorvel::tests

#endif  // QUORVEL_TESTS_TOOL_RUNNER_H_
