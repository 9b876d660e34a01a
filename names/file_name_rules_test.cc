/*
 * Checks the file name rules on tables of names, mostly under a single-byte page and code page
 * 932, plus made-up pages in which a delimiter is itself a lead value. Besides the fixed rows, one
 * test compares the fast delimiter search with a plain restatement of its rule over all short
 * texts from a small alphabet. Whoever changes the search should rely on that test, since the
 * tables hold only a few of the possible runs of lead values.
 */
#include "names/file_name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

const CodePage kSingleByte;
const CodePage kCp932 = CodePage::Cp932();

// Always sets the double-byte flag; without it the bounds would be ignored and IsTrailByte would
// answer false for every position.
CodePage WithLeadBytes(const uint8_t (&bounds)[12]) {
  return CodePage::FromLeadByteBounds(true, bounds);
}

TEST(FileNameRulesTest, TakesNamesApart) {
  // Directory plus file, and stripped plus extension, must each spell the whole name. The drive is
  // a separate reading: "a.b:c" has none, since its colon is not in second place, yet that colon
  // still ends the directory part.
  struct Row {
    const char* name;
    const char* drive;
    const char* directory;
    const char* file;
    const char* extension;
    const char* stripped;
  };
  // clang-format off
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
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DrivePart(row.name), row.drive);
    EXPECT_EQ(DirectoryPart(row.name, kSingleByte), row.directory);
    EXPECT_EQ(NamePart(row.name, kSingleByte), row.file);
    EXPECT_EQ(ExtensionPart(row.name, kSingleByte), row.extension);
    EXPECT_EQ(StripExtension(row.name, kSingleByte), row.stripped);
  }
}

TEST(FileNameRulesTest, DrivePartOfShares) {
  // Four backslashes and an x show the counting at its tightest: bytes 3 and 4 are the two further
  // backslashes, the search stops at 4 and steps back, and three bytes remain. With just three
  // backslashes the third is the last byte, which the loop does not reach; the check after it
  // removes that one.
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

TEST(FileNameRulesTest, TrailBytesFollowOddRunsOfLeadValues) {
  // The texts are std::string because one row holds a zero byte, which a plain literal would end
  // at. That row has a run of one before position 2 and must still answer false, as a zero byte is
  // no trail byte.
  struct Row {
    std::string text;
    std::size_t p;
    bool trail;
  };
  // clang-format off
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
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text) + " at " + std::to_string(row.p));
    EXPECT_EQ(IsTrailByte(row.text, row.p, kCp932), row.trail);
  }
  // The bytes of the first row again: without the double-byte flag, 0x95 begins nothing.
  EXPECT_FALSE(IsTrailByte("\x95\\", 2, kSingleByte));
}

TEST(FileNameRulesTest, RightmostDelimiterPassesOverDoubleByteCharacters) {
  // In "\x81:\x81\\" the search passes from 4 to 2 to 0, so it must end cleanly when a skipped
  // pair was the start of the text.
  struct Row {
    std::string text;
    std::size_t at;
  };
  // clang-format off
  const Row rows[] = {
      {"C:\\d\\\x95\\.txt", 5},       // the 0x5C of 0x95 0x5C is not a delimiter
      {"C:\\d\\\x95\x95\\", 8},        // even run: a real backslash
      {"\x95\\", 0},
      {"\\\x95\\", 1},
      {"\x81:\x81\\", 0},              // colons and backslashes alike
      {"", 0},
      {std::string("a\\\0", 3), 2},    // a zero byte is never a delimiter
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(RightmostDelimiter(kPathDelimiters, row.text, kCp932), row.at);
  }
}

