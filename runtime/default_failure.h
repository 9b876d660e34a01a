// How the process ends: the default handler for a run-time failure that
// nobody caught, the normal shut-down, and the lines they and the driver
// write to standard error for people (standard output is for scripts).
#ifndef QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
#define QUORVEL_RUNTIME_DEFAULT_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

class ConsoleTextFile;
class Os;
class RunTimeFailure;

// The status to exit with, and whether what standard output still holds is
// written out first.
struct ProcessEnd {
  uint32_t status = 1;
  bool write_out = true;
};

// Writes "quorvel: " + text, CharToOem'd and ending in CR LF, to standard
// error; what that write answers changes nothing.
void WriteErrorLine(Os& os, std::string_view text);

// 1. Asks the system's filter; when it declines, answers the failure's
//    exception code with nothing to write out.
// 2. Flushes standard output and makes an output test; a failure of that
//    flush is reported instead.
// 3. Writes the report with WriteErrorLine:
//    EInOutError(112) => "quorvel: I/O error 112"
// 4. Answers status 1, written out.
ProcessEnd HandleUnhandledFailure(Os& os, ConsoleTextFile& out, const RunTimeFailure& failure);

// The normal shut-down short of the exit: writes out what standard output
// still holds when `end` asks for it and answers the status. A failure of
// that write keeps the status; it is told on standard error only:
//   "quorvel: the report is incomplete: I/O error 28"
uint32_t ShutDown(Os& os, ConsoleTextFile& out, ProcessEnd end);

// ShutDown, then ExitProcess: for the operating-system exception route,
// which never returns to the code it interrupted.
void ShutDownAndExit(Os& os, ConsoleTextFile& out, ProcessEnd end);

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
