// The fake and the real layer held to the same expectations, and what only
// the real one can show.
#include "platform/os.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/run_time_failure.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

// A directory to work in, as the layer under test names it.
class World {
 public:
  virtual ~World() = default;
  virtual Os& os() = 0;
  virtual std::string base() = 0;  // Windows name, no trailing backslash
  virtual void MakeFile(const std::string& leaf, const std::string& content) = 0;
  virtual void MakeDirectory(const std::string& leaf) = 0;
  virtual std::string Content(const std::string& leaf) = 0;  // "" when missing
};

class FakeWorld : public World {
 public:
  // base() is virtual, but called from this constructor it is this class's own. It returns a
  // constant and reads no member.
  FakeWorld() { fake_.AddDirectory(base()); }
  Os& os() override { return fake_; }
  std::string base() override { return "C:\\base"; }
  void MakeFile(const std::string& leaf, const std::string& content) override {
    fake_.AddFile(base() + "\\" + leaf, content);
  }
  void MakeDirectory(const std::string& leaf) override { fake_.AddDirectory(base() + "\\" + leaf); }
  // Reads the map directly, past the Os calls under test. An empty file and a missing one both
  // give "".
  std::string Content(const std::string& leaf) override {
    const auto it = fake_.files.find(base() + "\\" + leaf);
    return it == fake_.files.end() ? "" : it->second.content;
  }

 private:
  FakeOs fake_;
};

