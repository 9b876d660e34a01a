/*
 * Runs the default failure handler and the shut-down against a fake system and compares the exit
 * status, the bytes on both streams and the calls logged. The cases settle when the system's
 * filter is asked, which failure is told when the flush fails as well, and that a failed last
 * write leaves the status alone. A refused write gives error 112 throughout.
 */
#include "runtime/default_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

TEST(DefaultFailureTest, ReportsOnStandardErrorAndEndsWithOne) {
  FakeOs os;
  StandardOutput out(os);
  out.Write("org: x\r\n");  // still buffered: the handler's flush puts it out
  const ProcessEnd end = HandleUnhandledFailure(os, out, EInOutError(31));
  EXPECT_EQ(end.status, 1u);
  // The handler has already flushed, yet its answer still asks for the write-out; the shut-down
  // then finds nothing held.
  EXPECT_TRUE(end.write_out);
  EXPECT_EQ(os.stdout_bytes, "org: x\r\n");
  EXPECT_EQ(os.stderr_bytes, "quorvel: I/O error 31\r\n");
  // An I/O failure is no crash: the filter is not asked. The line is
  // converted before its line end.
  EXPECT_EQ(os.log, (std::vector<std::string>{"type 1", "oem quorvel: I/O error 31"}));
}

TEST(DefaultFailureTest, OnlyAnOperatingSystemExceptionAsksTheFilter) {
  struct Row {
    const char* what;
    RunTimeFailure failure;
    std::vector<std::string> log;
    uint32_t status;
    const char* stderr_bytes;
  };
  // clang-format off
  const Row rows[] = {
      {"an I/O failure is reported though the filter would decline", EInOutError(112),
       {"oem quorvel: I/O error 112"}, 1, "quorvel: I/O error 112\r\n"},
      {"an access violation is the filter's", RunTimeFailure(OsException(OsException::kAccessViolation)),
       {"filter"}, OsException::kAccessViolation, ""},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeOs os;
    // The filter declines in both rows, so the kind of failure alone makes the difference: the I/O
    // failure ends with 1 and a line, the access violation with its own code and silence.
    os.filter_lets_report_run = false;
    StandardOutput out(os);
    EXPECT_EQ(HandleUnhandledFailure(os, out, row.failure).status, row.status);
    // Nothing was written to standard output, so neither log has a "type 1" entry.
    EXPECT_EQ(os.log, row.log);
    EXPECT_EQ(os.stderr_bytes, row.stderr_bytes);
  }
}

TEST(DefaultFailureTest, TheFailureFillsTheSentenceItIsToldIn) {
  FakeOs os;
  StandardOutput out(os);
  HandleUnhandledFailure(os, out, EInOutError(112), Message::kFailureLinkMade);
  EXPECT_EQ(os.stderr_bytes, "quorvel: I/O error 112; the link was made\r\n");
  // A failed flush is reported instead of the failure, in the same sentence.
  FakeOs refusing;
  // The refused flush yields 112, which takes the place of the 31 handed to the handler.
  refusing.stdout_writes = {false};
  StandardOutput refused(refusing);
  refused.Write("x");
  HandleUnhandledFailure(refusing, refused, EInOutError(31), Message::kFailureLinkMade);
  EXPECT_EQ(refusing.stderr_bytes, "quorvel: I/O error 112; the link was made\r\n");
}

TEST(DefaultFailureTest, AFailedFlushIsReportedInstead) {
  FakeOs os;
  os.stdout_writes = {false};
  os.write_error = 112;
  StandardOutput out(os);
  out.Write("org: x\r\n");
  // The fake's filter lets the report run here, so the handler gets as far as the flush. The
  // status is then 1 and not the exception code, and the report names the flush's error instead of
  // the access violation.
  EXPECT_EQ(
      HandleUnhandledFailure(os, out, RunTimeFailure(OsException(OsException::kAccessViolation)))
          .status,
      1u);
  EXPECT_EQ(os.stderr_bytes, "quorvel: I/O error 112\r\n");
}

TEST(DefaultFailureTest, NamesOperatingSystemExceptionsByTheirCode) {
  // The first two codes have words of their own; the last has none and is told by its eight
  // hexadecimal digits alone.
  const std::pair<uint32_t, const char*> rows[] = {
      {OsException::kAccessViolation, "quorvel: access violation (exception C0000005)\r\n"},
      {OsException::kIntegerDivideByZero, "quorvel: division by zero (exception C0000094)\r\n"},
      {0xC00000FD, "quorvel: exception C00000FD\r\n"},
  };
  for (const auto& [code, report] : rows) {
    SCOPED_TRACE(report);
    FakeOs os;
    StandardOutput out(os);
    // Once a failure is reported the status is 1 whatever the exception; its code appears in the
    // text only.
    EXPECT_EQ(HandleUnhandledFailure(os, out, RunTimeFailure(OsException(code))).status, 1u);
    EXPECT_EQ(os.stderr_bytes, report);
  }
}

TEST(DefaultFailureTest, ADecliningFilterEndsTheRunSilently) {
  FakeOs os;
  os.filter_lets_report_run = false;
  StandardOutput out(os);
  out.Write("org: x\r\n");
  const ProcessEnd end =
      HandleUnhandledFailure(os, out, RunTimeFailure(OsException(OsException::kAccessViolation)));
  EXPECT_EQ(end.status, OsException::kAccessViolation);
  EXPECT_FALSE(end.write_out);
  // With write_out false the shut-down passes the status through and leaves the 8 held bytes
  // unwritten, so not even an attempt shows among the chunks.
  EXPECT_EQ(ShutDown(os, out, end), OsException::kAccessViolation);
  EXPECT_EQ(os.stdout_chunks.size(), 0u);
  EXPECT_EQ(os.stderr_bytes, "");
}

TEST(DefaultFailureTest, TheShutDownWritesOutWhatIsLeft) {
  // Three different outcomes, so that a status mixed up between the shut-downs below would show.
  const ExitStatus not_found = StatusOf(Outcome::kOrgLinkNotFound);
  const ExitStatus exists = StatusOf(Outcome::kNewLinkExists);
  const ExitStatus drives = StatusOf(Outcome::kDriveMismatch);
  FakeOs os;
  StandardOutput out(os);
  out.Write("ng. OrgLink not Found.\r\n");
  EXPECT_EQ(ShutDown(os, out, {not_found, true}), not_found);
  EXPECT_EQ(os.stdout_bytes, "ng. OrgLink not Found.\r\n");
  // A failed write-out keeps the status and is told on standard error.
  FakeOs refusing;
  refusing.stdout_writes = {false};
  StandardOutput refused(refusing);
  refused.Write("x");
  EXPECT_EQ(ShutDown(refusing, refused, {exists, true}), exists);
  EXPECT_EQ(refusing.stderr_bytes, "quorvel: the report is incomplete: I/O error 112\r\n");
  // Nothing left to write out, or nothing to be written: no line.
  EXPECT_EQ(ShutDown(refusing, refused, {exists, true}), exists);
  EXPECT_EQ(ShutDown(refusing, refused, {drives, false}), drives);
  // Still the one line from before: the failed write-out left neither bytes nor an error behind
  // for the second shut-down, and the third was told not to write.
  EXPECT_EQ(refusing.stderr_bytes, "quorvel: the report is incomplete: I/O error 112\r\n");
}

}  // namespace
}  // namespace quorvel
