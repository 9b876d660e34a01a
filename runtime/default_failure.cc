#include "runtime/default_failure.h"

#include "platform/os.h"
#include "runtime/console_text_file.h"
#include "runtime/run_time_failure.h"

namespace quorvel {

std::string FailureReport(const RunTimeFailure& failure) {
  return "quorvel: " + failure.Describe();
}

ProcessEnd HandleUnhandledFailure(Os& os, ConsoleTextFile& out, const RunTimeFailure& failure) {
  if (os.ExceptionFilter(failure) == kExceptionContinueSearch) {
    return {failure.ExceptionCode(), false};
  }
  std::string report;
  try {
    out.Flush();
    out.OutputTest();
    report = FailureReport(failure);
  } catch (const EInOutError& flush_failure) {
    report = FailureReport(flush_failure);
  }
  report = os.ToOem(report);
  report += "\r\n";
  const Handle error = os.StdHandle(StdStream::kError);
  if (error != kInvalidHandle) os.Write(error, report.data(), report.size());
  return {1, true};
}

uint32_t ShutDown(Os&, ConsoleTextFile& out, ProcessEnd end) {
  if (end.write_out) out.WriteOutAtShutdown();
  return end.status;
}

void ShutDownAndExit(Os& os, ConsoleTextFile& out, ProcessEnd end) {
  os.Exit(ShutDown(os, out, end));
}

}  // namespace quorvel
