#include "runtime/run_time_failure.h"

#include <cstdio>

namespace quorvel {

std::string EInOutError::Describe() const { return "I/O error " + std::to_string(code_); }

std::string OsException::Describe() const {
  const char* what = nullptr;
  switch (code_) {
    case kAccessViolation: what = "access violation"; break;
    case kIllegalInstruction: what = "illegal instruction"; break;
    case kIntegerDivideByZero: what = "division by zero"; break;
    case kInPageError: what = "in-page error"; break;
  }
  char text[64];
  if (what == nullptr) {
    std::snprintf(text, sizeof text, "exception %08X", static_cast<unsigned>(code_));
  } else {
    std::snprintf(text, sizeof text, "%s (exception %08X)", what, static_cast<unsigned>(code_));
  }
  return text;
}

}  // namespace quorvel
