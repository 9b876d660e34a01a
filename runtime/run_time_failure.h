// The run-time failures: a failed output test of the report (EInOutError),
// and an operating-system exception (access violation and the like) that the
// platform reported. A failure is a value: copied, it outlives the catch
// that took it. The output tests raise EInOutError as a C++ exception; an
// operating-system exception reaches the run through the process's route
// (runtime/process.h), never as a C++ exception.
#ifndef QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
#define QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_

#include <cstdint>

#include "platform/os_exception.h"
#include "runtime/report_text.h"

namespace quorvel {

class RunTimeFailure {
 public:
  explicit RunTimeFailure(const OsException& exception) : exception_(exception) {}

  // The failure as the system knows it; for an operating-system exception,
  // as its filter is shown it, and the code the process ends with when the
  // filter takes over.
  const OsException& exception() const { return exception_; }
  // An operating-system exception (access violation and the like), not an
  // I/O failure: EInOutError(112) => false.
  bool is_os_exception() const;

  // Appends one line that names the failure and its code, without a line
  // end; allocates nothing:
  //   EInOutError(112)         => "I/O error 112"
  //   OsException(0xC0000005)  => "access violation (exception C0000005)"
  //   OsException(0xC00000FD)  => "exception C00000FD"
  void Describe(ReportText& text) const;

 private:
  OsException exception_;
};

// A failed output test, carrying the recorded system error code. The system
// is shown it under a code of its own, with the error as its parameter.
class EInOutError : public RunTimeFailure {
 public:
  static constexpr uint32_t kExceptionCode = 0xE0494F45;  // 'IOE'
  explicit EInOutError(uint32_t code) : RunTimeFailure(OsException(kExceptionCode, code)) {}
  uint32_t code() const { return exception().parameter(); }
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
