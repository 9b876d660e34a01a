// The tool run inside real directories whose names reach and pass the
// limits: a current directory read into 261 bytes, full names made in 260.
// Past them a relative name resolves to the empty text, which the checks
// then turn down; nothing is read past a buffer and nothing is created.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/tool_runner.h"

namespace quorvel::tests {
namespace {

// A directory under `base` whose Windows name ("Z:" and the POSIX path) is
// exactly `length` bytes, holding a.txt. Made one element at a time, so it
// may be deeper than PATH_MAX.
struct DeepDirectory {
  std::vector<std::string> elements;  // base, then the names below it
  std::string posix;
  std::string windows;
};

DeepDirectory MakeDeepDirectory(const std::string& base, std::size_t length) {
  DeepDirectory deep{{base}, base, ""};
  std::size_t left = length - 2 - base.size();  // each element costs a slash too
  int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (left > 0) {
    std::size_t take = left;
    if (left > 201) take = left - 201 >= 2 ? 201 : 199;
    const std::string name(take - 1, 'd');
    left -= take;
    EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = sub;
    deep.elements.push_back(name);
    deep.posix += "/" + name;
  }
  const int file = openat(fd, "a.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_EQ(write(file, "a", 1), 1);
  close(file);
  close(fd);
  deep.windows = WindowsName(deep.posix);
  EXPECT_EQ(deep.windows.size(), length);
  return deep;
}

// The entries of the deep directory, reached element by element.
std::vector<std::string> DeepEntries(const DeepDirectory& deep) {
  char here[4096];
  EXPECT_NE(getcwd(here, sizeof here), nullptr);
  for (const std::string& element : deep.elements) EXPECT_EQ(chdir(element.c_str()), 0);
  std::vector<std::string> entries = DirectoryEntries(".");
  EXPECT_EQ(chdir(here), 0);
  return entries;
}

const char kNotFound[] = "ng. OrgLink not Found.\r\n";

TEST(DeepDirectoryTest, RelativeNamesPastTheLimitsResolveToNothing) {
  struct Row {
    const char* what;
    std::size_t cwd_length;  // of the Windows name of the current directory
    // From the current directory's and the base's Windows names.
    std::function<std::vector<std::string>(const std::string&, const std::string&)> arguments;
    std::function<std::string(const std::string&, const std::string&)> report;
    int status;
    std::string err;  // what standard error tells people of the limit
    std::vector<std::string> deep_entries_after;
    std::vector<std::string> base_entries_after;  // besides x.txt and the deep tree
  };
  using S = const std::string&;
  const std::string empty_block = "org: \r\nnew: \r\n\r\n";
  const std::string default_block = "org: \r\nnew: \\_HardLink1\r\n\r\n";
  const std::string no_cwd =
      "quorvel: OrgLink has no full name: the current directory is longer than 260 bytes, or "
      "cannot be read\r\n";
  const auto too_long = [](const char* which, int length) {
    return std::string("quorvel: ") + which + " has no full name: it would be " +
           std::to_string(length) + " bytes long, and a full name has at most 259 bytes\r\n";
  };
  // clang-format off
  const Row rows[] = {
      {"full names of 259 bytes are made", 253,
       [](S, S) { return std::vector<std::string>{"a.txt", "b.txt"}; },
       [](S cwd, S) { return "org: " + cwd + "\\a.txt\r\nnew: " + cwd + "\\b.txt\r\n\r\ncreate... ok.\r\n"; },
       0, "", {"a.txt", "b.txt"}, {}},
      // The search answers a free candidate of any length; the link call
      // decides, and makes it here as under Wine.
      {"a default name past 259 bytes is asked for", 253,
       [](S, S) { return std::vector<std::string>{"a.txt"}; },
       [](S cwd, S) {
         return "org: " + cwd + "\\a.txt\r\nnew: " + cwd + "\\a_HardLink1.txt\r\n\r\ncreate... ok.\r\n";
       },
       0, "", {"a.txt", "a_HardLink1.txt"}, {}},
      {"full names of 260 bytes are empty", 254,
       [](S, S) { return std::vector<std::string>{"a.txt", "b.txt"}; },
       [&](S, S) { return empty_block + kNotFound; }, 2,
       too_long("OrgLink", 260) + too_long("NewLink", 260), {"a.txt"}, {}},
      {"a current directory of 260 bytes fits, its full names do not", 260,
       [](S, S) { return std::vector<std::string>{"a.txt"}; },
       [&](S, S) { return default_block + kNotFound; }, 2, too_long("OrgLink", 266), {"a.txt"}, {}},
      {"a current directory of 261 bytes is not read", 261,
       [](S, S) { return std::vector<std::string>{"a.txt"}; },
       [&](S, S) { return default_block + kNotFound; }, 2, no_cwd, {"a.txt"}, {}},
      {"an empty OrgLink against a new name with a drive", 261,
       [](S, S base) { return std::vector<std::string>{"a.txt", base + "\\b.txt"}; },
       [](S, S base) { return "org: \r\nnew: " + base + "\\b.txt\r\n\r\n\"\" != \"Z:\"\r\n"; },
       4, no_cwd, {"a.txt"}, {}},
      {"a current directory deeper than PATH_MAX", 5000,
       [](S, S) { return std::vector<std::string>{"a.txt"}; },
       [&](S, S) { return default_block + kNotFound; }, 2, no_cwd, {"a.txt"}, {}},
      {"short names with a drive work from any depth", 300,
       [](S, S base) { return std::vector<std::string>{base + "\\x.txt", base + "\\y.txt"}; },
       [](S, S base) {
         return "org: " + base + "\\x.txt\r\nnew: " + base + "\\y.txt\r\n\r\ncreate... ok.\r\n";
       },
       0, "", {"a.txt"}, {"y.txt"}},
      {"a name with a drive of 306 bytes is not found", 300,
       [](S cwd, S) { return std::vector<std::string>{cwd + "\\a.txt", cwd + "\\b.txt"}; },
       [](S cwd, S) { return "org: " + cwd + "\\a.txt\r\nnew: " + cwd + "\\b.txt\r\n\r\n" + kNotFound; },
       2, "quorvel: OrgLink is 306 bytes long, and the existence test takes names of at most 260 "
          "bytes\r\n", {"a.txt"}, {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDirectory dir("quorvel-stress");
    WriteFile(dir.path() + "/x.txt", "x");
    const DeepDirectory deep = MakeDeepDirectory(dir.path(), row.cwd_length);
    const std::string base = WindowsName(dir.path());

    ToolOptions options;
    options.cwd = deep.elements;
    const ToolRun run = RunTool(row.arguments(deep.windows, base), options);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, row.report(deep.windows, base));
    EXPECT_EQ(run.err, row.err);

    EXPECT_EQ(DeepEntries(deep), row.deep_entries_after);
    std::vector<std::string> base_entries = row.base_entries_after;
    base_entries.push_back("x.txt");
    base_entries.push_back(deep.elements[1]);
    std::sort(base_entries.begin(), base_entries.end());
    EXPECT_EQ(DirectoryEntries(dir.path()), base_entries);
  }
}

}  // namespace
}  // namespace quorvel::tests
