// The fake and the real layer held to the same expectations.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "tests/os_test_world.h"

namespace quorvel {
namespace {

template <typename T>
class OsContractTest : public ::testing::Test {
 protected:
  T world_;
  std::string Name(const std::string& leaf) { return world_.base() + "\\" + leaf; }
};
using Worlds = ::testing::Types<FakeWorld, RealWorld>;
// OsContractTest/Real.* rather than a place in the list: a filter names one.
struct WorldName {
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};
TYPED_TEST_SUITE(OsContractTest, Worlds, WorldName);

TYPED_TEST(OsContractTest, AttributesTellFilesFromDirectories) {
  this->world_.MakeFile("f.txt", "x");
  this->world_.MakeDirectory("d");
  Os& os = this->world_.os();
  struct Row {
    std::string name;
    NameKind kind;
  };
  // clang-format off
  const Row rows[] = {
      {this->Name("f.txt"), NameKind::kFile},
      {this->Name("d"), NameKind::kDirectory},
      {this->Name("missing"), NameKind::kMissing},
      {this->Name("d\\..\\f.txt"), NameKind::kFile},
      {this->Name("missing\\..\\f.txt"), NameKind::kFile},  // as typed, resolved on text
      {this->Name("f.txt. "), NameKind::kFile},
      {this->Name("f.txt\\"), NameKind::kMissing},
      {"", NameKind::kMissing},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os.Lookup(row.name), row.kind);
  }
}

TYPED_TEST(OsContractTest, LinksAreMadeOnlyToAFreeName) {
  this->world_.MakeFile("org.txt", "original");
  this->world_.MakeFile("taken.txt", "other");
  this->world_.MakeDirectory("d");
  Os& os = this->world_.os();
  const OsStatus taken = os.CreateLink(this->Name("taken.txt"), this->Name("org.txt"));
  // A refusal says why, in words people can read.
  EXPECT_FALSE(taken.ok());
  EXPECT_NE(os.ErrorText(taken.error), "");
  for (const auto& [new_link, org_link] : {std::pair<std::string, std::string>{"d", "org.txt"},
                                           {"x.txt", "missing.txt"},
                                           {"y.txt", "d"}}) {
    SCOPED_TRACE(new_link + " <- " + org_link);
    EXPECT_NE(os.CreateLink(this->Name(new_link), this->Name(org_link)).error, 0u);
  }
  EXPECT_TRUE(os.CreateLink(this->Name("new.txt"), this->Name("org.txt")).ok());
  EXPECT_EQ(this->world_.Content("new.txt"), "original");
  EXPECT_EQ(this->world_.Content("taken.txt"), "other");
  EXPECT_EQ(this->world_.Content("x.txt"), "");
}

TYPED_TEST(OsContractTest, FullNamesAnswerOnlyWhatFits) {
  Os& os = this->world_.os();
  EXPECT_EQ(os.FullPathName(this->Name("a\\..\\b.txt")), this->Name("b.txt"));
  // 259 bytes are a full name, 260 are none.
  const std::string base = this->Name("");
  const std::string longest = base + std::string(259 - base.size(), 'n');
  EXPECT_EQ(os.FullPathName(longest), longest);
  EXPECT_EQ(os.FullPathName(longest + "n"), std::nullopt);
  EXPECT_EQ(os.FullPathName(this->Name(std::string(300, 'n'))), std::nullopt);
  EXPECT_EQ(os.FullPathName(""), std::nullopt);
}

TYPED_TEST(OsContractTest, StandardOutputOfEachKindTakesAWrite) {
  Os& os = this->world_.os();
  struct Seen {
    FileType type = FileType::kUnknown;
    WriteAnswer answer;
    bool console = true;
  };
  const FileType kinds[] = {FileType::kChar, FileType::kDisk, FileType::kPipe};
  std::vector<Seen> seen;
  for (FileType kind : kinds) {
    this->world_.SetStandardOutput(kind);
    Seen one;
    if (const std::optional<Handle> handle = os.StdHandle(StdStream::kOutput)) {
      one.type = os.FileTypeOf(*handle);
      one.answer = os.Write(*handle, "x");
      one.console = os.IsConsole(*handle);
    }
    seen.push_back(one);
  }
  // Back to the test's own before anything is reported there.
  this->world_.RestoreStandardOutput();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(kinds[i]));
    EXPECT_EQ(seen[i].type, kinds[i]);
    EXPECT_EQ(seen[i].answer.error, 0u);
    EXPECT_EQ(seen[i].answer.written, 1u);
    // Not even the character device (NUL, /dev/null) is a console: it gets
    // the bytes as they are.
    EXPECT_FALSE(seen[i].console);
  }
}

TYPED_TEST(OsContractTest, AWriteThatCannotBeDoneSaysWhy) {
  Os& os = this->world_.os();
  const std::pair<const char*, std::optional<Handle>> rows[] = {
      {"full device", this->world_.FullDevice()},
      {"pipe without a reader", this->world_.PipeWithoutReader()},
  };
  for (const auto& [what, handle] : rows) {
    SCOPED_TRACE(what);
    if (!handle) {
      std::printf("[   NOTE   ] no %s here\n", what);
      continue;
    }
    const WriteAnswer answer = os.Write(*handle, "x");
    EXPECT_NE(answer.error, 0u);
    EXPECT_EQ(answer.written, 0u);
    EXPECT_NE(os.ErrorText(answer.error), "");
  }
}

TYPED_TEST(OsContractTest, AShortWriteTakesAtLeastOneByte) {
  const std::string bytes(std::size_t{64} * 1024, 'w');
  const std::optional<Handle> handle = this->world_.ShortWriter(bytes.size());
  if (!handle) GTEST_SKIP() << "no short write can be made to happen here";
  const WriteAnswer answer = this->world_.os().Write(*handle, bytes);
  EXPECT_EQ(answer.error, 0u);
  EXPECT_GE(answer.written, 1u);
  EXPECT_LT(answer.written, bytes.size());
}

}  // namespace
}  // namespace quorvel