#ifdef _WIN32
// A fresh directory under the Windows temporary directory, named and filled
// through the real API.
class WindowsWorld : public World {
 public:
  // CreateDirectoryA fails on a name already taken, so success means the directory is new and this
  // world's own. Otherwise n goes up by one: with process 42 and a tick count of 5000, the name
  // ending in 42-5000 is tried, then 42-5001.
  WindowsWorld() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    for (unsigned n = GetTickCount();; ++n) {
      // GetTempPathA ends its answer with a backslash, so the leaf is joined without one.
      dir_ = std::string(temp) + "quorvel-os-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(n);
      if (CreateDirectoryA(dir_.c_str(), nullptr)) break;
    }
  }
  ~WindowsWorld() override { RemoveTree(dir_); }
  Os& os() override { return RealOs(0, nullptr); }
  std::string base() override { return dir_; }
  void MakeFile(const std::string& leaf, const std::string& content) override {
    // The stream is a temporary, flushed and closed at the end of the statement, so the content is
    // there before the layer looks. Binary mode keeps "\n" from becoming "\r\n".
    std::ofstream(dir_ + "\\" + leaf, std::ios::binary) << content;
  }
  void MakeDirectory(const std::string& leaf) override {
    CreateDirectoryA((dir_ + "\\" + leaf).c_str(), nullptr);
  }
  std::string Content(const std::string& leaf) override {
    std::ifstream in(dir_ + "\\" + leaf, std::ios::binary);
    // A file that cannot be opened leaves the stream failed; the first iterator then equals the
    // end one and the result is "".
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Works depth first, because RemoveDirectoryA takes only an empty directory: what is inside goes
  // before dir itself.
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        // Following these two would lead back into this directory or up to its parent. In a
        // do-while, continue still runs the FindNextFileA condition, so the walk moves on.
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(dir + "\\" + name);
        } else {
          DeleteFileA((dir + "\\" + name).c_str());
        }
      } while (FindNextFileA(find, &entry));
      // An open search handle keeps the directory in use, so it is closed before the directory is
      // removed.
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }

  std::string dir_;
};
using RealWorld = WindowsWorld;
#else
class PosixWorld : public World {
 public:
  PosixWorld() {
    // mkdtemp writes the name it chose over the six X's, so this must be a writable array and not
    // a pointer to a literal.
    char templ[] = "/tmp/quorvel-os-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  ~PosixWorld() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  Os& os() override { return RealOs(0, nullptr); }
  // The Unix root reads as drive Z:, so /tmp/quorvel-os-Ab12Cd becomes Z:\tmp\quorvel-os-Ab12Cd.
  std::string base() override {
    std::string name = "Z:" + dir_;
    for (char& c : name) c = c == '/' ? '\\' : c;
    return name;
  }
  void MakeFile(const std::string& leaf, const std::string& content) override {
    std::ofstream(dir_ + "/" + leaf, std::ios::binary) << content;
  }
  void MakeDirectory(const std::string& leaf) override { mkdir((dir_ + "/" + leaf).c_str(), 0755); }
  std::string Content(const std::string& leaf) override {
    std::ifstream in(dir_ + "/" + leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The same directory as base(), as a Unix path, for tests that make system calls beside the
  // layer.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

using RealWorld = PosixWorld;
#endif

// Each typed test runs once per world, so a difference between the fake and the real layer shows
// as a failure in one of the two. gtest builds a new fixture for each test, and with it a new
// directory.
template <typename T>
class OsContractTest : public ::testing::Test {
 protected:
  T world_;
  std::string Name(const std::string& leaf) { return world_.base() + "\\" + leaf; }
};
using Worlds = ::testing::Types<FakeWorld, RealWorld>;
TYPED_TEST_SUITE(OsContractTest, Worlds);

TYPED_TEST(OsContractTest, AttributesTellFilesFromDirectories) {
  // The fixture depends on the type parameter, so its members are found only through this->.
  this->world_.MakeFile("f.txt", "x");
  this->world_.MakeDirectory("d");
  Os& os = this->world_.os();
  struct Row {
    std::string name;
    bool found;
    bool directory;
  };
  // In the later rows "f.txt. " loses its trailing dot and space and finds the file, "f.txt\" asks
  // for a directory and so misses it, and the empty name finds nothing.
  const Row rows[] = {
      {this->Name("f.txt"), true, false},
      {this->Name("d"), true, true},
      {this->Name("missing"), false, false},
      {this->Name("d\\..\\f.txt"), true, false},
      {this->Name("missing\\..\\f.txt"), true, false},  // as typed, resolved on text
      {this->Name("f.txt. "), true, false},
      {this->Name("f.txt\\"), false, false},
      {"", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t attributes = os.FileAttributes(row.name);
    EXPECT_EQ(attributes != kInvalidFileAttributes, row.found);
    // The directory bit means something only for a found name, not in the failure value.
    if (row.found) {
      EXPECT_EQ((attributes & kFileAttributeDirectory) != 0, row.directory);
    }
  }
}

TYPED_TEST(OsContractTest, LinksAreMadeOnlyToAFreeName) {
  this->world_.MakeFile("org.txt", "original");
  this->world_.MakeFile("taken.txt", "other");
  this->world_.MakeDirectory("d");
  Os& os = this->world_.os();
  // Each refusal has one cause: a new name taken by a file, one taken by a directory, a source
  // that is missing, and a source that is a directory.
  EXPECT_FALSE(os.CreateLink(this->Name("taken.txt"), this->Name("org.txt")));
  EXPECT_FALSE(os.CreateLink(this->Name("d"), this->Name("org.txt")));
  EXPECT_FALSE(os.CreateLink(this->Name("x.txt"), this->Name("missing.txt")));
  EXPECT_FALSE(os.CreateLink(this->Name("y.txt"), this->Name("d")));
  EXPECT_TRUE(os.CreateLink(this->Name("new.txt"), this->Name("org.txt")));
  EXPECT_EQ(this->world_.Content("new.txt"), "original");
  // The old content shows that the refused link did not replace the file on its way to failing.
  EXPECT_EQ(this->world_.Content("taken.txt"), "other");
  EXPECT_EQ(this->world_.Content("x.txt"), "");
}

TYPED_TEST(OsContractTest, FullNamesAnswerTheirLengthOrTheSizeNeeded) {
  Os& os = this->world_.os();
  char buffer[260];
  const std::string name = this->Name("a\\..\\b.txt");
  // The answer has two meanings. A name that fits gives its length without the terminator; one
  // that does not gives the size needed with it. For a name of 300 bytes that is 301.
  const uint32_t length = os.FullPathName(name, buffer);
  EXPECT_EQ(std::string(buffer, length), this->Name("b.txt"));
  const std::string too_long = this->Name(std::string(300, 'n'));
  // The mark lets the check below tell that a name too long leaves the start of the buffer
  // untouched.
  std::memset(buffer, '#', sizeof buffer);
  const uint32_t answer = os.FullPathName(too_long, buffer);
#ifdef _WIN32
  // Wine's ANSI call fails (0) for a name past MAX_PATH rather than giving
  // the size it would need.
  EXPECT_TRUE(answer == 0 || answer == too_long.size() + 1) << answer;
#else
  EXPECT_EQ(answer, too_long.size() + 1);
#endif
  EXPECT_EQ(std::string(buffer, 4), "####");
  EXPECT_EQ(os.FullPathName("", buffer), 0u);
}

// What only the real layer shows.
#ifdef _WIN32
class WindowsOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
};

TEST_F(WindowsOsTest, LeadBytesAreThoseOfTheAnsiCodePage) {
  struct Row {
    UINT code_page;
    std::vector<uint8_t> bounds;
  };
  // Bounds come in pairs, the first and last lead byte of a range, in the layout of CPINFO's
  // LeadByte.
  const Row rows[] = {
      {932, {0x81, 0x9F, 0xE0, 0xFC}}, {936, {0x81, 0xFE}}, {949, {0x81, 0xFE}},
      {950, {0x81, 0xFE}},
  };
  const UINT acp = GetACP();
  // A run meant for a double-byte code page must have got it.
  if (const char* wanted = std::getenv("QUORVEL_EXPECT_ACP")) {
    ASSERT_EQ(acp, static_cast<UINT>(std::atoi(wanted)));
  }
  // Twelve zeros are expected for a code page without a row. A matching row overwrites only the
  // front: 932 gives its four bounds and then eight zeros.
  std::vector<uint8_t> expected(12, 0);
  bool double_byte = false;
  for (const Row& row : rows) {
    if (row.code_page != acp) continue;
    double_byte = true;
    std::copy(row.bounds.begin(), row.bounds.end(), expected.begin());
  }
  SCOPED_TRACE("code page " + std::to_string(acp));
  EXPECT_EQ(os_.DbcsEnabled(), double_byte);
  uint8_t bounds[12];
  ASSERT_TRUE(os_.LeadByteBounds(bounds));
  EXPECT_EQ(std::vector<uint8_t>(bounds, bounds + 12), expected);
}

TEST_F(WindowsOsTest, StandardHandlesByKindOfFile) {
  WindowsWorld world;
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  struct Row {
    const char* what;
    std::string name;
    FileType type;
  };
  const Row rows[] = {
      {"character device", "NUL", FileType::kChar},
      {"disk file", world.base() + "\\out", FileType::kDisk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // OPEN_ALWAYS creates the disk file, which the test has not made beforehand, and opens NUL as
    // it stands.
    const HANDLE file = CreateFileA(row.name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // SetStdHandle stores the value without duplicating it. The Close below therefore closes the
    // file itself, while the slot still holds the old value.
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const Handle handle = os_.StdHandle(StdStream::kOutput);
    EXPECT_EQ(handle, reinterpret_cast<Handle>(file));
    EXPECT_EQ(os_.FileTypeOf(handle), row.type);
    EXPECT_TRUE(os_.Write(handle, "x", 1));
    os_.Close(handle);
    EXPECT_EQ(os_.FileTypeOf(handle), FileType::kUnknown);  // closed
  }
  // Only the loop's second pass wrote here; the first pass's byte went to NUL.
  EXPECT_EQ(world.Content("out"), "x");

  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  EXPECT_EQ(os_.FileTypeOf(os_.StdHandle(StdStream::kOutput)), FileType::kPipe);
  // The read end has to go first, so that the write below finds a pipe without a reader.
  CloseHandle(read_end);
  EXPECT_FALSE(os_.Write(reinterpret_cast<Handle>(write_end), "x", 1));  // no reader
  // Asked before CloseHandle, since a later system call may set another code.
  EXPECT_EQ(os_.LastError(), static_cast<uint32_t>(ERROR_NO_DATA));
  CloseHandle(write_end);

  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), kInvalidHandle);
  // The slot belongs to the process, so later tests would otherwise find the invalid handle in it.
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

// Wine shows the Unix root as drive Z:, so its full device is there.
TEST_F(WindowsOsTest, AFullDeviceFailsTheWriteWithDiskFull) {
  const HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no Z:\\dev\\full (not Wine)";
  const Handle handle = reinterpret_cast<Handle>(full);
  EXPECT_EQ(os_.FileTypeOf(handle), FileType::kChar);
  EXPECT_FALSE(os_.Write(handle, "x", 1));
  EXPECT_EQ(os_.LastError(), static_cast<uint32_t>(ERROR_DISK_FULL));
  CloseHandle(full);
}

// The test runner's prefix names a crash debugger that does not exist, so
// the system's filter lets the tool's own report run.
TEST_F(WindowsOsTest, TheSystemFilterLetsTheReportRun) {
  EXPECT_EQ(os_.ExceptionFilter(EInOutError(112)), kExceptionExecuteHandler);
}

TEST_F(WindowsOsTest, ReportsAreConvertedToTheOemCodePage) {
  struct Row {
    UINT ansi, oem;
    std::string text, expected;
  };
  // The text is ANSI and the result OEM: E9 and FC become 82 and 81 in the first two rows. With
  // 932 on both sides nothing changes, and the 5C there is the second byte of a character, not a
  // backslash.
  const Row rows[] = {
      {1252, 437, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {1252, 850, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {932, 932, "quorvel: \x95\x5C", "quorvel: \x95\x5C"},
  };
  // The system's code pages match at most one row. This flag marks a run that compared nothing,
  // which is then reported as skipped and not as passed.
  bool checked = false;
  for (const Row& row : rows) {
    if (row.ansi != GetACP() || row.oem != GetOEMCP()) continue;
    SCOPED_TRACE(row.text);
    EXPECT_EQ(os_.ToOem(row.text), row.expected);
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "no row for code pages " << GetACP() << "/" << GetOEMCP();
}
#else
class PosixOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
};

TEST_F(PosixOsTest, TheCurrentDirectoryReadsAsDriveZ) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string expected = "Z:" + std::string(cwd);
  for (char& c : expected) c = c == '/' ? '\\' : c;
  // Room for a name of 260 bytes and its terminator, the same bound as the test below. A directory
  // of 300 bytes is answered with 301, the size it would need.
  char buffer[261];
  const uint32_t length = os_.CurrentDirectory(buffer);
  if (expected.size() < 261) {
    EXPECT_EQ(std::string(buffer, length), expected);
  } else {
    EXPECT_EQ(length, expected.size() + 1);
  }
}

TEST_F(PosixOsTest, OnlyDriveZExists) {
  PosixWorld world;
  world.MakeFile("f", "x");
  std::string lower = world.base();
  // The drive letter counts in either case, so this name must still find the file.
  lower[0] = 'z';
  std::string other = world.base();
  other[0] = 'C';
  EXPECT_NE(os_.FileAttributes(lower + "\\f"), kInvalidFileAttributes);
  EXPECT_EQ(os_.FileAttributes(other + "\\f"), kInvalidFileAttributes);
  EXPECT_EQ(os_.FileAttributes("\\\\srv\\share" + world.dir() + "/f"), kInvalidFileAttributes);
  // The source exists, so the refusal can come only from the C: name of the new link.
  EXPECT_FALSE(os_.CreateLink(other + "\\g", world.base() + "\\f"));
  EXPECT_NE(os_.FileAttributes("Z:\\"), kInvalidFileAttributes);
}

TEST_F(PosixOsTest, StandardHandlesByKindOfFile) {
  PosixWorld world;
  world.MakeFile("out", "");
  // Descriptor 1 is replaced several times below and finally closed; this copy is what restores
  // it.
  const int saved = dup(STDOUT_FILENO);
  struct Row {
    const char* what;
    std::string path;
    FileType type;
  };
  const Row rows[] = {
      {"character device", "/dev/null", FileType::kChar},
      {"regular file", world.dir() + "/out", FileType::kDisk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int fd = open(row.path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    // dup2 made descriptor 1 a reference of its own to the open file, so closing fd leaves stdout
    // usable.
    close(fd);
    const Handle handle = os_.StdHandle(StdStream::kOutput);
    EXPECT_EQ(handle, STDOUT_FILENO);
    EXPECT_EQ(os_.FileTypeOf(handle), row.type);
  }
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  dup2(pipe_fds[1], STDOUT_FILENO);
  EXPECT_EQ(os_.FileTypeOf(os_.StdHandle(StdStream::kOutput)), FileType::kPipe);
  // This is the pipe's only read end. A write without a reader raises SIGPIPE, whose default
  // action would end the test process, so reaching the next check at all is part of the result.
  close(pipe_fds[0]);
  EXPECT_FALSE(os_.Write(STDOUT_FILENO, "x", 1));  // no reader: a failure, not a signal
  EXPECT_EQ(os_.LastError(), static_cast<uint32_t>(EPIPE));
  close(pipe_fds[1]);
  // StdHandle has to notice that the descriptor is closed and not just return its number.
  close(STDOUT_FILENO);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), kInvalidHandle);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

TEST_F(PosixOsTest, AFullDeviceFailsTheWriteWithItsErrno) {
  // /dev/full opens like any other device but refuses writes with ENOSPC, which shows a full disk
  // without filling one.
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(os_.Write(fd, "x", 1));
  EXPECT_EQ(os_.LastError(), static_cast<uint32_t>(ENOSPC));
  close(fd);
}

#endif  // _WIN32

}  // namespace
}  // namespace quorvel
