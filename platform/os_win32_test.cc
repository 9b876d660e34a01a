// What only the Windows layer shows, against the real Win32 API (under Wine
// here), and the directory the shared contract tests work in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/os_test_world.h"
#include "runtime/run_time_failure.h"

namespace quorvel {

RealWorld::RealWorld() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  for (unsigned n = GetTickCount();; ++n) {
    dir_ = std::string(temp) + "quorvel-os-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(n);
    if (CreateDirectoryA(dir_.c_str(), nullptr)) break;
  }
}

namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(dir + "\\" + name);
      } else {
        DeleteFileA((dir + "\\" + name).c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

RealWorld::~RealWorld() { RemoveTree(dir_); }

std::string RealWorld::base() { return dir_; }

void RealWorld::MakeFile(const std::string& leaf, const std::string& content) {
  std::ofstream(dir_ + "\\" + leaf, std::ios::binary) << content;
}

void RealWorld::MakeDirectory(const std::string& leaf) {
  CreateDirectoryA((dir_ + "\\" + leaf).c_str(), nullptr);
}

std::string RealWorld::Content(const std::string& leaf) {
  std::ifstream in(dir_ + "\\" + leaf, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

class WindowsOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
  std::size_t written_ = 0;
};

TEST_F(WindowsOsTest, LeadBytesAreThoseOfTheAnsiCodePage) {
  struct Row {
    UINT code_page;
    std::vector<uint8_t> bounds;
  };
  const Row rows[] = {
      {932, {0x81, 0x9F, 0xE0, 0xFC}}, {936, {0x81, 0xFE}}, {949, {0x81, 0xFE}},
      {950, {0x81, 0xFE}},
  };
  const UINT acp = GetACP();
  // A run meant for a double-byte code page must have got it.
  if (const char* wanted = std::getenv("QUORVEL_EXPECT_ACP")) {
    ASSERT_EQ(acp, static_cast<UINT>(std::atoi(wanted)));
  }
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
  RealWorld world;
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
    const HANDLE file = CreateFileA(row.name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const Handle handle = os_.StdHandle(StdStream::kOutput);
    EXPECT_EQ(handle, reinterpret_cast<Handle>(file));
    EXPECT_EQ(os_.FileTypeOf(handle), row.type);
    EXPECT_TRUE(os_.Write(handle, "x", 1, written_));
    os_.Close(handle);
    EXPECT_EQ(os_.FileTypeOf(handle), FileType::kUnknown);  // closed
  }
  EXPECT_EQ(world.Content("out"), "x");

  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  EXPECT_EQ(os_.FileTypeOf(os_.StdHandle(StdStream::kOutput)), FileType::kPipe);
  CloseHandle(read_end);
  EXPECT_FALSE(os_.Write(reinterpret_cast<Handle>(write_end), "x", 1, written_));  // no reader
  EXPECT_EQ(os_.LastError(), static_cast<uint32_t>(ERROR_NO_DATA));
  CloseHandle(write_end);

  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), kInvalidHandle);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

// Wine shows the Unix root as drive Z:, so its full device is there.
TEST_F(WindowsOsTest, AFullDeviceFailsTheWriteWithDiskFull) {
  const HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no Z:\\dev\\full (not Wine)";
  const Handle handle = reinterpret_cast<Handle>(full);
  EXPECT_EQ(os_.FileTypeOf(handle), FileType::kChar);
  EXPECT_FALSE(os_.Write(handle, "x", 1, written_));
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
  const Row rows[] = {
      {1252, 437, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {1252, 850, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {932, 932, "quorvel: \x95\x5C", "quorvel: \x95\x5C"},
  };
  bool checked = false;
  for (const Row& row : rows) {
    if (row.ansi != GetACP() || row.oem != GetOEMCP()) continue;
    SCOPED_TRACE(row.text);
    EXPECT_EQ(os_.ToOem(row.text), row.expected);
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "no row for code pages " << GetACP() << "/" << GetOEMCP();
}
}  // namespace
}  // namespace quorvel
