// The fake and the real layer held to the same expectations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "tests/os_test_world.h"

namespace quorvel {
namespace {

// A limit as a line, so that a failed expectation shows it whole.
std::string Told(const NameLimit& limit) {
  return std::to_string(limit.kind) + ": " + std::to_string(limit.length) + " of at most " +
         std::to_string(limit.limit);
}

// The character 表, two bytes whose second is a backslash's and one UTF-16
// unit, where the layer reads names in code page 932; none where it reads
// every byte as a character.
std::optional<std::string> DoubleByteCharacter(Os& os) {
  const CodePageReport report = os.ReportCodePage();
  if (!report.double_byte || std::memcmp(report.lead_byte_bounds, kCp932Report.lead_byte_bounds,
                                         sizeof report.lead_byte_bounds) != 0) {
    return std::nullopt;
  }
  return "\x95\\";
}

template <typename T>
class OsContractTest : public ::testing::Test {
 protected:
  T world_;
  std::string Name(const std::string& leaf) { return world_.base() + "\\" + leaf; }
};
using Worlds = ::testing::Types<FakeWorld, FakeCp932World, RealWorld>;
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
    const LookupAnswer answer = os.Lookup(row.name);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_FALSE(answer.limit);
  }
}

// 260 bytes are looked up, 261 are not, and the answer says why, even for a
// file that is there (where the world can make one of that name).
TYPED_TEST(OsContractTest, TheExistenceTestTakesNamesOfUpTo260Bytes) {
  const std::string base = this->Name("");
  const std::string leaf260(260 - base.size(), 'e');
  const std::string leaf261(261 - base.size(), 'f');
  this->world_.MakeFile(leaf260, "x");
  this->world_.MakeFile(leaf261, "x");
  const bool made260 = this->world_.Content(leaf260) == "x";
  struct Row {
    std::string name;
    NameKind kind;
    NameLimit limit;
  };
  const Row rows[] = {
      {base + leaf260, made260 ? NameKind::kFile : NameKind::kMissing, {}},
      {base + leaf261, NameKind::kMissing, NameLimit::Lookup(261)},
  };
  Os& os = this->world_.os();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.size());
    const LookupAnswer answer = os.Lookup(row.name);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_EQ(Told(answer.limit), Told(row.limit));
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

// A full name of 259 bytes is one, of 260 none; a name of 261 characters
// has none, however short its full name would be. The limit that kept it
// from one is answered with it, the full name's bytes before the characters.
// Where a character may be two bytes, each limit counts its own: bytes for
// the full name, characters for the name.
TYPED_TEST(OsContractTest, FullNamesAnswerOnlyWhatFits) {
  const std::string base = this->Name("");
  const std::string longest = base + std::string(259 - base.size(), 'n');
  // A name of `characters` characters that climbs back to the base and then
  // holds `tail`, and its full name, the base and the tail.
  struct Climb {
    std::string name, full;
  };
  const auto climbing = [&](std::size_t characters, const Text& tail) {
    std::size_t left = characters - base.size() - tail.characters;  // at least 5
    std::string climbs;
    for (; left >= 10; left -= 5) climbs += "x\\..\\";
    climbs += std::string(left - 4, 'x') + "\\..\\";
    return Climb{base + climbs + tail.bytes, base + tail.bytes};
  };
  const Text letters = Repeated("y", 5);
  const Climb climb259 = climbing(259, letters), climb260 = climbing(260, letters),
              climb261 = climbing(261, letters);
  struct Row {
    const char* what;
    std::string name;
    std::optional<std::string> full;
    NameLimit limit;
  };
  // clang-format off
  std::vector<Row> rows = {
      {"resolved on text", this->Name("a\\..\\b.txt"), this->Name("b.txt"), {}},
      {"259 bytes", longest, longest, {}},
      {"260 bytes", longest + "n", std::nullopt, NameLimit::FullName(260)},
      {"261 bytes", longest + "nn", std::nullopt, NameLimit::FullName(261)},
      {"259 characters", climb259.name, climb259.full, {}},
      {"260 characters", climb260.name, climb260.full, {}},
      {"261 characters", climb261.name, std::nullopt, NameLimit::Characters(261)},
      {"past both: the bytes", this->Name(std::string(300, 'n')), std::nullopt,
       NameLimit::FullName(base.size() + 300)},
      {"nothing: no limit", "", std::nullopt, {}},
  };
  // clang-format on
  Os& os = this->world_.os();
  if (const std::optional<std::string> wide = DoubleByteCharacter(os)) {
    const Text pairs = Repeated(*wide, 40);  // 20 characters
    const Climb more260 = climbing(260, pairs), more261 = climbing(261, pairs);
    const Climb full260 = climbing(261, Repeated(*wide, 260 - base.size()));
    const std::string bytes259 = base + Repeated(*wide, 259 - base.size()).bytes;
    const std::string bytes260 = base + Repeated(*wide, 260 - base.size()).bytes;
    // clang-format off
    rows.insert(rows.end(), {
        {"259 bytes, fewer characters", bytes259, bytes259, {}},
        {"260 bytes, fewer characters", bytes260, std::nullopt, NameLimit::FullName(260)},
        {"260 characters, more bytes", more260.name, more260.full, {}},
        {"261 characters, more bytes", more261.name, std::nullopt, NameLimit::Characters(261)},
        {"261 characters, a full name of 260 bytes in fewer", full260.name, std::nullopt,
         NameLimit::FullName(260)},
    });
    // clang-format on
  } else {
    std::printf("[   NOTE   ] %s: every character is a byte here\n", TypeParam::kName);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const NameAnswer answer = os.FullPathName(row.name);
    EXPECT_EQ(answer.name, row.full);
    EXPECT_EQ(Told(answer.limit), Told(row.limit));
  }
}

