// How a run ends: the default handler for a run-time failure that nobody
// caught, and the normal shut-down. Nothing here allocates or raises: an
// operating-system exception ends the run through the same functions, where
// its handler runs. What they tell people goes to standard error as an
// ErrorLine (runtime/error_line.h).
#ifndef QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
#define QUORVEL_RUNTIME_DEFAULT_FAILURE_H_

#include "names/exit_status.h"
#include "names/messages.h"
#include "names/outcome.h"

namespace quorvel {

class StandardOutput;
class Os;
class RunTimeFailure;

// The status to exit with, and whether what standard output still holds is
// written out first.
struct ProcessEnd {
  ProcessEnd() = default;
  // An outcome of the command, written out.
  ProcessEnd(ExitStatus end_status) : status(end_status) {}  // NOLINT: implicit on purpose
  ProcessEnd(ExitStatus end_status, bool end_write_out)
      : status(end_status), write_out(end_write_out) {}

  ExitStatus status = StatusOf(Outcome::kFailure);
  bool write_out = true;
};

// 1. For an operating-system exception, asks the system's filter; when it
//    declines, answers the failure's exception code with nothing to write
//    out. An I/O failure (EInOutError) is no crash: the filter is not asked.
// 2. Flushes standard output and takes its error; a failure of that flush,
//    or one recorded before, is reported instead.
// 3. Writes the report as an ErrorLine: the message `told_as`, its {1} the
//    failure (RunTimeFailure::Description):
//    EInOutError(112)                            => "quorvel: I/O error 112"
//    EInOutError(112), Message::kFailureLinkMade => "quorvel: I/O error 112; the link was made"
// 4. Answers Outcome::kFailure's status, written out.
ProcessEnd HandleUnhandledFailure(Os& os, StandardOutput& out, const RunTimeFailure& failure,
                                  Message told_as = Message::kFailure);

// The normal shut-down short of the exit: writes out what standard output
// still holds when `end` asks for it and answers the status. A failure of
// that write keeps the status; it is told on standard error only:
//   "quorvel: the report is incomplete: I/O error 28"
ExitStatus ShutDown(Os& os, StandardOutput& out, ProcessEnd end);

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
