// The status the process exits with, for every floor: the driver answers an
// outcome's (names/outcome.h holds each, with what it means), the run time
// ends a failed run with its own (runtime/default_failure.h, the same as
// Outcome::kFailure's), and the platform's exit takes one. Scripts read
// them; they never change.
//
//   StatusOf(Outcome::kLinked)        => 0
//   an exception the system's filter took over => its code, e.g. 0xC0000005
#ifndef QUORVEL_NAMES_EXIT_STATUS_H_
#define QUORVEL_NAMES_EXIT_STATUS_H_

#include <cstdint>

namespace quorvel {

// An exception code the system ends a process with is an ExitStatus too:
// static_cast<ExitStatus>(0xC0000005).
enum ExitStatus : uint32_t {};

}  // namespace quorvel

#endif  // QUORVEL_NAMES_EXIT_STATUS_H_
