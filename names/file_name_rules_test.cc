#include "names/file_name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr uint8_t kSingleByte[12] = {};
constexpr uint8_t kCp932[12] = {0x81, 0x9F, 0xE0, 0xFC};

// Sets the double-byte state for one test and puts single-byte back after.
class FileNameRulesTest : public ::testing::Test {
 protected:
  void TearDown() override { LoadLeadByteSet(false, kSingleByte); }
  void UseCp932() { LoadLeadByteSet(true, kCp932); }
};

TEST_F(FileNameRulesTest, TakesNamesApart) {
  struct Row {
    const char* name;
    const char* drive;
    const char* directory;
    const char* file;
    const char* extension;
    const char* stripped;
  };
  const Row rows[] = {
      {"C:\\dir\\file.txt", "C:", "C:\\dir\\", "file.txt", ".txt", "C:\\dir\\file"},
      {"C:file.txt", "C:", "C:", "file.txt", ".txt", "C:file"},
      {"\\\\srv\\share\\dir\\a.b.c", "\\\\srv\\share", "\\\\srv\\share\\dir\\", "a.b.c", ".c",
       "\\\\srv\\share\\dir\\a.b"},
      {"C:\\dir.old\\file", "C:", "C:\\dir.old\\", "file", "", "C:\\dir.old\\file"},
      {"C:\\dir\\.cfg", "C:", "C:\\dir\\", ".cfg", ".cfg", "C:\\dir\\"},
      {"C:\\dir\\", "C:", "C:\\dir\\", "", "", "C:\\dir\\"},
      {"dir/file.txt", "", "", "dir/file.txt", ".txt", "dir/file"},
      {"1:x", "1:", "1:", "x", "", "1:x"},
      {"", "", "", "", "", ""},
      {"file.", "", "", "file.", ".", "file"},
      {"a.b:c", "", "a.b:", "c", "", "a.b:c"},
      {"::", "::", "::", "", "", "::"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DrivePart(row.name), row.drive);
    EXPECT_EQ(DirectoryPart(row.name), row.directory);
    EXPECT_EQ(NamePart(row.name), row.file);
    EXPECT_EQ(ExtensionPart(row.name), row.extension);
    EXPECT_EQ(StripExtension(row.name), row.stripped);
  }
}

TEST_F(FileNameRulesTest, DrivePartOfShares) {
  const std::pair<const char*, const char*> rows[] = {
      {"\\\\srv\\share\\", "\\\\srv\\share"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv\\", "\\\\srv"},
      {"\\\\srv", "\\\\srv"},
      {"\\\\", "\\\\"},
      {"\\\\\\", "\\\\"},
      {"\\\\\\\\x", "\\\\\\"},
      {"\\x\\y", ""},
      {"\\", ""},
      {"x", ""},
      // A colon in second place wins over two backslashes.
      {"\\:x", "\\:"},
  };
  for (const auto& [name, drive] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DrivePart(name), drive);
  }
}

