// The fake and the real layer held to the same expectations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "names/code_page.h"
#include "platform/os.h"
#include "platform/os_test_world.h"

namespace quorvel {
namespace {

template <typename T>
class OsContractTest : public ::testing::Test {
 protected:
  T world_;
  // The code page the layer answers for, as start-up reads it.
  const CodePage page_ = LoadLeadByteSet(world_.os());
  std::string Name(const std::string& leaf) { return world_.base() + "\\" + leaf; }
};
using Worlds = ::testing::Types<FakeWorld, RealWorld>;
TYPED_TEST_SUITE(OsContractTest, Worlds);

TYPED_TEST(OsContractTest, AttributesTellFilesFromDirectories) {
  this->world_.MakeFile("f.txt", "x");
  this->world_.MakeDirectory("d");
  Os& os = this->world_.os();
  struct Row {
    std::string name;
    bool found;
    bool directory;
  };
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
    const uint32_t attributes = os.FileAttributes(row.name, this->page_);
    EXPECT_EQ(attributes != kInvalidFileAttributes, row.found);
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
  EXPECT_FALSE(os.CreateLink(this->Name("taken.txt"), this->Name("org.txt"), this->page_));
  // A refusal says why, in words people can read.
  EXPECT_NE(os.LastError(), 0u);
  EXPECT_NE(os.ErrorText(os.LastError()), "");
  EXPECT_FALSE(os.CreateLink(this->Name("d"), this->Name("org.txt"), this->page_));
  EXPECT_FALSE(os.CreateLink(this->Name("x.txt"), this->Name("missing.txt"), this->page_));
  EXPECT_FALSE(os.CreateLink(this->Name("y.txt"), this->Name("d"), this->page_));
  EXPECT_TRUE(os.CreateLink(this->Name("new.txt"), this->Name("org.txt"), this->page_));
  EXPECT_EQ(this->world_.Content("new.txt"), "original");
  EXPECT_EQ(this->world_.Content("taken.txt"), "other");
  EXPECT_EQ(this->world_.Content("x.txt"), "");
}

TYPED_TEST(OsContractTest, FullNamesAnswerTheirLengthOrTheSizeNeeded) {
  Os& os = this->world_.os();
  char buffer[260];
  const std::string name = this->Name("a\\..\\b.txt");
  const uint32_t length = os.FullPathName(name, this->page_, buffer);
  EXPECT_EQ(std::string(buffer, length), this->Name("b.txt"));
  const std::string too_long = this->Name(std::string(300, 'n'));
  std::memset(buffer, '#', sizeof buffer);
  const uint32_t answer = os.FullPathName(too_long, this->page_, buffer);
#ifdef _WIN32
  // Wine's ANSI call fails (0) for a name past MAX_PATH rather than giving
  // the size it would need.
  EXPECT_TRUE(answer == 0 || answer == too_long.size() + 1) << answer;
#else
  EXPECT_EQ(answer, too_long.size() + 1);
#endif
  EXPECT_EQ(std::string(buffer, 4), "####");
  EXPECT_EQ(os.FullPathName("", this->page_, buffer), 0u);
}

}  // namespace
}  // namespace quorvel
