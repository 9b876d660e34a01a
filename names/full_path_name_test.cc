#include "names/full_path_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

const CodePage kSingleByte;
const CodePage kCp932 = CodePage::Cp932();

TEST(FullPathNameTest, MakesNamesFullAsWindowsDoes) {
  struct Row {
    const char* cwd;
    const char* name;
    const char* full;
    const CodePage* page = &kSingleByte;
  };
  // clang-format off
  const Row rows[] = {
      {"Z:\\w", "a.txt", "Z:\\w\\a.txt"},
      {"Z:\\w", "Z:\\w\\a.txt", "Z:\\w\\a.txt"},
      {"Z:\\", "a.txt", "Z:\\a.txt"},
      {"Z:\\w\\v", "..\\a", "Z:\\w\\a"},
      {"Z:\\w", "..\\..\\..\\a", "Z:\\a"},
      {"Z:\\w", ".\\a\\.\\b", "Z:\\w\\a\\b"},
      {"Z:\\w", "a/b\\\\\\c", "Z:\\w\\a\\b\\c"},
      {"Z:\\w", "a\\", "Z:\\w\\a\\"},
      {"Z:\\w", "a.. . ", "Z:\\w\\a"},
      {"Z:\\w", "a.\\b", "Z:\\w\\a\\b"},
      {"Z:\\w", ".", "Z:\\w"},
      {"Z:\\w", "..", "Z:\\"},
      {"Z:\\w", "a\\..", "Z:\\w"},
      {"Z:\\w", "\\x\\y", "Z:\\x\\y"},
      {"Z:\\w", "Z:\\w\\\\x\\y", "Z:\\w\\x\\y"},
      {"Z:\\w", "Z:\\a\\..\\b.txt", "Z:\\b.txt"},
      {"Z:\\w", "z:x", "Z:\\w\\x"},
      {"Z:\\w", "C:x", "C:\\x"},
      {"Z:\\w", "C:", "C:\\"},
      {"Z:\\w", "C:\\..", "C:\\"},
      {"Z:\\w", "C:\\ .", "C:\\"},
      {"Z:\\w", "\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
      {"Z:\\w", "\\\\srv\\share\\a\\.\\b", "\\\\srv\\share\\a\\b"},
      {"Z:\\w", "//srv/share/x", "\\\\srv\\share\\x"},
      {"\\\\srv\\share\\dir", "a.txt", "\\\\srv\\share\\dir\\a.txt"},
      {"\\\\srv\\share\\dir", "\\a.txt", "\\\\srv\\share\\a.txt"},
      {"\\\\srv\\share\\dir", "..\\..\\a.txt", "\\\\srv\\share\\a.txt"},
      // "\\?\" and "\\.\" open a root above which ".." cannot climb.
      {"Z:\\w", "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\b"},
      {"Z:\\w", "\\\\?\\C:\\..\\..\\x", "\\\\?\\x"},
      {"Z:\\w", "//?/a/./b. ", "\\\\?\\a\\b"},
      {"Z:\\w", "\\\\.\\C:\\..\\x", "\\\\.\\x"},
      {"Z:\\w", "\\\\?", "\\\\.\\"},
      {"Z:\\w", "\\\\.", "\\\\.\\"},
      {"Z:\\w", "\\\\?x\\y", "\\\\?x\\y"},
      // Devices, wherever they lie.
      {"Z:\\w", "nul", "\\\\.\\nul"},
      {"Z:\\w", "Z:\\d\\Con.txt", "\\\\.\\Con"},
      {"Z:\\w", "a/aux . x", "\\\\.\\aux"},
      {"Z:\\w", "C:lpt1: ", "\\\\.\\lpt1"},
      {"Z:\\w", "..\\COM9.log", "\\\\.\\COM9"},
      {"Z:\\w", "conout$", "\\\\.\\conout$"},
      {"Z:\\w", "com0", "Z:\\w\\com0"},
      {"Z:\\w", "lpt10", "Z:\\w\\lpt10"},
      {"Z:\\w", "nula", "Z:\\w\\nula"},
      {"Z:\\w", "nul\\x", "Z:\\w\\nul\\x"},
      {"Z:\\w", "nul\\", "Z:\\w\\nul\\"},
      {"Z:\\w", "\\\\srv\\share\\nul", "\\\\srv\\share\\nul"},
      // A double-byte last character (0x95 0x5C) is one character: read
      // byte by byte, CON.<95 5C> would end in a backslash and name no device.
      {"Z:\\w", "CON.\x95\\", "\\\\.\\CON", &kCp932},
      {"Z:\\w", "CON\x95\\", "Z:\\w\\CON\x95\\", &kCp932},
      // Nothing, or only spaces.
      {"Z:\\w", "", ""},
      {"Z:\\w", "   ", ""},
      {"Z:\\w", " a", "Z:\\w\\ a"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cwd) + " + " + row.name +
                 (row.page == &kCp932 ? " in cp932" : ""));
    EXPECT_EQ(UnlimitedFullName(row.name, row.cwd, *row.page), row.full);
  }
}

