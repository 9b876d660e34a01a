// The run-time failures the tool raises as C++ exceptions: a failed write of
// the report, and an operating-system exception (access violation and the
// like) that the platform turned into one.
#ifndef QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
#define QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel {

class RunTimeFailure {
 public:
  virtual ~RunTimeFailure() = default;
  // One line that names the failure and its code, without a line end.
  virtual std::string Describe() const = 0;
  // The code the process ends with when the system's filter takes over.
  virtual uint32_t ExceptionCode() const = 0;
  // A copy that outlives the catch that took it.
  virtual std::unique_ptr<RunTimeFailure> Clone() const = 0;
};

// A failed output test, carrying the recorded system error code:
//   EInOutError(112).Describe() => "I/O error 112"
class EInOutError : public RunTimeFailure {
 public:
  // What an I/O failure is raised as where the system needs an exception code.
  static constexpr uint32_t kExceptionCode = 0xE0494F45;  // 'IOE'
  explicit EInOutError(uint32_t code) : code_(code) {}
  uint32_t code() const { return code_; }
  std::string Describe() const override;
  uint32_t ExceptionCode() const override { return kExceptionCode; }
  std::unique_ptr<RunTimeFailure> Clone() const override {
    return std::make_unique<EInOutError>(*this);
  }

 private:
  uint32_t code_;
};

// An operating-system exception with its Windows exception code. `context`
// is the platform's own record of it (EXCEPTION_POINTERS on Windows), or null.
//   OsException(0xC0000005).Describe() => "access violation (exception C0000005)"
class OsException : public RunTimeFailure {
 public:
  static constexpr uint32_t kAccessViolation = 0xC0000005;
  static constexpr uint32_t kIllegalInstruction = 0xC000001D;
  static constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
  static constexpr uint32_t kInPageError = 0xC0000006;

  explicit OsException(uint32_t code, const void* context = nullptr)
      : code_(code), context_(context) {}
  uint32_t code() const { return code_; }
  const void* context() const { return context_; }
  std::string Describe() const override;
  uint32_t ExceptionCode() const override { return code_; }
  std::unique_ptr<RunTimeFailure> Clone() const override {
    return std::make_unique<OsException>(*this);
  }

 private:
  uint32_t code_;
  const void* context_;
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_RUN_TIME_FAILURE_H_
