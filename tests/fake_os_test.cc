// What only the fake shows: where the two layers differ it stands for the
// POSIX layer, so that the tests of the floors above see one rule.
#include "tests/fake_os.h"

#include <gtest/gtest.h>

#include <string>

#include "names/name_limits.h"
#include "tests/os_test_world.h"

namespace quorvel {
namespace {

// Its existence test counts bytes, in a double-byte code page too, where
// Windows counts UTF-16 units (platform/os_win32_test.cc).
TEST(FakeOsTest, TheExistenceTestCountsBytesAsThePosixLayerDoes) {
  FakeOs os;
  os.code_page = kCp932Report;
  // "C:\d\" and 表 (0x95 0x5C, one character of two bytes) up to `bytes`.
  const auto named = [](std::size_t bytes) {
    const std::string base = "C:\\d\\";
    return base + Repeated("\x95\\", bytes - base.size()).bytes;
  };
  struct Row {
    std::string name;
    NameKind kind;
    NameLimit limit;
  };
  const Row rows[] = {
      {named(260), NameKind::kFile, {}},
      {named(261), NameKind::kMissing, NameLimit::Lookup(261)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.size());
    os.AddFile(row.name);
    const LookupAnswer answer = os.Lookup(row.name);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_EQ(answer.limit.kind, row.limit.kind);
    EXPECT_EQ(answer.limit.length, row.limit.length);
  }
}

}  // namespace
}  // namespace quorvel
