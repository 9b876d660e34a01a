// Standard error closed as well as standard output (or standard output a
// device that refuses every write): the report fails, the failure report is
// lost, and the run ends with status 1 without a crash, writing nothing and
// creating nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool_runner.h"

namespace quorvel::tests {
namespace {

// The system calls in an strace log that changed something: a write that
// went through, an opening for writing, a link, rename, removal or new
// directory that succeeded. Openings for reading (the loader, a sanitizer's
// look at /proc) change nothing, and nor do writes into a pipe the process
// made for itself (a sanitizer probing memory).
std::vector<std::string> ChangingCalls(const std::string& trace) {
  std::vector<std::string> changing;
  std::set<int> own_pipe_ends;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open_paren = line.find('(');
    const std::size_t equals = line.rfind(" = ");
    if (open_paren == std::string::npos || equals == std::string::npos) continue;
    const std::size_t name_start = line.find_first_not_of("0123456789 ");
    const std::string call = line.substr(name_start, open_paren - name_start);
    const bool failed = line.compare(equals + 3, 2, "-1") == 0;
    if (failed || call == "exit_group") continue;
    const int first_argument = std::atoi(line.c_str() + open_paren + 1);
    if (call == "pipe" || call == "pipe2") {
      int read_end = -1, write_end = -1;
      std::sscanf(line.c_str() + open_paren, "([%d, %d]", &read_end, &write_end);
      own_pipe_ends.insert({read_end, write_end});
      continue;
    }
    if (call == "close") {
      own_pipe_ends.erase(first_argument);
      continue;
    }
    const bool opens = call == "open" || call == "openat";
    if (opens && line.find("O_WRONLY") == std::string::npos &&
        line.find("O_RDWR") == std::string::npos && line.find("O_CREAT") == std::string::npos) {
      continue;
    }
    if (call == "write" && own_pipe_ends.count(first_argument) != 0) continue;
    changing.push_back(line);
  }
  return changing;
}

TEST(ClosedStreamsTest, NothingWrittenAnywhereAndStatusOne) {
  struct Row {
    const char* what;
    std::vector<std::string> arguments;
  };
  // clang-format off
  const Row rows[] = {
      {"usage banner", {}},
      {"link that could be made", {"a.txt", "b.txt"}},
      {"default name that could be made", {"a.txt"}},
      {"missing file", {"missing.txt"}},
      {"existing new name", {"a.txt", "c.txt"}},
  };
  // clang-format on
  struct Streams {
    const char* what;
    Stdout stdout_to;
  };
  const Streams streams[] = {{"both closed", Stdout::kClosed},
                             {"stdout /dev/full, stderr closed", Stdout::kDevFull}};
  const bool trace = CanTrace();
  if (!trace) std::printf("strace cannot trace here: checking files and statuses only\n");

  for (const Streams& stream : streams) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(stream.what) + ", " + row.what);
      TempDirectory dir("quorvel-stress");
      WriteFile(dir.path() + "/a.txt", "a");
      WriteFile(dir.path() + "/c.txt", "c");
      TempDirectory trace_dir("quorvel-stress");
      ToolOptions options;
      options.cwd = {dir.path()};
      options.stdout_to = stream.stdout_to;
      options.close_stderr = true;
      if (trace) options.trace_file = trace_dir.path() + "/trace";

      const ToolRun run = RunTool(row.arguments, options);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"a.txt", "c.txt"}));
      EXPECT_EQ(ReadFile(dir.path() + "/a.txt"), "a");
      EXPECT_EQ(ReadFile(dir.path() + "/c.txt"), "c");
      if (trace) {
        const std::string log = ReadFile(options.trace_file);
        EXPECT_NE(log.find("exit_group(1)"), std::string::npos) << log;
        EXPECT_EQ(ChangingCalls(log), std::vector<std::string>{}) << log;
      }
    }
  }
}

// Standard output a directory, which cannot be opened for output (I/O error
// 105), and standard error a pipe whose reader has gone: the failure report
// is lost to a failed write, not to SIGPIPE, and the run still ends with 1.
TEST(ClosedStreamsTest, AReportToAStandardErrorWithoutReaderRaisesNoSignal) {
  TempDirectory dir("quorvel-stress");
  WriteFile(dir.path() + "/a.txt", "a");
  std::vector<std::string> words = ToolCommand();
  words.push_back("a.txt");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  int error_pipe[2];
  ASSERT_EQ(pipe2(error_pipe, O_CLOEXEC), 0);
  close(error_pipe[0]);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The signal's default action, whatever this process inherited: the
    // tool must set it aside itself.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGPIPE, &action, nullptr) != 0 || chdir(dir.path().c_str()) != 0 ||
        dup2(directory, STDOUT_FILENO) < 0 || dup2(error_pipe[1], STDERR_FILENO) < 0) {
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(directory);
  close(error_pipe[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace quorvel::tests
