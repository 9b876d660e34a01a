/*
 * Checks how a typed argument becomes a full name, how a numbered link name is derived from a
 * name, and what counts as an existing file. A FakeOs plays the system: its current directory and
 * full-name answer feed resolution, and the files and directories added to it feed the existence
 * lookups. It also records what it was asked, resolution queries in log and existence tests in
 * lookups, so the tests fix which queries are made, and in what order, as well as the answers.
 */
#include "app/link_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "names/file_name_rules.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

const CodePage kSingleByte;

class LinkNamesTest : public ::testing::Test {
 protected:
  // The text handed to the full-name query, answered as given.
  std::string JoinedText(const std::string& cwd, const std::string& argument) {
    // The fake echoes the text it is asked about, so the check below also shows that the answer
    // comes back unaltered. EXPECT_EQ takes handed by reference and so compares it after the call
    // has filled it; it stays empty if the query is never made.
    FakeOs os;
    os.cwd = cwd;
    std::string handed;
    os.full_path = [&](std::string_view name) {
      handed = std::string(name);
      return NameAnswer{handed, {}};
    };
    EXPECT_EQ(ResolveArgument(os, argument, kSingleByte).name, handed);
    return handed;
  }
};

// Joining is plain text work: one backslash goes between the parts unless the directory already
// ends in one, as "C:\" does. Leading backslashes, forward slashes and ".." in the argument are
// left for the full-name query to deal with.
TEST_F(LinkNamesTest, RelativeArgumentsAreJoinedToTheCurrentDirectory) {
  struct Row {
    const char* cwd;
    const char* argument;
    const char* joined;
  };
  // clang-format off
  const Row rows[] = {
      {"C:\\work", "a.txt", "C:\\work\\a.txt"},
      {"C:\\", "a.txt", "C:\\a.txt"},
      {"\\\\srv\\share\\dir", "a.txt", "\\\\srv\\share\\dir\\a.txt"},
      {"C:\\work", "\\x\\y.txt", "C:\\work\\\\x\\y.txt"},
      {"C:\\work", "sub/a.txt", "C:\\work\\sub/a.txt"},
      {"C:\\work", "..\\a.txt", "C:\\work\\..\\a.txt"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cwd) + " + " + row.argument);
    EXPECT_EQ(JoinedText(row.cwd, row.argument), row.joined);
  }
}

// A drive part is a colon as the second byte, whatever the first is ("1:x"), or two leading
// backslashes. Even the drive-relative "C:b.txt" is not expanded.
TEST_F(LinkNamesTest, ArgumentsWithADrivePartStayAsTyped) {
  for (const char* argument :
       {"C:\\dir\\..\\f.txt", "C:b.txt", "\\\\srv\\share\\x", "1:x", "\\\\"}) {
    SCOPED_TRACE(argument);
    FakeOs os;
    EXPECT_EQ(ResolveArgument(os, argument, kSingleByte).name, argument);
    // The message is evaluated only on failure, so front() is not reached on an empty log.
    EXPECT_TRUE(os.log.empty()) << "queried " << os.log.front();
  }
}

// With full_path left unset the fake works out the full name itself: "C:\work\sub\..\a.txt" loses
// "sub\..", and in "./b/c." the slashes turn, and the "." element and the final dot go.
TEST_F(LinkNamesTest, ResolvedNamesAreMadeFull) {
  FakeOs os;
  os.cwd = "C:\\work\\sub";
  EXPECT_EQ(ResolveArgument(os, "..\\a.txt", kSingleByte).name, "C:\\work\\a.txt");
  EXPECT_EQ(ResolveArgument(os, "./b/c.", kSingleByte).name, "C:\\work\\sub\\b\\c");
}

