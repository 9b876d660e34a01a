#include "platform/full_path_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quorvel {
namespace {

const char* NextCp932Char(const char* p) {
  const unsigned char b = static_cast<unsigned char>(*p);
  if (b == 0) return p;
  if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && p[1] != '\0') return p + 2;
  return p + 1;
}

TEST(FullPathNameTest, MakesNamesFullAsWindowsDoes) {
  struct Row {
    const char* cwd;
    const char* name;
    const char* full;
  };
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
      {"Z:\\w", "\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
      {"Z:\\w", "\\\\srv\\share\\a\\.\\b", "\\\\srv\\share\\a\\b"},
      {"Z:\\w", "//srv/share/x", "\\\\srv\\share\\x"},
      {"\\\\srv\\share\\dir", "a.txt", "\\\\srv\\share\\dir\\a.txt"},
      {"\\\\srv\\share\\dir", "\\a.txt", "\\\\srv\\share\\a.txt"},
      {"\\\\srv\\share\\dir", "..\\..\\a.txt", "\\\\srv\\share\\a.txt"},
      {"Z:\\w", "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
      {"Z:\\w", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cwd) + " + " + row.name);
    EXPECT_EQ(FullPathText(row.name, row.cwd, NextSingleByteChar), row.full);
  }
}

TEST(FullPathNameTest, TrailBytesAreNotBackslashes) {
  // 表..\x: with the 0x5C taken as a backslash, ".." would remove 0x95.
  EXPECT_EQ(FullPathText("\x95\\..\\x", "Z:\\w", NextCp932Char), "Z:\\w\\\x95\\.\\x");
  EXPECT_EQ(FullPathText("\x95\\..\\x", "Z:\\w", NextSingleByteChar), "Z:\\w\\x");
  EXPECT_EQ(FullPathText("a\x95\\", "Z:\\w", NextCp932Char), "Z:\\w\\a\x95\\");
}

TEST(FullPathNameTest, AnswersTheSizeNeededWhenTheNameDoesNotFit) {
  const std::string cwd = "Z:\\" + std::string(250, 'd');  // 253 bytes
  char buffer[260];
  std::memset(buffer, '#', sizeof buffer);
  // 253 + "\" + "abcde" = 259 bytes: fits with its zero.
  EXPECT_EQ(FullPathNameInto("abcde", cwd, NextSingleByteChar, buffer, 260), 259u);
  EXPECT_EQ(std::string(buffer), cwd + "\\abcde");
  // 260 bytes: needs 261, and the buffer is left alone.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(FullPathNameInto("abcdef", cwd, NextSingleByteChar, buffer, 260), 261u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(FullPathNameInto("", cwd, NextSingleByteChar, buffer, 260), 0u);
}

TEST(FullPathNameTest, NamesTakenAsAlreadyFullComeBackUnchanged) {
  // Every name of up to six bytes after a few heads, over the bytes that
  // the rewrite treats specially: whenever IsAlreadyFull says yes, the
  // rewrite must answer the name itself, under any current directory.
  const std::string heads[] = {"Z:\\", "z:\\", "C:\\", "Z:/", "Z:", "\\\\", "a", "\x95:\\"};
  const char tail_bytes[] = {'a', '.', ' ', '\\', '/', '\x95', ':'};
  std::size_t accepted = 0;
  for (CharStepper next : {NextSingleByteChar, NextCp932Char}) {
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
        if (!IsAlreadyFull(name, next)) continue;
        ++accepted;
        for (const char* cwd : {"Z:\\w", "\\\\srv\\share\\d"}) {
          ASSERT_EQ(FullPathText(name, cwd, next), name) << "cwd " << cwd;
        }
      }
    }
  }
  // Not a test that always says no: a good share of the names pass it.
  EXPECT_GT(accepted, 10000u);

  struct Row {
    const char* name;
    bool full;
  };
  const Row rows[] = {
      {"Z:\\tmp\\a_HardLink1.txt", true}, {"Z:\\d\\", true},    {"Z:\\", true},
      {"Z:\\a b\\.cfg", true},             {"Z:\\a\\..\\b", false}, {"Z:\\a\\\\b", false},
      {"Z:\\a.\\b", false},                {"Z:\\a/b", false},      {"Z:\\b ", false},
      {"Z:\\b.", false},                    {"a.txt", false},         {"Z:a", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsAlreadyFull(row.name, NextSingleByteChar), row.full);
  }
  // With 0x95 a lead byte, 0x95 0x5C is one character, so the backslash
  // after it is not a doubled one.
  EXPECT_TRUE(IsAlreadyFull("Z:\\a\x95\\\\b", NextCp932Char));
  EXPECT_FALSE(IsAlreadyFull("Z:\\a\x95\\\\b", NextSingleByteChar));
  EXPECT_FALSE(IsAlreadyFull(std::string("Z:\\a\0b", 6), NextSingleByteChar));
}

}  // namespace
}  // namespace quorvel
