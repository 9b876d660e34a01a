// What ends the process: the normal shut-down, and the default handler for a
// run-time failure that nobody caught.
#ifndef QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
#define QUORVEL_RUNTIME_DEFAULT_FAILURE_H_

#include <cstdint>
#include <string>

namespace quorvel {

class ConsoleTextFile;
class Os;
class RunTimeFailure;

// Writes out what standard output still holds (a failure is ignored) and
// exits with `status`.
[[noreturn]] void ShutDown(Os& os, ConsoleTextFile& out, uint32_t status);

// The line written to standard error for `failure`, before the OEM
// conversion and the CR LF:  EInOutError(112) => "quorvel: I/O error 112"
std::string FailureReport(const RunTimeFailure& failure);

// 1. Asks the system's filter; when it declines, ends with the failure's
//    exception code and writes nothing out.
// 2. Flushes standard output and makes an output test; a failure of that
//    flush is reported instead.
// 3. Writes the report, CharToOem'd and ending in CR LF, to standard error,
//    ignoring the answer.
// 4. Shuts down with status 1.
[[noreturn]] void HandleUnhandledFailure(Os& os, ConsoleTextFile& out,
                                         const RunTimeFailure& failure);

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_DEFAULT_FAILURE_H_