TEST(FullPathNameTest, TrailBytesAreNotBackslashes) {
  // 表..\x: with the 0x5C taken as a backslash, ".." would remove 0x95.
  EXPECT_EQ(UnlimitedFullName("\x95\\..\\x", "Z:\\w", kCp932), "Z:\\w\\\x95\\.\\x");
  EXPECT_EQ(UnlimitedFullName("\x95\\..\\x", "Z:\\w", kSingleByte), "Z:\\w\\x");
  EXPECT_EQ(UnlimitedFullName("a\x95\\", "Z:\\w", kCp932), "Z:\\w\\a\x95\\");
}

TEST(FullPathNameTest, AnswersTheSizeNeededWhenTheNameDoesNotFit) {
  const std::string cwd = "Z:\\" + std::string(250, 'd');  // 253 bytes
  char buffer[260];
  std::memset(buffer, '#', sizeof buffer);
  // 253 + "\" + "abcde" = 259 bytes: fits with its zero.
  EXPECT_EQ(FullNameIntoBuffer("abcde", cwd, kSingleByte, buffer, 260), 259u);
  EXPECT_EQ(std::string(buffer), cwd + "\\abcde");
  // 260 bytes: needs 261, and the buffer is left alone.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(FullNameIntoBuffer("abcdef", cwd, kSingleByte, buffer, 260), 261u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(FullNameIntoBuffer("", cwd, kSingleByte, buffer, 260), 0u);
}

TEST(FullPathNameTest, NamesPastMaxPathCharactersHaveNoFullName) {
  std::string climbs;
  for (int i = 0; i < 60; ++i) climbs += "x\\..\\";  // 300 bytes that resolve to nothing
  char buffer[260];
  EXPECT_EQ(FullNameIntoBuffer(climbs + "y", "Z:\\w", kSingleByte, buffer, 260), 0u);
  // 260 characters are converted, 261 are not.
  const std::string at_limit = climbs.substr(0, 255) + "abcde";
  EXPECT_EQ(FullNameIntoBuffer(at_limit, "Z:\\w", kSingleByte, buffer, 260), 10u);
  EXPECT_EQ(std::string(buffer), "Z:\\w\\abcde");
  EXPECT_EQ(FullNameIntoBuffer(at_limit + "f", "Z:\\w", kSingleByte, buffer, 260), 0u);
  // The limit counts characters: 50 times 表\..\ and a y are 301 bytes,
  // but 251 characters in code page 932.
  std::string wide_climbs;
  for (int i = 0; i < 50; ++i) wide_climbs += "\x95\\\\..\\";
  EXPECT_EQ(FullNameIntoBuffer(wide_climbs + "y", "Z:\\w", kCp932, buffer, 260), 6u);
  EXPECT_EQ(std::string(buffer), "Z:\\w\\y");
  EXPECT_EQ(FullNameIntoBuffer(wide_climbs + "y", "Z:\\w", kSingleByte, buffer, 260), 0u);
  // A full name that does not fit still answers the size it needs.
  const std::string long_name = climbs + std::string(300, 'n');  // Z:\w\nnn...n: 305 bytes
  EXPECT_EQ(FullNameIntoBuffer(long_name, "Z:\\w", kSingleByte, buffer, 260), 306u);
}

// The answer an Os gives: the full name, or none with the limit that kept
// it from one, the full name's bytes before the characters of the name.
TEST(FullPathNameTest, WithinTheLimitsOrNoneWithTheLimit) {
  std::string climbs, wide_climbs;
  for (int i = 0; i < 44; ++i) climbs += "x\\..\\";  // 220 bytes that resolve to nothing
  // 220 characters that resolve to nothing, 264 bytes in code page 932 (表\..\)
  for (int i = 0; i < 44; ++i) wide_climbs += "\x95\\\\..\\";
  struct Row {
    const char* what;
    std::string name;
    std::optional<std::string> full;
    NameLimit::Kind kind;
    std::size_t length, limit;
    const CodePage* page = &kSingleByte;
  };
  // clang-format off
  const Row rows[] = {
      {"a full name of 259 bytes", "C:\\w\\" + std::string(254, 'a'),
       "C:\\w\\" + std::string(254, 'a'), NameLimit::kNone, 0, 0},
      {"a full name of 260 bytes", "C:\\w\\" + std::string(255, 'a'), std::nullopt,
       NameLimit::kFullName, 260, 259},
      {"260 characters are made full", "C:\\w\\" + climbs + std::string(35, 'a'),
       "C:\\w\\" + std::string(35, 'a'), NameLimit::kNone, 0, 0},
      {"261 characters, short when full", "C:\\w\\" + climbs + std::string(36, 'a'),
       std::nullopt, NameLimit::kCharacters, 261, 260},
      {"both: the full name's bytes are told", "C:\\w\\" + climbs + std::string(300, 'a'),
       std::nullopt, NameLimit::kFullName, 305, 259},
      {"nothing but spaces has none, and no limit", "   ", std::nullopt, NameLimit::kNone, 0, 0},
      {"260 characters of more bytes are made full", "C:\\w\\" + wide_climbs + std::string(35, 'a'),
       "C:\\w\\" + std::string(35, 'a'), NameLimit::kNone, 0, 0, &kCp932},
      {"261 characters of more bytes are told in characters",
       "C:\\w\\" + wide_climbs + std::string(36, 'a'), std::nullopt, NameLimit::kCharacters, 261,
       260, &kCp932},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const NameAnswer answer = FullNameWithinLimits(row.name, "C:\\w", *row.page);
    EXPECT_EQ(answer.name, row.full);
    EXPECT_EQ(answer.limit.kind, row.kind);
    EXPECT_EQ(answer.limit.length, row.length);
    EXPECT_EQ(answer.limit.limit, row.limit);
  }
}

