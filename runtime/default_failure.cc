#include "runtime/default_failure.h"

#include <cstdlib>

#include "runtime/console_text_file.h"
#include "platform/os.h"
#include "runtime/run_time_failure.h"

namespace quorvel {

void ShutDown(Os& os, ConsoleTextFile& out, uint32_t status) {
  out.WriteOutAtShutdown();
  os.Exit(status);
  std::abort();  // Exit does not return; this tells the compiler so.
}

std::string FailureReport(const RunTimeFailure& failure) {
  return "quorvel: " + failure.Describe();
}

void HandleUnhandledFailure(Os& os, ConsoleTextFile& out, const RunTimeFailure& failure) {
  if (os.ExceptionFilter(failure) == kExceptionContinueSearch) {
    os.Exit(failure.ExceptionCode());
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
  ShutDown(os, out, 1);
}

}  // namespace quorvel
