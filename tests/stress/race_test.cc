// Another process creates and removes NewLink in a loop while the tool runs,
// many times. The tool does not guard the window between its checks and the
// link call; the system's answer decides, and a taken name is never replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tool_runner.h"

namespace quorvel::tests {
namespace {

// What the other process shares with the test.
struct RacerBoard {
  std::atomic<bool> stop;
  std::atomic<long> created;             // files of its own it made at the name
  std::atomic<long> removed_tool_links;  // links of the tool's it found and removed
  std::atomic<long> violations;          // its file replaced or changed, or a stranger
};

void Spin(std::chrono::microseconds how_long) {
  const auto until = std::chrono::steady_clock::now() + how_long;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// The other process: makes its own file at `path` (never over an existing
// one), holds it a moment, checks that it is still its own, unchanged, and
// removes it; a link of the tool's that it finds there it removes too.
[[noreturn]] void RunRacer(RacerBoard* board, const std::string& path, ino_t org_inode) {
  std::minstd_rand random(static_cast<unsigned>(getpid()));
  for (long sequence = 0; !board->stop.load(); ++sequence) {
    const std::string content = "racer's own file " + std::to_string(sequence);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      struct stat made;
      const bool written =
          write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
      fstat(fd, &made);
      close(fd);
      ++board->created;
      Spin(std::chrono::microseconds(random() % 400));
      struct stat now;
      if (!written || stat(path.c_str(), &now) != 0 || now.st_ino != made.st_ino ||
          now.st_nlink != 1 || ReadFile(path) != content) {
        ++board->violations;
      }
      unlink(path.c_str());
    } else if (errno == EEXIST) {
      struct stat found;
      if (stat(path.c_str(), &found) == 0) {
        if (found.st_ino == org_inode) {
          unlink(path.c_str());
          ++board->removed_tool_links;
        } else {
          ++board->violations;
        }
      }
    }
    Spin(std::chrono::microseconds(random() % 400));
  }
  _exit(0);
}

// The other process, stopped and waited for however the test ends; it also
// ends with the test process.
class Racer {
 public:
  Racer(const std::string& path, ino_t org_inode) {
    shared_ = mmap(nullptr, sizeof(RacerBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (shared_ == MAP_FAILED) throw std::runtime_error("mmap failed");
    board_ = new (shared_) RacerBoard{};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      RunRacer(board_, path, org_inode);
    }
  }
  Racer(const Racer&) = delete;
  Racer& operator=(const Racer&) = delete;
  ~Racer() {
    Stop();
    munmap(shared_, sizeof(RacerBoard));
  }

  // Ends the loop; true when the process then exited cleanly.
  bool Stop() {
    if (pid_ <= 0) return stopped_cleanly_;
    board_->stop = true;
    int status = 0;
    stopped_cleanly_ =
        waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
    return stopped_cleanly_;
  }
  const RacerBoard& board() const { return *board_; }

 private:
  void* shared_ = nullptr;
  RacerBoard* board_ = nullptr;
  pid_t pid_ = -1;
  bool stopped_cleanly_ = false;
};

struct RaceRow {
  const char* what;
  std::vector<std::string> arguments;
  std::string racer_name;
  // The names the tool may settle on for NewLink.
  std::vector<std::string> new_names;
};

TEST(RaceTest, NewLinkCreatedAndRemovedWhileTheToolRuns) {
  // clang-format off
  const RaceRow rows[] = {
      {"second argument", {"org.txt", "new.txt"}, "new.txt", {"new.txt"}},
      {"default name", {"org.txt"}, "org_HardLink1.txt", {"org_HardLink1.txt", "org_HardLink2.txt"}},
  };
  // clang-format on
  constexpr int kRuns = 300;
  const auto kTimeLimit = std::chrono::seconds(30);

  for (const RaceRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempDirectory dir("quorvel-stress");
    const std::string org = dir.path() + "/org.txt";
    const std::string org_content = "the original's bytes\n";
    WriteFile(org, org_content);
    struct stat org_stat;
    ASSERT_EQ(stat(org.c_str(), &org_stat), 0);

    Racer racer(dir.path() + "/" + row.racer_name, org_stat.st_ino);
    const RacerBoard& board = racer.board();

    const std::string block_head = "org: " + WindowsName(org) + "\r\nnew: ";
    const std::map<int, std::string> last_lines = {
        {0, "create... ok.\r\n"}, {3, "ng. NewLink Exists.\r\n"}, {99, "create... ng.\r\n"}};
    // A name taken between the checks and the link call: the system's reason.
    const std::map<int, std::string> errors = {
        {0, ""}, {3, ""}, {99, "quorvel: cannot create the link: File exists (error 17)\r\n"}};
    std::map<int, int> seen;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns && std::chrono::steady_clock::now() - start < kTimeLimit; ++i) {
      ToolOptions options;
      options.cwd = {dir.path()};
      const ToolRun run = RunTool(row.arguments, options);
      ++seen[run.status];
      SCOPED_TRACE("run " + std::to_string(i) + ", status " + std::to_string(run.status));
      ASSERT_TRUE(last_lines.count(run.status)) << run.out << run.err;
      EXPECT_EQ(run.err, errors.at(run.status));

      bool report_matches = false;
      for (const std::string& name : row.new_names) {
        const std::string expected = block_head + WindowsName(dir.path() + "/" + name) +
                                     "\r\n\r\n" + last_lines.at(run.status);
        if (run.out == expected) report_matches = true;
        // A link the tool made under a name the racer does not remove is
        // taken away here, after checking that it is the original's.
        if (name != row.racer_name) {
          const std::string path = dir.path() + "/" + name;
          struct stat made;
          if (stat(path.c_str(), &made) == 0) {
            EXPECT_EQ(made.st_ino, org_stat.st_ino) << name;
            unlink(path.c_str());
          }
        }
      }
      EXPECT_TRUE(report_matches) << run.out;
    }

    EXPECT_TRUE(racer.Stop());
    const std::string racer_path = dir.path() + "/" + row.racer_name;
    struct stat left;
    if (stat(racer_path.c_str(), &left) == 0) {
      EXPECT_EQ(left.st_ino, org_stat.st_ino);  // the racer removes its own before it stops
      unlink(racer_path.c_str());
    }

    std::string counts;
    for (const auto& [status, count] : seen) {
      counts += " status " + std::to_string(status) + ": " + std::to_string(count);
    }
    std::printf("[%s]%s; racer made %ld files, removed %ld links\n", row.what, counts.c_str(),
                board.created.load(), board.removed_tool_links.load());
    EXPECT_EQ(board.violations.load(), 0);
    // Both sides of the race were reached: the tool found the name free and
    // took it, and found it taken (before its checks or after them).
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[3] + seen[99], 0);
    EXPECT_GT(board.created.load(), 0);
    EXPECT_EQ(ReadFile(org), org_content);
    struct stat org_after;
    ASSERT_EQ(stat(org.c_str(), &org_after), 0);
    EXPECT_EQ(org_after.st_ino, org_stat.st_ino);
    EXPECT_EQ(org_after.st_nlink, 1u);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"org.txt"});
  }
}

}  // namespace
}  // namespace quorvel::tests
