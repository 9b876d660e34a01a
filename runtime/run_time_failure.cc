#include "runtime/run_time_failure.h"

namespace quorvel {

bool RunTimeFailure::is_os_exception() const {
  return exception_.code() != EInOutError::kExceptionCode;
}

void RunTimeFailure::Describe(ReportText& text) const {
  const uint32_t code = exception_.code();
  if (code == EInOutError::kExceptionCode) {
    text.Append("I/O error ").AppendDecimal(exception_.parameter());
    return;
  }
  const char* what = nullptr;
  switch (code) {
    case OsException::kAccessViolation: what = "access violation"; break;
    case OsException::kIllegalInstruction: what = "illegal instruction"; break;
    case OsException::kIntegerDivideByZero: what = "division by zero"; break;
    case OsException::kInPageError: what = "in-page error"; break;
  }
  if (what == nullptr) {
    text.Append("exception ").AppendHex8(code);
  } else {
    text.Append(what).Append(" (exception ").AppendHex8(code).Append(")");
  }
}

}  // namespace quorvel
