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
#include <functional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/os_test_world.h"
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

  // What `ask` makes of the layer's answers, asked in a child in the locale
  // whose current directory is `cwd` (the layer reads both once a process).
  std::string AskTheLayer(const std::string& cwd, const std::function<std::string(Os&)>& ask) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
      close(fds[0]);
      for (const auto& [variable, value] : Environment())
        setenv(variable.c_str(), value.c_str(), 1);
      if (chdir(cwd.c_str()) != 0) _exit(1);
      const std::string answer = ask(RealOs(0, nullptr));
      const bool sent =
          write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::string answer;
    char chunk[512];
    for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
      answer.append(chunk, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "the child failed";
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

// An answer as a line: the name or what it is, and the limit.
std::string Told(const std::string& what, const NameLimit& limit) {
  return what + ", limit " + std::to_string(limit.kind) + " " + std::to_string(limit.length);
}

// Where a character is two bytes: the existence test, the current
// directory and the full name take up to so many bytes, as the layer takes
// names, and the conversion of a name up to 260 characters, as Windows
// converts it. (os_contract_test.cc holds the layers and the fake alike in
// code page 932; here the layer is in each locale.)
TEST_P(DoubleByteLocaleTest, TheLimitsCountBytesAndTheConversionCharacters) {
  const std::string wide = {static_cast<char>(GetParam().bounds[0]), '\\'};  // a trail byte 0x5C
  tests::TempDirectory dir("quorvel-locale");
  const std::string base = tests::WindowsName(dir.path()) + "\\";
  ASSERT_LT(base.size(), 50u) << "a temporary directory too long for the names below";
  // A leaf of `wide` that makes base and leaf `bytes` bytes, after a letter
  // when one is left: about half as many characters.
  const auto leaf = [&](std::size_t bytes) { return Repeated(wide, bytes - base.size()).bytes; };
  // A name of `characters` characters, more bytes, that climbs back to the
  // base: 40 of wide\..\ (200 characters, 240 bytes), then letters.
  std::string climbs;
  for (int i = 0; i < 40; ++i) climbs += wide + "\\..\\";
  const std::string letters260(260 - base.size() - 200, 'a'), letters261 = letters260 + "a";
  // Files of 260 and 261 bytes, directories of 260 and 261 bytes (a letter
  // last, so that they are other names).
  for (const std::size_t bytes : {std::size_t{260}, std::size_t{261}}) {
    tests::WriteFile(dir.path() + "/" + leaf(bytes), "x");
    ASSERT_EQ(mkdir((dir.path() + "/" + leaf(bytes - 1) + "d").c_str(), 0755), 0);
  }
  const auto lookup = [](const std::string& name) {
    return [name](Os& os) {
      const LookupAnswer answer = os.Lookup(name);
      return Told(answer.kind == NameKind::kFile ? "file" : "no file", answer.limit);
    };
  };
  const auto full = [](const std::string& name) {
    return [name](Os& os) {
      const NameAnswer answer = os.FullPathName(name);
      return Told(answer.name.value_or("none"), answer.limit);
    };
  };
  const auto cwd = [](Os& os) {
    const NameAnswer answer = os.CurrentDirectory();
    return Told(answer.name.value_or("none"), answer.limit);
  };
  struct Row {
    const char* what;
    std::string cwd;
    std::function<std::string(Os&)> ask;
    std::string answer;
  };
  const Row rows[] = {
      {"a name of 260 bytes is looked up", dir.path(), lookup(base + leaf(260)), Told("file", {})},
      {"a name of 261 bytes is not", dir.path(), lookup(base + leaf(261)),
       Told("no file", NameLimit::Lookup(261))},
      {"a directory of 260 bytes is read", dir.path() + "/" + leaf(259) + "d", cwd,
       Told(base + leaf(259) + "d", {})},
      {"a directory of 261 bytes is not", dir.path() + "/" + leaf(260) + "d", cwd,
       Told("none", NameLimit::CurrentDirectory(261))},
      {"a full name of 260 bytes is none", dir.path(), full(leaf(260)),
       Told("none", NameLimit::FullName(260))},
      {"260 characters are made full", dir.path(), full(base + climbs + letters260),
       Told(base + letters260, {})},
      {"261 characters are not", dir.path(), full(base + climbs + letters261),
       Told("none", NameLimit::Characters(261))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(AskTheLayer(row.cwd, row.ask), row.answer);
  }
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
