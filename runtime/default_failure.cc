#include "runtime/default_failure.h"

#include <optional>

#include "platform/os.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {

void ErrorLine::WriteTo(Os& os, StandardOutput& out) {
  // Where both streams are one file, the report's lines come first and
  // whole: a line that standard output left open is ended here, on
  // standard error, rather than continued by this one.
  const bool own_line = out.WriteOutBeforeErrorLine();
  const std::optional<Handle> error = os.StdHandle(StdStream::kError);
  // A console shows the ANSI text as typed; anything else gets the OEM
  // bytes, which a console in its OEM code page shows.
  if (error && os.IsConsole(*error)) {
    static_assert(kCapacity <= Os::kConsoleTextLimit,
                  "a whole error line must fit Os::WriteToConsole");
    Append(kLineEnd);
    if (own_line) os.WriteToConsole(*error, kLineEnd);
    os.WriteToConsole(*error, view());
    return;
  }
  os.ToOem(data());
  Resync();
  Append(kLineEnd);
  if (!error) return;
  if (own_line) WriteAll(os, *error, kLineEnd);
  WriteAll(os, *error, view());
}

ProcessEnd HandleUnhandledFailure(Os& os, StandardOutput& out, const RunTimeFailure& failure,
                                  std::string_view addendum) {
  // A report that cannot be written is no crash: a JIT debugger or an error
  // dialog would hold an unattended script for it.
  if (failure.is_os_exception() && !os.FilterLetsReportRun(failure.exception())) {
    return {static_cast<ExitStatus>(failure.exception().code()), false};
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
