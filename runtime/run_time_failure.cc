#include "runtime/run_time_failure.h"

namespace quorvel {

void RunTimeFailure::Describe(ReportText& text) const {
  if (kind_ == Kind::kInOut) {
    text.Append("I/O error ").AppendDecimal(code_);
    return;
  }
  const char* what = nullptr;
  switch (code_) {
    case OsException::kAccessViolation: what = "access violation"; break;
    case OsException::kIllegalInstruction: what = "illegal instruction"; break;
    case OsException::kIntegerDivideByZero: what = "division by zero"; break;
    case OsException::kInPageError: what = "in-page error"; break;
  }
  if (what == nullptr) {
    text.Append("exception ").AppendHex8(code_);
  } else {
    text.Append(what).Append(" (exception ").AppendHex8(code_).Append(")");
  }
}

}  // namespace quorvel
