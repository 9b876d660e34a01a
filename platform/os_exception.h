// An operating-system exception as the system knows it: its Windows
// exception code. The platform raises one for a hardware fault (access
// violation and the like) and hands it to the handler the run set; the
// system's filter is shown every such fault nobody caught.
//
//   access violation   OsException(0xC0000005)
//   SIGSEGV on POSIX   OsException(0xC0000005)
#ifndef QUORVEL_PLATFORM_OS_EXCEPTION_H_
#define QUORVEL_PLATFORM_OS_EXCEPTION_H_

#include <cstdint>

namespace quorvel {

class OsException {
 public:
  // The hardware faults the POSIX layer maps its signals to, under the codes
  // Windows gives them: SIGSEGV, SIGILL, SIGFPE, SIGBUS.
  static constexpr uint32_t kAccessViolation = 0xC0000005;
  static constexpr uint32_t kIllegalInstruction = 0xC000001D;
  static constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
  static constexpr uint32_t kInPageError = 0xC0000006;

  explicit OsException(uint32_t code) : code_(code) {}

  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

// Where the platform hands an operating-system exception. The handler ends
// the process itself: the code the exception interrupted is never resumed.
// It runs where the fault left the process (on POSIX inside the signal
// handler), so it may only do what is safe there: no allocation, no lock.
class OsExceptionHandler {
 public:
  [[noreturn]] virtual void OnOsException(const OsException& exception) = 0;

 protected:
  ~OsExceptionHandler() = default;
};

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_OS_EXCEPTION_H_
