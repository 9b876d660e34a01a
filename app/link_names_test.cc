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

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class LinkNamesTest : public ::testing::Test {
 protected:
  // The text handed to the full-name query, answered as given.
  std::string JoinedText(const std::string& cwd, const std::string& argument) {
    FakeOs os;
    os.cwd = cwd;
    std::string handed;
    os.full_path = [&](std::string_view name) -> std::optional<std::string> {
      handed = std::string(name);
      return handed;
    };
    EXPECT_EQ(ResolveArgument(os, argument, kSingleByte), handed);
    return handed;
  }
};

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

// The limit that left a name empty, or none: each against the fake, whose
// full names are the text rules' under kFullNameBufferSize.
TEST_F(LinkNamesTest, TheLimitThatLeftANameEmptyIsNamed) {
  const std::string cwd = "C:\\w";
  const std::string long_cwd = "C:\\" + std::string(258, 'd');  // 261 bytes
  struct Row {
    const char* what;
    std::string cwd;
    std::string argument;
    std::optional<NameLimit::Kind> kind;
    std::size_t length, limit;
  };
  // clang-format off
  const Row rows[] = {
      {"a name that fits", cwd, "a.txt", std::nullopt, 0, 0},
      {"nothing but spaces", cwd, "   ", std::nullopt, 0, 0},
      {"a drive part is never made full", cwd, "C:\\" + std::string(300, 'a'), std::nullopt, 0, 0},
      {"no current directory", long_cwd, "a.txt", NameLimit::kCurrentDirectory, 0, 260},
      {"a full name of 260 bytes", cwd, std::string(255, 'a'), NameLimit::kFullName, 260, 259},
      {"a full name of 259 bytes fits", cwd, std::string(254, 'a'), std::nullopt, 0, 0},
      {"260 characters are made full", cwd, Repeat("x\\..\\", 44) + std::string(35, 'a'),
       std::nullopt, 0, 0},
      {"261 characters, short when full", cwd, Repeat("x\\..\\", 44) + std::string(36, 'a'),
       NameLimit::kCharacters, 261, 260},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.cwd = row.cwd;
    const std::optional<NameLimit> limit = FullNameLimit(os, row.argument, kSingleByte);
    ASSERT_EQ(limit.has_value(), row.kind.has_value());
    if (!limit) continue;
    EXPECT_EQ(limit->kind, *row.kind);
    EXPECT_EQ(limit->length, row.length);
    EXPECT_EQ(limit->limit, row.limit);
  }
  EXPECT_FALSE(LookupLimit("C:\\" + std::string(257, 'a'), kSingleByte).has_value());  // 260 bytes
  const std::optional<NameLimit> lookup = LookupLimit("C:\\" + std::string(258, 'a'), kSingleByte);
  ASSERT_TRUE(lookup.has_value());
  EXPECT_EQ(lookup->kind, NameLimit::kLookup);
  EXPECT_EQ(lookup->length, 261u);
  EXPECT_FALSE(LookupLimit(std::string(300, 'a'), kSingleByte).has_value());  // no drive part
  // 150 characters of two bytes: what Windows looks up.
  EXPECT_FALSE(LookupLimit("C:\\" + Repeat("\x95\x5C", 150), CodePage::Cp932()).has_value());
}

TEST_F(LinkNamesTest, ArgumentsWithADrivePartStayAsTyped) {
  for (const char* argument :
       {"C:\\dir\\..\\f.txt", "C:b.txt", "\\\\srv\\share\\x", "1:x", "\\\\"}) {
    SCOPED_TRACE(argument);
    FakeOs os;
    EXPECT_EQ(ResolveArgument(os, argument, kSingleByte), argument);
    EXPECT_TRUE(os.log.empty()) << "queried " << os.log.front();
  }
}

TEST_F(LinkNamesTest, ResolvedNamesAreMadeFull) {
  FakeOs os;
  os.cwd = "C:\\work\\sub";
  EXPECT_EQ(ResolveArgument(os, "..\\a.txt", kSingleByte), "C:\\work\\a.txt");
  EXPECT_EQ(ResolveArgument(os, "./b/c.", kSingleByte), "C:\\work\\sub\\b\\c");
}

TEST_F(LinkNamesTest, ResolveAnswersEmptyWhenAQueryHasNoAnswer) {
  struct Row {
    const char* what;
    bool cwd_fails;
    std::string cwd;
    bool full_name_fails;
    std::vector<std::string> log;
  };
  // clang-format off
  const Row rows[] = {
      {"current directory fails", true, "C:\\work", false, {"cwd"}},
      // The fake holds to the limits as the layers do: 260 bytes are read, 261 are not.
      {"current directory of 261 bytes", false, "C:\\" + std::string(258, 'd'), false, {"cwd"}},
      {"no full name", false, "C:\\work", true, {"cwd", "full C:\\work\\a.txt"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.cwd_fails = row.cwd_fails;
    os.cwd = row.cwd;
    if (row.full_name_fails) {
      os.full_path = [](std::string_view) { return std::optional<std::string>(); };
    }
    EXPECT_EQ(ResolveArgument(os, "a.txt", kSingleByte), "");
    EXPECT_EQ(os.log, row.log);
  }
  FakeOs at_limit;
  at_limit.cwd = "C:\\" + std::string(257, 'd');               // 260 bytes
  EXPECT_EQ(ResolveArgument(at_limit, "a", kSingleByte), "");  // a full name past 259
  EXPECT_EQ(at_limit.log.size(), 2u);
}

TEST_F(LinkNamesTest, ResolveTakesAFullNameOf259Bytes) {
  FakeOs os;
  const std::string long_name = "C:\\" + std::string(256, 'n');
  ASSERT_EQ(long_name.size(), 259u);
  os.full_path = [&](std::string_view) { return std::optional<std::string>(long_name); };
  EXPECT_EQ(ResolveArgument(os, "a", kSingleByte), long_name);
}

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
  EXPECT_EQ(os.lookups.size(), 10u);

  FakeOs with_directory;
  with_directory.AddDirectory("C:\\dir\\file_HardLink1.txt");
  EXPECT_EQ(MakeDefaultLinkName(with_directory, "C:\\dir\\file.txt", kSingleByte),
            "C:\\dir\\file_HardLink1.txt");
}

TEST_F(LinkNamesTest, DefaultNameKeepsDoubleByteNamesWhole) {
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
  NameKind Lookup(std::string_view name) override {
    queried.emplace_back(name);
    return NameKind::kFile;
  }
  std::vector<std::string> queried;
};

TEST_F(LinkNamesTest, DefaultNameStopsAtTheCounterLimit) {
  EveryNameTakenOs os;
  EXPECT_EQ(MakeDefaultLinkName(os, "C:\\a.txt", kSingleByte, 2147483645),
            "C:\\a_HardLink2147483647.txt");
  EXPECT_EQ(os.queried, (std::vector<std::string>{"C:\\a_HardLink2147483645.txt",
                                                  "C:\\a_HardLink2147483646.txt",
                                                  "C:\\a_HardLink2147483647.txt"}));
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