TEST_F(FileNameRulesTest, LeadByteSetReadsPairsUpToTwoZeros) {
  struct Row {
    const char* what;
    bool enabled;
    uint8_t bounds[12];
    std::string lead;  // every lead byte, in order
  };
  const Row rows[] = {
      {"disabled ignores bounds", false, {0x81, 0x82}, ""},
      {"one pair", true, {0x81, 0x83}, "\x81\x82\x83"},
      {"two pairs", true, {0x81, 0x81, 0xE0, 0xE1}, "\x81\xE0\xE1"},
      {"stops at zero pair", true, {0x81, 0x81, 0, 0, 0xE0, 0xE0}, "\x81"},
      {"reversed pair adds nothing", true, {0x90, 0x81, 0xE0, 0xE0}, "\xE0"},
      {"low bound zero is taken", true, {0, 2}, std::string("\0\x01\x02", 3)},
      {"single value", true, {0xFF, 0xFF}, "\xFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LoadLeadByteSet(row.enabled, row.bounds);
    std::string lead;
    for (int b = 0; b < 256; ++b) {
      if (IsLeadByte(static_cast<unsigned char>(b))) lead.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(IsDoubleByte(), row.enabled);
    EXPECT_EQ(lead, row.lead);
  }
}

TEST_F(FileNameRulesTest, TrailBytesFollowOddRunsOfLeadValues) {
  UseCp932();
  struct Row {
    std::string text;
    std::size_t p;
    bool trail;
  };
  const Row rows[] = {
      {"\x95\\", 2, true},
      {"\x95\x95\\", 3, false},
      {"\x95\x95\x95\\", 4, true},
      {"a\x95\\", 3, true},
      {"\\", 1, false},
      {"\x95\x95", 1, false},
      {"\x95\x95", 2, true},
      {std::string("\x95\0", 2), 2, false},
      {"a\\", 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text) + " at " + std::to_string(row.p));
    EXPECT_EQ(IsTrailByte(row.text, row.p), row.trail);
  }
  LoadLeadByteSet(false, kSingleByte);
  EXPECT_FALSE(IsTrailByte("\x95\\", 2));
}

TEST_F(FileNameRulesTest, RightmostDelimiterPassesOverDoubleByteCharacters) {
  UseCp932();
  struct Row {
    std::string text;
    std::size_t at;
  };
  const Row rows[] = {
      {"C:\\d\\\x95\\.txt", 5},       // the 0x5C of 0x95 0x5C is not a delimiter
      {"C:\\d\\\x95\x95\\", 8},        // even run: a real backslash
      {"\x95\\", 0},
      {"\\\x95\\", 1},
      {"\x81:\x81\\", 0},              // colons and backslashes alike
      {"", 0},
      {std::string("a\\\0", 3), 2},    // a zero byte is never a delimiter
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(RightmostDelimiter(kPathDelimiters, row.text), row.at);
  }
}

TEST_F(FileNameRulesTest, RightmostDelimiterAgreesWithTheTrailByteTestOnEveryShortText) {
  // The search as the rule states it, one IsTrailByte per delimiter byte.
  auto by_the_rule = [](std::string_view delimiters, const std::string& text) -> std::size_t {
    for (std::size_t p = text.size(); p >= 1;) {
      const char b = text[p - 1];
      if (b != 0 && delimiters.find(b) != std::string_view::npos) {
        if (!IsTrailByte(text, p)) return p;
        p -= 2;
      } else {
        --p;
      }
    }
    return 0;
  };
  // Code pages where no delimiter is a lead value, and ones where some are
  // (long runs of them are the costly case).
  const uint8_t code_pages[][12] = {
      {0x81, 0x9F, 0xE0, 0xFC}, {0x5C, 0x5C, 0x81, 0x9F}, {0x2E, 0x2E, 0x3A, 0x3A, 0x5C, 0x5C}};
  const char bytes[] = {'\\', ':', '.', 'a', '\x95', '\0'};
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0, length = 0; length < 7; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (char b : bytes) texts.push_back(texts[i] + b);
    }
    from = to;
  }
  for (const auto& bounds : code_pages) {
    LoadLeadByteSet(true, bounds);
    for (const std::string& text : texts) {
      for (std::string_view delimiters : {kPathDelimiters, kExtensionDelimiters}) {
        ASSERT_EQ(RightmostDelimiter(delimiters, text), by_the_rule(delimiters, text))
            << ::testing::PrintToString(text) << " lead bytes from " << int{bounds[0]};
      }
    }
  }
}

TEST_F(FileNameRulesTest, DoubleByteNamesKeepTheirCharacters) {
  const std::string name = "C:\\d\\\x95\\.txt";  // C:\d\ + 表 + .txt
  UseCp932();
  EXPECT_EQ(NamePart(name), "\x95\\.txt");
  EXPECT_EQ(DirectoryPart(name), "C:\\d\\");
  EXPECT_EQ(ExtensionPart(name), ".txt");
  EXPECT_EQ(StripExtension("C:\\d\\\x95\\"), "C:\\d\\\x95\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\d\\\x95\\"), "C:\\d\\\x95\\\\");
  // Single-byte, the same bytes split at the 0x5C.
  LoadLeadByteSet(false, kSingleByte);
  EXPECT_EQ(NamePart(name), ".txt");
  EXPECT_EQ(DirectoryPart(name), "C:\\d\\\x95\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\d\\\x95\\"), "C:\\d\\\x95\\");
}

TEST_F(FileNameRulesTest, WithTrailingBackslash) {
  const std::pair<const char*, const char*> rows[] = {
      {"", "\\"},
      {"C:\\work", "C:\\work\\"},
      {"C:\\", "C:\\"},
      {"C:", "C:\\"},
      {"\\\\srv\\share\\dir", "\\\\srv\\share\\dir\\"},
      {"a/", "a/\\"},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WithTrailingBackslash(text), expected);
  }
}

TEST_F(FileNameRulesTest, BackslashThatIsItselfALeadValueGetsAnother) {
  // Only here do the trail-byte rule and the backslash rule part: 0x5C as a
  // lead value makes a lone final backslash the start of a character.
  const uint8_t bounds[12] = {0x5C, 0x5C};
  LoadLeadByteSet(true, bounds);
  EXPECT_EQ(WithTrailingBackslash("C:\\"), "C:\\\\");
  EXPECT_EQ(RightmostDelimiter(kPathDelimiters, "C:\\"), 3u);
}

TEST_F(FileNameRulesTest, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  const Row rows[] = {
      {"c:", "C:", true},
      {"\\\\SRV\\share", "\\\\srv\\SHARE", true},
      {"C:", "C:\\", false},
      {"", "", true},
      {"", "C:", false},
      {"\xE0", "\xC0", false},  // no folding outside a..z
      {"[", "{", false},
      {"@", "`", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    EXPECT_EQ(EqualsIgnoreCase(row.a, row.b), row.equal);
    EXPECT_EQ(EqualsIgnoreCase(row.b, row.a), row.equal);
  }
}

}  // namespace
}  // namespace quorvel
