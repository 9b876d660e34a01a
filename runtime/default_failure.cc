#include "runtime/default_failure.h"

#include "platform/os.h"
#include "runtime/error_line.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {

ProcessEnd HandleUnhandledFailure(Os& os, StandardOutput& out, const RunTimeFailure& failure,
                                  Message told_as) {
  // A report that cannot be written is no crash: a JIT debugger or an error
  // dialog would hold an unattended script for it.
  if (failure.kind() == RunTimeFailure::Kind::kOsException && !os.FilterLetsReportRun()) {
    return {static_cast<ExitStatus>(failure.code()), false};
  }
  out.Flush();
  const uint32_t flush_error = out.TakeError();
  ErrorLine(told_as,
            {flush_error != 0 ? EInOutError(flush_error).Description() : failure.Description()})
      .WriteTo(os, out);
  return {StatusOf(Outcome::kFailure), true};
}

ExitStatus ShutDown(Os& os, StandardOutput& out, ProcessEnd end) {
  if (end.write_out) {
    if (const uint32_t error = out.WriteOutAtShutdown()) {
      ErrorLine(Message::kReportIncomplete, {EInOutError(error).Description()}).WriteTo(os, out);
    }
  }
  return end.status;
}

}  // namespace quorvel