TEST(FullPathNameTest, NamesTakenAsAlreadyFullComeBackUnchanged) {
  // Every name of up to six bytes after a few heads, over the bytes that
  // the rewrite treats specially: whenever IsAlreadyFull says yes, the
  // rewrite must answer the name itself, under any current directory.
  const std::string heads[] = {"Z:\\", "z:\\", "C:\\", "Z:/", "Z:", "\\\\", "a", "\x95:\\"};
  const char tail_bytes[] = {'a', '.', ' ', '\\', '/', '\x95', ':'};
  std::size_t accepted = 0;
  for (const CodePage& page : {kSingleByte, kCp932}) {
    for (const std::string& head : heads) {
      std::vector<std::string> names = {head};
      for (std::size_t from = 0, length = 0; length < 6; ++length) {
        const std::size_t to = names.size();
        for (std::size_t i = from; i < to; ++i) {
          for (char b : tail_bytes) names.push_back(names[i] + b);
        }
        from = to;
      }
      for (const std::string& name : names) {
        if (!IsAlreadyFull(name, page)) continue;
        ++accepted;
        for (const char* cwd : {"Z:\\w", "\\\\srv\\share\\d"}) {
          ASSERT_EQ(UnlimitedFullName(name, cwd, page), name) << "cwd " << cwd;
        }
      }
    }
  }
  // Last elements that are, or nearly are, device names.
  for (const char* stem : {"aux", "CON", "Nul", "prn", "COM1", "lpt9", "COM", "COM0", "CONIN$",
                           "conout$", "CONX", "NULL", "xNUL", "AU"}) {
    for (const char* tail : {"", ".txt", " ", "  .x", ":s", "1", "$", "\x95\\", ".\x95\\"}) {
      const std::string name = std::string("Z:\\d\\") + stem + tail;
      for (const CodePage& page : {kSingleByte, kCp932}) {
        if (!IsAlreadyFull(name, page)) continue;
        ++accepted;
        ASSERT_EQ(UnlimitedFullName(name, "Z:\\w", page), name);
      }
    }
  }
  // Not a test that always says no: a good share of the names pass it.
  EXPECT_GT(accepted, 10000u);

  struct Row {
    const char* name;
    bool full;
    const CodePage* page = &kSingleByte;
  };
  // clang-format off
  const Row rows[] = {
      {"Z:\\tmp\\a_HardLink1.txt", true}, {"Z:\\d\\", true},    {"Z:\\", true},
      {"Z:\\a b\\.cfg", true},             {"Z:\\a\\..\\b", false}, {"Z:\\a\\\\b", false},
      {"Z:\\a.\\b", false},                {"Z:\\a/b", false},      {"Z:\\b ", false},
      {"Z:\\b.", false},                    {"a.txt", false},         {"Z:a", false},
      {"Z:\\d\\nul.txt", false},             {"Z:\\d\\Aux", false},    {"Z:\\nula.txt", true},
      {"Z:\\nul.txt", false},                {"Z:\\CON", false},
      // A double-byte last character, 0x95 0x5C, is no backslash.
      {"Z:\\d\\a.\x95\\", true, &kCp932},     {"Z:\\d\\CON.\x95\\", false, &kCp932},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.page == &kCp932 ? " in cp932" : ""));
    EXPECT_EQ(IsAlreadyFull(row.name, *row.page), row.full);
  }
  // With 0x95 a lead byte, 0x95 0x5C is one character, so the backslash
  // after it is not a doubled one.
  EXPECT_TRUE(IsAlreadyFull("Z:\\a\x95\\\\b", kCp932));
  EXPECT_FALSE(IsAlreadyFull("Z:\\a\x95\\\\b", kSingleByte));
  EXPECT_FALSE(IsAlreadyFull(std::string("Z:\\a\0b", 6), kSingleByte));
}

}  // namespace
}  // namespace quorvel