// 259 bytes are read as the current directory everywhere, 261 are none,
// with the limit. (260 single-byte characters differ: Windows reads the
// directory into MAX_PATH units, one of them its terminating zero.) Where a
// character may be two bytes, 260 bytes of fewer characters are read
// everywhere, and 261 are none, told in bytes.
TYPED_TEST(OsContractTest, ACurrentDirectoryPastTheLimitIsNone) {
  Os& os = this->world_.os();
  struct Row {
    std::size_t length;
    std::string character;
  };
  std::vector<Row> rows = {{259, "d"}, {261, "d"}};
  const std::optional<std::string> wide = DoubleByteCharacter(os);
  if (wide) rows.insert(rows.end(), {{259, *wide}, {260, *wide}, {261, *wide}});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + (row.character == "d" ? "" : ", double-byte"));
    const std::optional<std::string> directory =
        this->world_.EnterDirectoryOf(row.length, row.character);
    if (!directory) {
      std::printf("[   NOTE   ] %s: the layer cannot be put in a directory of %zu bytes here\n",
                  TypeParam::kName, row.length);
      continue;
    }
    const NameAnswer answer = os.CurrentDirectory();
    if (row.length < 261) {
      EXPECT_EQ(answer.name, directory);
      EXPECT_FALSE(answer.limit);
    } else {
      EXPECT_EQ(answer.name, std::nullopt);
      EXPECT_EQ(answer.limit.kind, NameLimit::kCurrentDirectory);
      EXPECT_EQ(answer.limit.limit, 260u);
      // A single-byte directory this long is past Windows' units already,
      // which tell no bytes.
      if (row.character != "d") {
        EXPECT_EQ(answer.limit.length, 261u);
      }
    }
  }
}

TYPED_TEST(OsContractTest, StandardOutputOfEachKindTakesAWrite) {
  Os& os = this->world_.os();
  struct Seen {
    FileType type = FileType::kUnknown;
    WriteAnswer answer;
    bool console = true;
  };
  struct Kind {
    const char* what;
    FileType type;
    bool socket;
  };
  const Kind kinds[] = {{"character device", FileType::kChar, false},
                        {"disk file", FileType::kDisk, false},
                        {"pipe", FileType::kPipe, false},
                        {"socket", FileType::kPipe, true}};
  std::vector<Seen> seen;
  for (const Kind& kind : kinds) {
    if (kind.socket) {
      this->world_.SetStandardOutputToSocket();
    } else {
      this->world_.SetStandardOutput(kind.type);
    }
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
    SCOPED_TRACE(kinds[i].what);
    EXPECT_EQ(seen[i].type, kinds[i].type);
    EXPECT_EQ(seen[i].answer.error, 0u);
    EXPECT_EQ(seen[i].answer.written, 1u);
    // Not even the character device (NUL, /dev/null) is a console: it gets
    // the bytes as they are.
    EXPECT_FALSE(seen[i].console);
  }
}

TYPED_TEST(OsContractTest, NoStandardOutputHasNoHandle) {
  this->world_.SetStandardOutput(FileType::kUnknown);
  const std::optional<Handle> handle = this->world_.os().StdHandle(StdStream::kOutput);
  this->world_.RestoreStandardOutput();
  EXPECT_EQ(handle, std::nullopt);
  EXPECT_NE(this->world_.os().StdHandle(StdStream::kOutput), std::nullopt);  // restored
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
