/*
 * Picks the message for a failure and pairs it with the code, a plain number for I/O and Hex8 for
 * exceptions.
 */
#include "runtime/run_time_failure.h"

#include "names/messages.h"

namespace quorvel {

Slot RunTimeFailure::Description() const {
  if (kind_ == Kind::kInOut) return Slot(Message::kIoError, code_);
  // Kept for a code with no case below, so an unlisted exception still shows its number.
  Message sentence = Message::kException;
  switch (code_) {
    case OsException::kAccessViolation: sentence = Message::kAccessViolation; break;
    case OsException::kIllegalInstruction: sentence = Message::kIllegalInstruction; break;
    case OsException::kIntegerDivideByZero: sentence = Message::kDivisionByZero; break;
    case OsException::kInPageError: sentence = Message::kInPageError; break;
  }
  return Slot(sentence, Hex8{code_});
}

}  // namespace quorvel
