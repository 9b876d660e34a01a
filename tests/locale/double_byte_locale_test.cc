// The POSIX layer and the native tool in the double-byte locales of
// Windows' code pages: each locale is made at test time with localedef from
// Debian's charmaps (tests/setup.sh installs them) into a directory of the
// build tree, which LOCPATH names to the run.
//
// The layer must report the code page's lead-byte bounds, and the tool must
// read a trail byte 0x5C as part of its character, never as a backslash:
// in the name itself, the default name made from it and each candidate the
// search looks up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/tool_runner.h"

namespace quorvel {
namespace {

// Each character set as glibc names it (the charmap's code_set_name, which
// nl_langinfo(CODESET) answers), the locale source it is built with,
// GetCPInfo's lead-byte bounds for the code page, and the locale's name when
// it is not SOURCE.CHARMAP: zh_TW and zh_HK name no codeset, and are BIG5
// and BIG5-HKSCS as glibc makes them, which only the locale's files tell.
struct DoubleByteLocale {
  const char* charmap;
  const char* source;
  uint8_t bounds[12];
  const char* name = nullptr;
};

// clang-format off
const DoubleByteLocale kLocales[] = {
    {"SHIFT_JIS", "ja_JP", {0x81, 0x9F, 0xE0, 0xFC}},
    {"WINDOWS-31J", "ja_JP", {0x81, 0x9F, 0xE0, 0xFC}},
    {"GBK", "zh_CN", {0x81, 0xFE}},
    {"CP949", "ko_KR", {0x81, 0xFE}},
    {"BIG5", "zh_TW", {0x81, 0xFE}},
    {"BIG5-HKSCS", "zh_HK", {0x81, 0xFE}},
    {"BIG5", "zh_TW", {0x81, 0xFE}, "zh_TW"},
    {"BIG5-HKSCS", "zh_HK", {0x81, 0xFE}, "zh_HK"},
};
// clang-format on

void PrintTo(const DoubleByteLocale& locale, std::ostream* os) {
  *os << locale.charmap;
  if (locale.name != nullptr) *os << " as " << locale.name;
}

std::string Hex(const uint8_t (&bytes)[12]) {
  std::string text;
  for (uint8_t b : bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    text += ' ';
  }
  return text;
}

class DoubleByteLocaleTest : public ::testing::TestWithParam<DoubleByteLocale> {
 protected:
  void SetUp() override {
    const DoubleByteLocale& locale = GetParam();
    name_ = locale.name != nullptr ? std::string(locale.name)
                                   : std::string(locale.source) + "." + locale.charmap;
    const std::string target = locales_.path() + "/" + name_;
    // SHIFT_JIS maps 0x5C and 0x7E to other characters than ASCII does,
    // which localedef warns of; the locale is made all the same.
    const tests::ToolRun run = tests::RunCommand(
        {"localedef", "--no-warnings=ascii", "-f", locale.charmap, "-i", locale.source, target});
    struct stat ctype;
    ASSERT_TRUE(run.status == 0 && stat((target + "/LC_CTYPE").c_str(), &ctype) == 0)
        << "localedef could not make " << name_ << " (status " << run.status << "): " << run.err;
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"LOCPATH", locales_.path()}, {"LC_ALL", name_}};
  }

  tests::TempDirectory locales_{"locales", QUORVEL_LOCALE_BUILD_DIR};
  std::string name_;
};

// Asked in a child, in the locale: the layer reads the code page once per
// process, and this program's own layer never asks.
TEST_P(DoubleByteLocaleTest, TheLayerReportsTheLeadByteBounds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    for (const auto& [variable, value] : Environment()) setenv(variable.c_str(), value.c_str(), 1);
    const CodePageReport report = RealOs(0, nullptr).ReportCodePage();
    const bool sent = write(fds[1], &report, sizeof report) == sizeof report;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  CodePageReport report;
  const ssize_t got = read(fds[0], &report, sizeof report);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
  EXPECT_TRUE(report.double_byte);
  EXPECT_FALSE(report.utf8);
  EXPECT_EQ(Hex(report.lead_byte_bounds), Hex(GetParam().bounds));
}

// A name of one character at each end of every lead-byte range, each with
// the trail byte 0x5C ("\x81\\\x9F\\\xE0\\\xFC\\.txt" for Shift_JIS), whose
// first default name is taken: the tool finds the file, passes over
// _HardLink1 and links _HardLink2. Read by single bytes, the name would be
// a path through directories that do not exist.
TEST_P(DoubleByteLocaleTest, ANameWithTrailBytes5CGetsTheNextFreeDefaultName) {
  std::string stem;
  for (int i = 0; i < 12 && GetParam().bounds[i] != 0; ++i) {
    stem += static_cast<char>(GetParam().bounds[i]);
    stem += '\\';
  }
  const std::string org = stem + ".txt";
  const std::string taken = stem + "_HardLink1.txt";
  const std::string made = stem + "_HardLink2.txt";
  tests::TempDirectory dir("quorvel-locale");
  tests::WriteFile(dir.path() + "/" + org, "org");
  tests::WriteFile(dir.path() + "/" + taken, "taken");
  tests::ToolOptions options;
  options.cwd = {dir.path()};
  options.environment = Environment();

  const tests::ToolRun run = tests::RunTool({org}, options);

  const std::string cwd = tests::WindowsName(dir.path());
  EXPECT_EQ(run.out, "org: " + cwd + "\\" + org + "\r\nnew: " + cwd + "\\" + made +
                         "\r\n\r\ncreate... ok.\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(tests::DirectoryEntries(dir.path()), (std::vector<std::string>{org, taken, made}));
  struct stat original, link;
  ASSERT_EQ(stat((dir.path() + "/" + org).c_str(), &original), 0);
  ASSERT_EQ(stat((dir.path() + "/" + made).c_str(), &link), 0);
  EXPECT_EQ(link.st_ino, original.st_ino);
  EXPECT_EQ(tests::ReadFile(dir.path() + "/" + taken), "taken");
}

INSTANTIATE_TEST_SUITE_P(Charmaps, DoubleByteLocaleTest, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<DoubleByteLocale>& row) {
                           std::string name = row.param.charmap;
                           if (row.param.name != nullptr) {
                             name += std::string("_as_") + row.param.name;
                           }
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace quorvel
