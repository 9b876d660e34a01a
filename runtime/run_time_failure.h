// The run-time failures: a kind and a code. An I/O failure is a failed
// output test of the report (EInOutError), its code the system's error; an
// operating-system exception (access violation and the like) that the
// platform reported has its exception code. A failure is a value: copied, it
// outlives the catch that took it. The output tests raise EInOutError as a
// C++ exception; an operating-system exception reaches the run through the
// process's route (runtime/process.h), never as a C++ exception.
//
//   EInOutError(112)                        => {kInOut, 112}
//   RunTimeFailure(OsException(0xC0000005)) => {kOsException, 0xC0000005}
#ifndef QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
#define QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_

#include <cstdint>

#include "platform/os_exception.h"
#include "runtime/report_text.h"

namespace quorvel {

class RunTimeFailure {
 public:
  enum class Kind : uint8_t { kInOut, kOsException };

  RunTimeFailure(Kind kind, uint32_t code) : kind_(kind), code_(code) {}
  explicit RunTimeFailure(const OsException& exception)
      : RunTimeFailure(Kind::kOsException, exception.code()) {}

  Kind kind() const { return kind_; }
  // The system's error for an I/O failure; for an operating-system
  // exception its code, which the process ends with when the system's
  // filter takes over.
  uint32_t code() const { return code_; }

  // The failure as a slot of a message (runtime/report_text.h): the
  // sentence that names it, with its code:
  //   EInOutError(112)         => "I/O error 112"
  //   OsException(0xC0000005)  => "access violation (exception C0000005)"
  //   OsException(0xC00000FD)  => "exception C00000FD"
  Slot Description() const;

 private:
  Kind kind_;
  uint32_t code_;
};

// A failed output test, carrying the recorded system error code.
class EInOutError : public RunTimeFailure {
 public:
  explicit EInOutError(uint32_t code) : RunTimeFailure(Kind::kInOut, code) {}
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