TEST(FileNameRulesTest, RightmostDelimiterAgreesWithTheTrailByteTestOnEveryShortText) {
  // The search as the rule states it, one IsTrailByte per delimiter byte.
  auto by_the_rule = [](std::string_view delimiters, const std::string& text,
                        const CodePage& page) -> std::size_t {
    // The header has no step because the two branches move by different amounts. A trail byte is
    // never at position 1, so taking two off cannot wrap.
    for (std::size_t p = text.size(); p >= 1;) {
      const char b = text[p - 1];
      if (b != 0 && delimiters.find(b) != std::string_view::npos) {
        if (!IsTrailByte(text, p, page)) return p;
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
  // The three delimiters, a plain letter, a byte that is a lead value in the first two pages, and
  // zero, which must not match. In the third page the delimiters are the only lead values.
  const char bytes[] = {'\\', ':', '.', 'a', '\x95', '\0'};
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0, length = 0; length < 7; ++length) {
    // The end is fixed before the inner loop appends to the same vector. Each round extends only
    // the texts of the round before, so no text comes twice; lengths 0 to 7 give 335,923 texts.
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (char b : bytes) texts.push_back(texts[i] + b);
    }
    from = to;
  }
  for (const auto& bounds : code_pages) {
    const CodePage page = WithLeadBytes(bounds);
    for (const std::string& text : texts) {
      for (std::string_view delimiters : {kPathDelimiters, kExtensionDelimiters}) {
        // ASSERT rather than EXPECT: with three pages and two delimiter sets there are about two
        // million comparisons, and a broken search would otherwise flood the log.
        ASSERT_EQ(RightmostDelimiter(delimiters, text, page), by_the_rule(delimiters, text, page))
            << ::testing::PrintToString(text) << " lead bytes from " << int{bounds[0]};
      }
    }
  }
}

TEST(FileNameRulesTest, DoubleByteNamesKeepTheirCharacters) {
  const std::string name = "C:\\d\\\x95\\.txt";  // C:\d\ + 表 + .txt
  // The search passes over 0x95 0x5C as a pair and stops at the backslash in position 5, so the
  // name begins with byte 6.
  EXPECT_EQ(NamePart(name, kCp932), "\x95\\.txt");
  EXPECT_EQ(DirectoryPart(name, kCp932), "C:\\d\\");
  EXPECT_EQ(ExtensionPart(name, kCp932), ".txt");
  // There is no dot, and the final 0x5C belongs to a character, so the text comes back whole.
  EXPECT_EQ(StripExtension("C:\\d\\\x95\\", kCp932), "C:\\d\\\x95\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\d\\\x95\\", kCp932), "C:\\d\\\x95\\\\");
  // Single-byte, the same bytes split at the 0x5C.
  EXPECT_EQ(NamePart(name, kSingleByte), ".txt");
  EXPECT_EQ(DirectoryPart(name, kSingleByte), "C:\\d\\\x95\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\d\\\x95\\", kSingleByte), "C:\\d\\\x95\\");
}

TEST(FileNameRulesTest, WithTrailingBackslash) {
  // "C:" gains a backslash because a colon does not count as one here, and "a/" because slash is
  // an ordinary byte.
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
    EXPECT_EQ(WithTrailingBackslash(text, kSingleByte), expected);
  }
}

TEST(FileNameRulesTest, BackslashThatIsItselfALeadValueGetsAnother) {
  // Only here do the trail-byte rule and the backslash rule part: 0x5C as a
  // lead value makes a lone final backslash the start of a character.
  const uint8_t bounds[12] = {0x5C, 0x5C};
  const CodePage page = WithLeadBytes(bounds);
  EXPECT_EQ(WithTrailingBackslash("C:\\", page), "C:\\\\");
  // The search still accepts the same backslash: the byte before it is a colon, no lead value, so
  // it is not a trail byte. WithTrailingBackslash asks for more than that.
  EXPECT_EQ(RightmostDelimiter(kPathDelimiters, "C:\\", page), 3u);
}

TEST(FileNameRulesTest, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
  // '[' and '{', '@' and '`', 0xE0 and 0xC0 are each 32 apart, like a letter's two cases. A fold
  // that merely dropped that bit would call them equal; the first two pairs lie right beside the
  // letter ranges.
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  // clang-format off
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
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    EXPECT_EQ(EqualsIgnoreCase(row.a, row.b), row.equal);
    // Tried in both orders, so that a fold applied to just one side would show.
    EXPECT_EQ(EqualsIgnoreCase(row.b, row.a), row.equal);
  }
}

}  // namespace
}  // namespace quorvel
