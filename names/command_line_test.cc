#include "names/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using Items = std::vector<std::string>;

const CodePage kSingleByte;
const CodePage kCp932 = CodePage::Cp932();

TEST(CommandLineTest, CutsItemsByTheIntakeRules) {
  struct Row {
    const char* line;
    Items items;
  };
  // clang-format off
  const Row rows[] = {
      {"quorvel", {}},
      {"", {}},
      {"quorvel a.txt", {"a.txt"}},
      {"quorvel  a.txt\tb.txt ", {"a.txt", "b.txt"}},
      {"quorvel a b c", {"a", "b", "c"}},
      {"quorvel \"\"", {}},
      {"quorvel \"\" target", {"target"}},
      {"quorvel \"\"\"\" \"\" x", {"x"}},
      {"quorvel a \"\" b", {"a", "b"}},
      {"quorvel a\"\"b", {"ab"}},
      {"quorvel \"C:\\My Files\\a.txt\"", {"C:\\My Files\\a.txt"}},
      {"quorvel \"C:\\dir\\\" next", {"C:\\dir\\", "next"}},
      {"quorvel \"C:\\dir\\\"", {"C:\\dir\\"}},
      {"quorvel pre\"mid dle\"post x", {"premid dlepost", "x"}},
      {"quorvel \"open to end", {"open to end"}},
      {"quorvel a \"", {"a"}},                 // a lone quote makes an empty, last item
      {"quorvel a\\\"b c\"", {"a\\b c"}},      // backslash does not escape
      {"quorvel \x01" "a\x1F" "b\x20" "c", {"a", "b", "c"}},
      {"quorvel \x80\xFF", {"\x80\xFF"}},
      {"quorvel a!b !c", {"a!b", "!c"}},       // 33 is no separator
      {"\"C:\\Program Files\\quorvel.exe\" a", {"a"}},
      {"\"\"quorvel a", {"a"}},                // the program's name is cut the same way
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.line)));
    EXPECT_EQ(SplitCommandLine(row.line, kSingleByte), row.items);
  }
}

TEST(CommandLineTest, DoubleByteCharactersAreNeverCut) {
  // 0x81 0x20 and 0x81 0x22 are whole characters: the space and the quote
  // byte inside them neither separate nor quote.
  EXPECT_EQ(SplitCommandLine("q \x81 a\x81\"b c", kCp932), (Items{"\x81 a\x81\"b", "c"}));
  EXPECT_EQ(SplitCommandLine("q \x81 a", kSingleByte), (Items{"\x81", "a"}));
  // A lead byte at the very end stands alone.
  EXPECT_EQ(SplitCommandLine("q a\x81", kCp932), (Items{"a\x81"}));
}

}  // namespace
}  // namespace quorvel
