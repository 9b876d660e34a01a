#include "runtime/default_failure.h"

#include <gtest/gtest.h>

#include "runtime/console_text_file.h"
#include "runtime/run_time_failure.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

TEST(DefaultFailureTest, ReportsOnStandardErrorAndEndsWithOne) {
  FakeOs os;
  ConsoleTextFile out(os);
  out.Write("org: x\r\n");  // still buffered: the handler's flush puts it out
  const ProcessEnd end = HandleUnhandledFailure(os, out, EInOutError(31));
  EXPECT_EQ(end.status, 1u);
  EXPECT_TRUE(end.write_out);
  EXPECT_EQ(os.stdout_bytes, "org: x\r\n");
  EXPECT_EQ(os.stderr_bytes, "oem(quorvel: I/O error 31)\r\n");
  EXPECT_EQ(os.log.front(), "type 1");
  EXPECT_EQ(os.log.back(), "filter I/O error 31");
}

TEST(DefaultFailureTest, AFailedFlushIsReportedInstead) {
  FakeOs os;
  os.stdout_writes = {false};
  os.write_error = 112;
  ConsoleTextFile out(os);
  out.Write("org: x\r\n");
  EXPECT_EQ(HandleUnhandledFailure(os, out, OsException(OsException::kAccessViolation)).status, 1u);
  EXPECT_EQ(os.stderr_bytes, "oem(quorvel: I/O error 112)\r\n");
}

TEST(DefaultFailureTest, NamesOperatingSystemExceptionsByTheirCode) {
  const std::pair<uint32_t, const char*> rows[] = {
      {OsException::kAccessViolation, "oem(quorvel: access violation (exception C0000005))\r\n"},
      {0xC00000FD, "oem(quorvel: exception C00000FD)\r\n"},
  };
  for (const auto& [code, report] : rows) {
    SCOPED_TRACE(report);
    FakeOs os;
    ConsoleTextFile out(os);
    HandleUnhandledFailure(os, out, OsException(code));
    EXPECT_EQ(os.stderr_bytes, report);
  }
}

TEST(DefaultFailureTest, ADecliningFilterEndsTheRunSilently) {
  FakeOs os;
  os.filter_answer = kExceptionContinueSearch;
  ConsoleTextFile out(os);
  out.Write("org: x\r\n");
  const ProcessEnd end = HandleUnhandledFailure(os, out, OsException(OsException::kAccessViolation));
  EXPECT_EQ(end.status, OsException::kAccessViolation);
  EXPECT_FALSE(end.write_out);
  EXPECT_EQ(ShutDown(os, out, end), OsException::kAccessViolation);
  EXPECT_EQ(os.stdout_chunks.size(), 0u);
  EXPECT_EQ(os.stderr_bytes, "");
}

TEST(DefaultFailureTest, TheShutDownWritesOutWhatIsLeft) {
  FakeOs os;
  ConsoleTextFile out(os);
  out.Write("ng. OrgLink not Found.\r\n");
  EXPECT_EQ(ShutDown(os, out, {2, true}), 2u);
  EXPECT_EQ(os.stdout_bytes, "ng. OrgLink not Found.\r\n");
  // A failed write-out keeps the status and is told on standard error.
  FakeOs refusing;
  refusing.stdout_writes = {false};
  ConsoleTextFile refused(refusing);
  refused.Write("x");
  EXPECT_EQ(ShutDown(refusing, refused, {3, true}), 3u);
  EXPECT_EQ(refusing.stderr_bytes, "oem(quorvel: the report is incomplete: I/O error 112)\r\n");
  // Nothing left to write out, or nothing to be written: no line.
  EXPECT_EQ(ShutDown(refusing, refused, {3, true}), 3u);
  EXPECT_EQ(ShutDown(refusing, refused, {5, false}), 5u);
  EXPECT_EQ(refusing.stderr_bytes, "oem(quorvel: the report is incomplete: I/O error 112)\r\n");
}

}  // namespace
}  // namespace quorvel
