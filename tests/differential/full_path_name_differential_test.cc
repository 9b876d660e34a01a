// The text-only full-name service against the real GetFullPathNameA: the
// corpus is asked of Wine through the probe and of FullNameIntoBuffer with the
// same current directory and single-byte stepping. Every answer must be the
// same, except the ones listed in kDifferences.
//
// Arguments after GoogleTest's own: --probe=PROBE.EXE --wine=WINE; with
// either empty the tests skip. --print-corpus=DIRECTORY prints the corpus
// for that current directory and exits.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "names/full_path_name.h"
#include "tests/differential/corpus.h"
#include "tests/tool_runner.h"

namespace quorvel {
namespace {

using tests::ToolRun;

std::string g_probe;
std::string g_wine;

struct Answer {
  uint32_t length;
  std::string text;  // the buffer's first `length` bytes when 1..259
  bool operator==(const Answer& other) const {
    return length == other.length && text == other.text;
  }
};

// C-style escapes for everything that is not printable ASCII.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << answer.length << " \"" << Shown(answer.text) << '"';
}

// Where Wine and the service answer differently, and why. `directory` is
// the key that a test below compares under, or nullptr for all of them;
// `label` names a corpus entry. Both answers are stated, so a row fails when either side changes.
struct Difference {
  const char* directory;
  const char* label;
  Answer ours;
  Answer wine;
  const char* reason;
};

// GetFullPathNameA is documented to answer the size it needs when the full
// name does not fit, and the service does; Wine's ANSI call answers 0 once
// the wide result passes MAX_PATH.
constexpr char kWineZeroWhenTooLong[] =
    "Wine answers 0 for a full name of 260 bytes or more, not the size it needs";

// On a drive other than Z:, a name that begins with one slash is under
// that drive's root on Windows; Wine first tries it as a Unix path and
// answers its Z: name.
constexpr char kWineUnixName[] =
    "Wine reads a name that begins with a slash as a Unix path (drive Z:); Windows puts it "
    "under the current drive";

// clang-format off
const Difference kDifferences[] = {
    {nullptr, "relative, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "relative, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "drive absolute, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "drive absolute, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "share, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "share, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "device, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "device, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "rooted, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "rooted, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "trailing dots, full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "trailing dots, full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "final .., full name 260 bytes", {261, ""}, {0, ""}, kWineZeroWhenTooLong},
    {nullptr, "final .., full name 261 bytes", {262, ""}, {0, ""}, kWineZeroWhenTooLong},
    // Which names Wine takes for Unix paths follows its own lookup, not a
    // rule on the text, so each is listed.
    {"C:\\windows", "/", {3, "C:\\"}, {3, "Z:\\"}, kWineUnixName},
    {"C:\\windows", "/a", {4, "C:\\a"}, {4, "Z:\\a"}, kWineUnixName},
    {"C:\\windows", "/a. ", {4, "C:\\a"}, {4, "Z:\\a"}, kWineUnixName},
    {"C:\\windows", "/a/b", {6, "C:\\a\\b"}, {6, "Z:\\a\\b"}, kWineUnixName},
};
// clang-format on

// Runs `command` in `directory` with the Wine prefix of this run; a run
// that cannot start comes back with status -1 and the reason as its
// standard error.
ToolRun RunUnderPrefix(const std::vector<std::string>& command, const std::string& directory,
                       const std::string& prefix, int timeout_seconds = 120) {
  tests::ToolOptions options;
  options.cwd = {directory};
  // No Mono or Gecko installer dialog while the prefix is made; a 32-bit
  // prefix for the 32-bit probe, which Wine makes only when told once wine64
  // is installed.
  options.environment = {{"WINEPREFIX", prefix},
                         {"WINEARCH", "win32"},
                         {"WINEDEBUG", "-all"},
                         {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
  options.timeout_seconds = timeout_seconds;
  try {
    return tests::RunCommand(command, options);
  } catch (const std::exception& e) {
    ToolRun failed;
    failed.err = e.what();
    return failed;
  }
}

// What a run said, for a failure message.
std::string Said(const ToolRun& run) {
  return "status " + std::to_string(run.status) + (run.timed_out ? " (timed out)" : "") +
         "\nstdout: " + run.out + "\nstderr: " + run.err;
}

class FullPathNameDifferentialTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (g_probe.empty() || g_wine.empty()) return;
    char pattern[] = "/tmp/quorvel-differential-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    work_ = pattern;
    std::filesystem::create_directories(work_ + "/d1/d2");
    prefix_ = work_ + "/prefix";
    const ToolRun boot = RunUnderPrefix({g_wine, "wineboot", "-i"}, work_, prefix_, 300);
    booted_ = boot.status == 0;
    if (!booted_) boot_said_ = Said(boot);
  }

  static void TearDownTestSuite() {
    if (work_.empty()) return;
    const std::string server = std::filesystem::path(g_wine).parent_path().string() + "/wineserver";
    if (access(server.c_str(), X_OK) == 0) RunUnderPrefix({server, "-k"}, work_, prefix_);
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
    work_.clear();
  }

  void SetUp() override {
    if (g_probe.empty() || g_wine.empty()) {
      GTEST_SKIP() << "needs the MinGW-w64 i686 compiler and Wine (i686-w64-mingw32-g++, wine)";
    }
    ASSERT_FALSE(work_.empty()) << "no temporary directory";
    ASSERT_TRUE(booted_) << "wineboot -i failed in " << prefix_ << ": " << boot_said_;
  }

  // The deep current directory, as Windows names it: "Z:\tmp\...\d1\d2".
  static std::string DeepDirectory() { return tests::WindowsName(work_ + "/d1/d2"); }

  // Asks the probe under Wine about every name, in order.
  static std::vector<Answer> AskWine(const std::string& directory,
                                     const std::vector<CorpusName>& corpus) {
    std::string names;
    for (const CorpusName& entry : corpus) names += entry.name + '\n';
    tests::WriteFile(work_ + "/names.txt", names);
    const ToolRun probe =
        RunUnderPrefix({g_wine, g_probe, directory, "names.txt", "answers.txt"}, work_, prefix_);
    EXPECT_EQ(probe.status, 0) << "probe under Wine: " << Said(probe);
    if (probe.status != 0) return {};
    const std::string all = tests::ReadFile(work_ + "/answers.txt");
    std::vector<Answer> answers;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(start, end - start);
      start = end + 1;
      const std::size_t tab = line.find('\t');
      answers.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, tab))),
                         tab == std::string::npos ? "" : line.substr(tab + 1)});
    }
    return answers;
  }

  static Answer AskService(const std::string& name, const std::string& directory) {
    char buffer[260];
    std::memset(buffer, '#', sizeof buffer);
    const uint32_t length = FullNameIntoBuffer(name, directory, CodePage(), buffer, sizeof buffer);
    if (length >= 1 && length <= 259) return {length, std::string(buffer, length)};
    return {length, ""};
  }

  // Compares the corpus for one current directory; `key` picks its rows of
  // kDifferences.
  static void Compare(const std::string& key, const std::string& directory) {
    const std::vector<CorpusName> corpus = FullNameCorpus(directory);
    const std::vector<Answer> wine = AskWine(directory, corpus);
    ASSERT_EQ(wine.size(), corpus.size()) << "answers from the probe";

    std::set<const Difference*> used;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
      const CorpusName& entry = corpus[i];
      SCOPED_TRACE("cwd " + Shown(directory) + ", name \"" + Shown(entry.name) + "\" (" +
                   Shown(entry.label) + ")");
      const Answer ours = AskService(entry.name, directory);
      const Difference* listed = nullptr;
      for (const Difference& row : kDifferences) {
        if ((row.directory == nullptr || row.directory == key) && row.label == entry.label) {
          listed = &row;
        }
      }
      if (listed == nullptr) {
        EXPECT_EQ(ours, wine[i]);
        continue;
      }
      used.insert(listed);
      SCOPED_TRACE(std::string("listed: ") + listed->reason);
      EXPECT_EQ(ours, listed->ours);
      EXPECT_EQ(wine[i], listed->wine);
    }
    for (const Difference& row : kDifferences) {
      if ((row.directory == nullptr || row.directory == key) && used.count(&row) == 0) {
        ADD_FAILURE() << "difference for \"" << Shown(row.label) << "\" names no corpus entry";
      }
    }
  }

  // One Wine prefix and one scratch directory for the whole suite.
  static inline std::string work_;
  static inline std::string prefix_;
  static inline bool booted_ = false;
  static inline std::string boot_said_;
};

TEST_F(FullPathNameDifferentialTest, AtTheRootOfZ) { Compare("Z:\\", "Z:\\"); }

TEST_F(FullPathNameDifferentialTest, InADirectoryTwoLevelsDown) {
  Compare("deep", DeepDirectory());
}

TEST_F(FullPathNameDifferentialTest, OnAnotherDrive) { Compare("C:\\windows", "C:\\windows"); }

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--probe=", 0) == 0) quorvel::g_probe = arg.substr(8);
    if (arg.rfind("--wine=", 0) == 0) quorvel::g_wine = arg.substr(7);
    if (arg.rfind("--print-corpus=", 0) == 0) {
      for (const quorvel::CorpusName& entry : quorvel::FullNameCorpus(arg.substr(15))) {
        std::cout << entry.name << '\n';
      }
      return 0;
    }
  }
  return RUN_ALL_TESTS();
}
