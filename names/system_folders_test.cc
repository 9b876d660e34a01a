/*
 * Runs WithoutSysnativeAlias over a table of names, each with its own Windows directory. The rows
 * that expect a name cover other letter case, the long prefix, a drive root and the bare folder;
 * the rest are near misses.
 */
#include "names/system_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

TEST(SystemFoldersTest, OnlyTheWindowsDirectorysSysnativeIsTheAlias) {
  struct Row {
    const char* name;
    const char* windows;
    // nullopt means that the name does not go through the alias; the function does not hand such a
    // name back unchanged.
    std::optional<std::string> expected;
  };
  // clang-format off
  const Row rows[] = {
      {"C:\\Windows\\Sysnative\\a.txt", "C:\\Windows", "C:\\Windows\\System32\\a.txt"},
      {"c:\\WINDOWS\\sysNative\\drivers\\etc\\hosts", "C:\\Windows", "c:\\WINDOWS\\System32\\drivers\\etc\\hosts"},
      {"C:\\Windows\\Sysnative", "C:\\Windows", "C:\\Windows\\System32"},
      {"\\\\?\\C:\\Windows\\Sysnative\\a", "C:\\Windows", "\\\\?\\C:\\Windows\\System32\\a"},
      {"D:\\Sysnative\\a", "D:\\", "D:\\System32\\a"},
      {"C:\\Windows\\Sysnative2\\a.txt", "C:\\Windows", std::nullopt},
      {"C:\\Windows\\System32\\a.txt", "C:\\Windows", std::nullopt},
      {"C:\\Windows\\SysWOW64\\a.txt", "C:\\Windows", std::nullopt},
      {"D:\\Windows\\Sysnative\\a.txt", "C:\\Windows", std::nullopt},
      {"C:\\Other\\Windows\\Sysnative\\a", "C:\\Windows", std::nullopt},
      {"C:\\Windows\\Sys", "C:\\Windows", std::nullopt},
      {"C:\\Windows\\Sysnative\\a", "", std::nullopt},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Comparing optionals makes a nullopt row fail on any returned name, even an empty one.
    EXPECT_EQ(WithoutSysnativeAlias(row.name, row.windows), row.expected);
  }
}

}  // namespace
}  // namespace quorvel
