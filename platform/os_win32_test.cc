// What only the Windows layer shows, against the real Win32 API (under Wine
// here).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/os_test_world.h"

namespace quorvel {
namespace {

class WindowsOsTest : public ::testing::Test {
 protected:
  Os& os_ = RealOs(0, nullptr);
};

TEST_F(WindowsOsTest, LeadBytesAreThoseOfTheAnsiCodePage) {
  struct Row {
    UINT code_page;
    std::vector<uint8_t> bounds;
  };
  // clang-format off
  const Row rows[] = {
      {932, {0x81, 0x9F, 0xE0, 0xFC}}, {936, {0x81, 0xFE}}, {949, {0x81, 0xFE}},
      {950, {0x81, 0xFE}},
  };
  // clang-format on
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
  const CodePageReport report = os_.ReportCodePage();
  EXPECT_EQ(report.double_byte, double_byte);
  EXPECT_EQ(std::vector<uint8_t>(report.lead_byte_bounds, report.lead_byte_bounds + 12), expected);
}

// The kinds, a process started without the stream (NULL) and the write
// without a reader are the contract's (os_contract_test.cc); here, what is
// the Windows layer's own: the handle is the one set, its writes land in the
// file, Close closes it, a pipe without a reader fails with ERROR_NO_DATA,
// and INVALID_HANDLE_VALUE is no stream either.
TEST_F(WindowsOsTest, StandardOutputIsTheHandleSet) {
  RealWorld world;
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  struct Row {
    const char* what;
    std::string name;
  };
  const Row rows[] = {{"character device", "NUL"}, {"disk file", world.base() + "\\out"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const HANDLE file =
        CreateFileA(row.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const std::optional<Handle> handle = os_.StdHandle(StdStream::kOutput);
    ASSERT_EQ(handle, std::optional<Handle>(reinterpret_cast<Handle>(file)));
    os_.Write(*handle, "x");
    os_.Close(*handle);
    EXPECT_EQ(os_.FileTypeOf(*handle), FileType::kUnknown);  // closed
  }
  EXPECT_EQ(world.Content("out"), "x");
  EXPECT_EQ(os_.Write(world.PipeWithoutReader(), "x").error, static_cast<uint32_t>(ERROR_NO_DATA));

  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os_.StdHandle(StdStream::kOutput), std::nullopt);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       &wide[0], static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(size));
  return wide;
}

// The system keeps names in UTF-16. A character the code page lacks reads
// as "?" and is told; its best fit (O for \u03A9) would name another
// directory, which stands beside it here.
TEST_F(WindowsOsTest, ACharacterTheCodePageLacksReadsAsAQuestionMark) {
  if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252, not " << GetACP();
  RealWorld world;
  world.MakeDirectory("Odir");
  const std::wstring omega = Wide(world.base()) + L"\\\u03A9dir";
  ASSERT_TRUE(CreateDirectoryW(omega.c_str(), nullptr));
  wchar_t saved[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  os_.TakeReplacedTexts();

  ASSERT_TRUE(SetCurrentDirectoryW(omega.c_str()));
  EXPECT_EQ(os_.CurrentDirectory().name, world.base() + "\\?dir");
  SystemTexts replaced = os_.TakeReplacedTexts();
  EXPECT_TRUE(replaced.Has(SystemText::kCurrentDirectory));
  EXPECT_FALSE(replaced.Has(SystemText::kFullName));
  EXPECT_TRUE(os_.TakeReplacedTexts().empty());  // told once
  // The system makes a relative name full against the current directory.
  EXPECT_EQ(os_.FullPathName("a.txt").name, world.base() + "\\?dir\\a.txt");
  replaced = os_.TakeReplacedTexts();
  EXPECT_TRUE(replaced.Has(SystemText::kFullName));
  EXPECT_FALSE(replaced.Has(SystemText::kCurrentDirectory));

  // What the code page holds, byte for byte, and nothing told.
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(world.base() + "\\Odir").c_str()));
  EXPECT_EQ(os_.CurrentDirectory().name, world.base() + "\\Odir");
  EXPECT_EQ(os_.FullPathName("caf\xE9.txt").name, world.base() + "\\Odir\\caf\xE9.txt");
  EXPECT_TRUE(os_.TakeReplacedTexts().empty());

  SetCurrentDirectoryW(saved);
}

// The existence test takes what the ANSI call converts, names of up to 260
// UTF-16 units however many bytes they are (a name past them is told by its
// bytes); the POSIX layer and the fake count bytes.
TEST_F(WindowsOsTest, TheExistenceTestCountsUnitsNotBytes) {
  if (GetACP() != 932) GTEST_SKIP() << "written for code page 932, not " << GetACP();
  RealWorld world;
  const std::string base = world.base() + "\\";
  struct Row {
    std::size_t units;
    bool taken;
  };
  const Row rows[] = {{259, true}, {260, true}, {261, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.units);
    // After the base, 表: two bytes, one unit.
    std::string name = base;
    for (std::size_t units = Wide(base).size(); units < row.units; ++units) name += "\x95\\";
    ASSERT_EQ(Wide(name).size(), row.units);
    const LookupAnswer answer = os_.Lookup(name);
    EXPECT_EQ(answer.kind, NameKind::kMissing);
    EXPECT_EQ(answer.limit.kind, row.taken ? NameLimit::kNone : NameLimit::kLookup);
    EXPECT_EQ(answer.limit.length, row.taken ? 0 : name.size());
  }
}

// Wine shows the Unix root as drive Z:, so its full device is there.
TEST_F(WindowsOsTest, AFullDeviceFailsTheWriteWithDiskFull) {
  const HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no Z:\\dev\\full (not Wine)";
  const Handle handle = reinterpret_cast<Handle>(full);
  EXPECT_EQ(os_.FileTypeOf(handle), FileType::kChar);
  EXPECT_EQ(os_.Write(handle, "x").error, static_cast<uint32_t>(ERROR_DISK_FULL));
  CloseHandle(full);
}

TEST_F(WindowsOsTest, ReportsAreConvertedToTheOemCodePage) {
  struct Row {
    UINT ansi, oem;
    std::string text, expected;
  };
  // clang-format off
  const Row rows[] = {
      {1252, 437, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {1252, 850, "quorvel: \xE9 \xFC", "quorvel: \x82 \x81"},
      {932, 932, "quorvel: \x95\x5C", "quorvel: \x95\x5C"},
  };
  // clang-format on
  bool checked = false;
  for (const Row& row : rows) {
    if (row.ansi != GetACP() || row.oem != GetOEMCP()) continue;
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    os_.ToOem(&text[0]);
    EXPECT_EQ(text, row.expected);
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "no row for code pages " << GetACP() << "/" << GetOEMCP();
}
}  // namespace
}  // namespace quorvel