// No current directory or no full name: none, with the limit the Os gave,
// unchanged, and no query after the one that had no answer.
TEST_F(LinkNamesTest, ResolveAnswersNoneWithTheOsReason) {
  struct Row {
    const char* what;
    bool cwd_fails;
    std::string cwd;
    std::optional<NameLimit> full_name_refused;  // the full-name query's answer instead
    NameLimit limit;
    std::vector<std::string> log;
  };
  const NameLimit told_by_the_os = NameLimit::Characters(1000);
  // clang-format off
  const Row rows[] = {
      {"current directory fails", true, "C:\\work", std::nullopt, NameLimit::CurrentDirectory(0),
       {"cwd"}},
      // The fake holds to the limits as the layers do: 260 bytes are read, 261 are not.
      {"current directory of 261 bytes", false, "C:\\" + std::string(258, 'd'), std::nullopt,
       NameLimit::CurrentDirectory(261), {"cwd"}},
      {"a current directory of 260 bytes, a full name past 259", false,
       "C:\\" + std::string(257, 'd'), std::nullopt, NameLimit::FullName(262),
       {"cwd", "full C:\\" + std::string(257, 'd') + "\\a"}},
      {"no full name, the Os's reason", false, "C:\\work", told_by_the_os, told_by_the_os,
       {"cwd", "full C:\\work\\a"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.cwd_fails = row.cwd_fails;
    os.cwd = row.cwd;
    // Only the last row replaces the query. The third relies on the fake's own limit: 260 bytes of
    // directory, a backslash and "a" make 262.
    if (row.full_name_refused) {
      os.full_path = [&](std::string_view) {
        return NameAnswer{std::nullopt, *row.full_name_refused};
      };
    }
    const NameAnswer answer = ResolveArgument(os, "a", kSingleByte);
    EXPECT_EQ(answer.name, std::nullopt);
    EXPECT_EQ(answer.limit.kind, row.limit.kind);
    EXPECT_EQ(answer.limit.length, row.limit.length);
    EXPECT_EQ(answer.limit.limit, row.limit.limit);
    EXPECT_EQ(os.log, row.log);
  }
}

// The query answers 3 + 256 = 259 bytes whatever it is asked, so this tests the length of the
// answer, not of the joined text.
TEST_F(LinkNamesTest, ResolveTakesAFullNameOf259Bytes) {
  FakeOs os;
  const std::string long_name = "C:\\" + std::string(256, 'n');
  ASSERT_EQ(long_name.size(), 259u);
  os.full_path = [&](std::string_view) { return NameAnswer{long_name, {}}; };
  const NameAnswer answer = ResolveArgument(os, "a", kSingleByte);
  EXPECT_EQ(answer.name, long_name);
  EXPECT_FALSE(answer.limit);
}

// The number goes before the last extension, and a dot in the directory part starts none. ".cfg"
// is all extension, so its stem is empty. A directory part without a final backslash gets one,
// which turns "C:foo" into a name in the root.
TEST_F(LinkNamesTest, DefaultNamesForEachNameShape) {
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\dir\\file.txt", "C:\\dir\\file_HardLink1.txt"},
      {"C:\\dir\\archive.tar.gz", "C:\\dir\\archive.tar_HardLink1.gz"},
      {"C:\\dir\\README", "C:\\dir\\README_HardLink1"},
      {"C:\\dir\\.cfg", "C:\\dir\\_HardLink1.cfg"},
      {"C:\\dir.old\\file", "C:\\dir.old\\file_HardLink1"},
      {"C:foo", "C:\\foo_HardLink1"},
      {"", "\\_HardLink1"},
      {"\\\\srv\\share\\a.b", "\\\\srv\\share\\a_HardLink1.b"},
  };
  for (const auto& [org, expected] : rows) {
    SCOPED_TRACE(org);
    FakeOs os;
    EXPECT_EQ(MakeDefaultLinkName(os, org, kSingleByte), expected);
    EXPECT_EQ(os.lookups, std::vector<std::string>{expected});
  }
}

TEST_F(LinkNamesTest, DefaultNameSkipsTakenFilesButNotDirectories) {
  FakeOs os;
  for (int n = 1; n <= 9; ++n) os.AddFile("C:\\dir\\file_HardLink" + std::to_string(n) + ".txt");
  EXPECT_EQ(MakeDefaultLinkName(os, "C:\\dir\\file.txt", kSingleByte),
            "C:\\dir\\file_HardLink10.txt");
  // Nine taken names and the free tenth, each asked once.
  EXPECT_EQ(os.lookups.size(), 10u);

  FakeOs with_directory;
  with_directory.AddDirectory("C:\\dir\\file_HardLink1.txt");
  EXPECT_EQ(MakeDefaultLinkName(with_directory, "C:\\dir\\file.txt", kSingleByte),
            "C:\\dir\\file_HardLink1.txt");
}

TEST_F(LinkNamesTest, DefaultNameKeepsDoubleByteNamesWhole) {
  // In the second name the directory part is just "C:", so a backslash is added after the colon:
  // 43 3A 95 5C becomes 43 3A 5C 95 5C. Were the 0x5C read as a delimiter, none would be added
  // there.
  const CodePage cp932 = CodePage::Cp932();
  FakeOs os;
  // C:\表\ソ.txt: both trail bytes are 0x5C.
  EXPECT_EQ(MakeDefaultLinkName(os, "C:\\\x95\\\\\x83\\.txt", cp932),
            "C:\\\x95\\\\\x83\\_HardLink1.txt");
  // C:表: the name part is 表, not the empty text after its 0x5C.
  EXPECT_EQ(MakeDefaultLinkName(os, "C:\x95\\", cp932), "C:\\\x95\\_HardLink1");
}

// The counter stops at the last signed 32-bit value; that candidate is
// answered even though it is taken, and the driver's check reports it.
class EveryNameTakenOs : public FakeOs {
 public:
  LookupAnswer Lookup(std::string_view name) override {
    queried.emplace_back(name);
    return {NameKind::kFile, {}};
  }
  std::vector<std::string> queried;
};

// Starting two below the limit reaches it in three queries; counting past it would overflow a
// signed integer.
TEST_F(LinkNamesTest, DefaultNameStopsAtTheCounterLimit) {
  EveryNameTakenOs os;
  EXPECT_EQ(MakeDefaultLinkName(os, "C:\\a.txt", kSingleByte, 2147483645),
            "C:\\a_HardLink2147483647.txt");
  // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(os.queried, (std::vector<std::string>{"C:\\a_HardLink2147483645.txt",
                                                  "C:\\a_HardLink2147483646.txt",
                                                  "C:\\a_HardLink2147483647.txt"}));
  // This asks Lookup once more, so it has to follow the check of queried.
  EXPECT_TRUE(IsExistingFile(os, "C:\\a_HardLink2147483647.txt"));
}

TEST_F(LinkNamesTest, IsExistingFileMeansAFileNotADirectory) {
  FakeOs os;
  os.AddFile("C:\\work\\a.txt");
  os.AddDirectory("C:\\work\\d");
  EXPECT_TRUE(IsExistingFile(os, "C:\\work\\a.txt"));
  EXPECT_FALSE(IsExistingFile(os, "C:\\work\\d"));
  EXPECT_FALSE(IsExistingFile(os, "C:\\work\\missing"));
  EXPECT_FALSE(IsExistingFile(os, ""));
  EXPECT_EQ(os.lookups.back(), "");  // the empty name is asked too
}

}  // namespace
}  // namespace quorvel
