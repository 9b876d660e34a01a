// What only the POSIX layer shows, against the real system.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/os.h"
#include "tests/os_test_world.h"
#include "tests/tool_runner.h"

namespace quorvel {
namespace {

// Runs the POSIX layer of Os against real files, pipes and descriptors, and compares its answers
// with what direct system calls show. Tests that need files build a RealWorld, which names one
// directory in two ways: dir() as a Unix path, base() as the Z: name the layer takes. The stdout
// tests put a descriptor of their own on STDOUT_FILENO and let StdHandle find it. The descriptor
// table belongs to the process, so the order of dup2, close and restore matters.
class PosixOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
};

TEST_F(PosixOsTest, TheCurrentDirectoryReadsAsDriveZ) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string expected = tests::WindowsName(cwd);
  // A name of up to 260 bytes is answered; from 261 on there is no name, only the limit it passed.
  if (expected.size() < 261) {
    EXPECT_EQ(os_.CurrentDirectory().name, expected);
  } else {
    EXPECT_EQ(os_.CurrentDirectory().name, std::nullopt);
    EXPECT_EQ(os_.CurrentDirectory().limit.kind, NameLimit::kCurrentDirectory);
  }
}

TEST_F(PosixOsTest, OnlyDriveZExists) {
  RealWorld world;
  world.MakeFile("f", "x");
  std::string lower = world.base();
  lower[0] = 'z';
  std::string other = world.base();
  other[0] = 'C';
  EXPECT_EQ(os_.Lookup(lower + "\\f").kind, NameKind::kFile);
  EXPECT_EQ(os_.Lookup(other + "\\f").kind, NameKind::kMissing);
  // The text after the share is the Unix path of a file that exists, so only the share prefix can
  // make this name missing.
  EXPECT_EQ(os_.Lookup("\\\\srv\\share" + world.dir() + "/f").kind, NameKind::kMissing);
  EXPECT_EQ(os_.CreateLink(other + "\\g", world.base() + "\\f").error,
            static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(os_.Lookup("Z:\\").kind, NameKind::kDirectory);
}

TEST_F(PosixOsTest, StandardHandlesByKindOfFile) {
  RealWorld world;
  world.MakeFile("out", "");
  // The loop and the pipe each take over descriptor 1; this copy brings the runner's stdout back
  // at the end.
  const int saved = dup(STDOUT_FILENO);
  struct Row {
    const char* what;
    std::string path;
    FileType type;
  };
  // clang-format off
  const Row rows[] = {
      {"character device", "/dev/null", FileType::kChar},
      {"regular file", world.dir() + "/out", FileType::kDisk},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int fd = open(row.path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    const std::optional<Handle> handle = os_.StdHandle(StdStream::kOutput);
    ASSERT_EQ(handle, std::optional<Handle>(STDOUT_FILENO));
    EXPECT_EQ(os_.FileTypeOf(*handle), row.type);
  }
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  dup2(pipe_fds[1], STDOUT_FILENO);
  EXPECT_EQ(os_.FileTypeOf(*os_.StdHandle(StdStream::kOutput)), FileType::kPipe);
  close(pipe_fds[0]);
  // No reader: a failure, not a signal.
  EXPECT_EQ(os_.Write(STDOUT_FILENO, "x").error, static_cast<uint32_t>(EPIPE));
  close(pipe_fds[1]);
  // With descriptor 1 closed, StdHandle must answer nullopt instead of the bare number 1.
  close(STDOUT_FILENO);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), std::nullopt);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

TEST_F(PosixOsTest, AFullDeviceFailsTheWriteWithItsErrno) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(os_.Write(fd, "x").error, static_cast<uint32_t>(ENOSPC));
  close(fd);
}

TEST_F(PosixOsTest, AFullNonBlockingPipeIsWaitedOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Without O_NONBLOCK the loop below would block for good once the pipe is full, as nobody reads
  // yet.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  const std::string chunk(4096, 'x');
  while (write(fds[1], chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  // A reader that takes everything after a pause.
  std::thread reader([&] {
    // The pause lets Write meet the full pipe first; a layer that passed EAGAIN on would fail
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buffer[4096];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
  });
  const WriteAnswer answer = os_.Write(fds[1], "late");
  EXPECT_EQ(answer.error, 0u);
  EXPECT_EQ(answer.written, 4u);
  // Closing the only write end gives the reader its end of file; a join before this would never
  // return.
  close(fds[1]);
  reader.join();
  close(fds[0]);
}

TEST_F(PosixOsTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  RealWorld world;
  world.MakeFile("out", "");
  // In a child, since the limit is the process's. SIGXFSZ keeps the
  // disposition the layer gave it (the end-to-end table starts the tool
  // with the default one).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = open((world.dir() + "/out").c_str(), O_WRONLY);
    dup2(fd, STDOUT_FILENO);
    Os& os = RealOs(0, nullptr);
    const Handle out = *os.StdHandle(StdStream::kOutput);
    const WriteAnswer first = os.Write(out, "abcdef");  // short: 4 of 6
    const WriteAnswer second = os.Write(out, "ef");     // past the limit
    // A failed EXPECT in the child would not reach the parent, so the exit status carries the
    // verdict. _exit skips the exit handlers and stdio buffers copied by fork.
    _exit(first.error == 0 && first.written == 4 && second.error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(world.Content("out"), "abcd");
}

TEST_F(PosixOsTest, ALinkToASymbolicLinkNamesTheFileItPointsTo) {
  RealWorld world;
  world.MakeFile("a.txt", "A");
  world.MakeDirectory("sub");
  // The link text is relative: a hard link to sl itself, placed in sub, would point at sub/a.txt,
  // which does not exist.
  ASSERT_EQ(symlink("a.txt", (world.dir() + "/sl").c_str()), 0);
  ASSERT_TRUE(os_.CreateLink(world.base() + "\\sub\\x", world.base() + "\\sl").ok());
  struct stat link, target;
  ASSERT_EQ(lstat((world.dir() + "/sub/x").c_str(), &link), 0);
  ASSERT_EQ(stat((world.dir() + "/a.txt").c_str(), &target), 0);
  // lstat does not follow links, so this rules out a second symbolic link, and the equal inode
  // shows a.txt itself.
  EXPECT_TRUE(S_ISREG(link.st_mode));
  EXPECT_EQ(link.st_ino, target.st_ino);
}

TEST_F(PosixOsTest, ARefusedLinkTellsWhy) {
  RealWorld world;
  world.MakeFile("a.txt", "A");
  EXPECT_EQ(os_.CreateLink(world.base() + "\\a.txt", world.base() + "\\a.txt").error,
            static_cast<uint32_t>(EEXIST));
  EXPECT_EQ(os_.CreateLink("C:\\x", world.base() + "\\a.txt").error, static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(os_.ErrorText(EXDEV), "Invalid cross-device link");
}

}  // namespace
}  // namespace quorvel
