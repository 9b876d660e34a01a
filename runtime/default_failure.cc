#include "runtime/default_failure.h"

#include "platform/os.h"
#include "runtime/error_line.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {

ProcessEnd HandleUnhandledFailure(Os& os, StandardOutput& out, const RunTimeFailure& failure,
                                  std::string_view addendum) {
  // A report that cannot be written is no crash: a JIT debugger or an error
  // dialog would hold an unattended script for it.
  if (failure.kind() == RunTimeFailure::Kind::kOsException && !os.FilterLetsReportRun()) {
    return {static_cast<ExitStatus>(failure.code()), false};
  }
  ErrorLine line;
  out.Flush();
  if (const uint32_t flush_error = out.TakeError()) {
    EInOutError(flush_error).Describe(line);
  } else {
    failure.Describe(line);
  }
  line.Append(addendum);
  line.WriteTo(os, out);
  return {StatusOf(Outcome::kFailure), true};
}

ExitStatus ShutDown(Os& os, StandardOutput& out, ProcessEnd end) {
  if (end.write_out) {
    if (const uint32_t error = out.WriteOutAtShutdown()) {
      ErrorLine line;
      line.Append("the report is incomplete: ");
      EInOutError(error).Describe(line);
      line.WriteTo(os, out);
    }
  }
  return end.status;
}

}  // namespace quorvel
