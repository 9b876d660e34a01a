// The statuses the process exits with, for every floor: the driver answers
// its outcome with one, the run time ends a failed run with kUsageOrFailure,
// and the platform's exit takes one. Scripts read them; they never change.
//
//   no argument, or a run-time failure outside the creation stage   1
//   a failure the system's filter takes over     its exception code, e.g. 0xC0000005
#ifndef QUORVEL_NAMES_EXIT_STATUS_H_
#define QUORVEL_NAMES_EXIT_STATUS_H_

#include <cstdint>

namespace quorvel {

// An exception code the system ends a process with is an ExitStatus too:
// static_cast<ExitStatus>(0xC0000005).
enum ExitStatus : uint32_t {
  kLinked = 0,
  kUsageOrFailure = 1,
  kOrgLinkNotFound = 2,
  kNewLinkExists = 3,
  kDriveMismatch = 4,
  kCreationFailed = 95,
  kLinkRefused = 99,
};

}  // namespace quorvel

#endif  // QUORVEL_NAMES_EXIT_STATUS_H_
