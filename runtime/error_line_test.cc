#include "runtime/error_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/standard_output.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

// Standard error a console or a file, after standard output left its last
// line whole or open: a console is shown the ANSI text as typed, anything
// else gets it CharToOem'd (before its line end), and an open line is ended
// on standard error first.
TEST(ErrorLineTest, EachStandardErrorGetsTheLineItShows) {
  struct Row {
    const char* what;
    bool console;
    const char* stdout_bytes;
    std::vector<std::string> console_chunks;
    std::vector<std::string> log;
    const char* stderr_bytes;
  };
  // clang-format off
  const Row rows[] = {
      {"a file", false, "org: x\r\n", {}, {"type 1", "oem quorvel: caf\xE9"}, "quorvel: caf\xE9\r\n"},
      {"a file after an open line", false, "create... ", {}, {"type 1", "oem quorvel: caf\xE9"},
       "\r\nquorvel: caf\xE9\r\n"},
      {"a console", true, "org: x\r\n", {"quorvel: caf\xE9\r\n"}, {"type 1"}, "quorvel: caf\xE9\r\n"},
      {"a console after an open line", true, "create... ", {"\r\n", "quorvel: caf\xE9\r\n"},
       {"type 1"}, "\r\nquorvel: caf\xE9\r\n"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    os.stderr_console = row.console;
    StandardOutput out(os);
    out.Write(row.stdout_bytes);  // still held: the line writes it out first
    ErrorLine(Message::kFailure, {"caf\xE9"}).WriteTo(os, out);
    EXPECT_EQ(os.stdout_bytes, row.stdout_bytes);
    EXPECT_EQ(os.console_chunks, row.console_chunks);
    EXPECT_EQ(os.log, row.log);
    EXPECT_EQ(os.stderr_bytes, row.stderr_bytes);
  }
}

}  // namespace
}  // namespace quorvel
