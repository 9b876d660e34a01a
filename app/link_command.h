// The run of the tool: `quorvel OrgLink [CreateLink]`.
//
// Prints "org: " OrgLink, "new: " NewLink and an empty line; checks, in this
// order, the drive, OrgLink and NewLink; creates the link; prints the outcome
// and exits with its status:
//
//   no argument                    usage banner                    1
//   drive parts differ             "C:" != "D:"                    4
//   OrgLink is not a file          ng. OrgLink not Found.          2
//   NewLink is a file              ng. NewLink Exists.             3
//   link created                   create... ok.                   0
//   link refused                   create... ng.                   99
//   failure while creating         (what was written)ng.           95
//   failure anywhere else          report on standard error        1
#ifndef QUORVEL_APP_LINK_COMMAND_H_
#define QUORVEL_APP_LINK_COMMAND_H_

#include <cstdint>

namespace quorvel {

class ConsoleTextFile;
class Os;

enum ExitStatus : uint32_t {
  kLinked = 0,
  kUsageOrFailure = 1,
  kOrgLinkNotFound = 2,
  kNewLinkExists = 3,
  kDriveMismatch = 4,
  kCreationFailed = 95,
  kLinkRefused = 99,
};

// The whole command over `out`; never returns. Run-time failures outside the
// creation stage propagate to the caller.
[[noreturn]] void RunLinkCommand(Os& os, ConsoleTextFile& out);

// The process: start-up (the lead-byte set, the operating-system exception
// route), RunLinkCommand, and the default failure handler for whatever it
// lets through. Never returns.
[[noreturn]] void RunProcess(Os& os);

}  // namespace quorvel

#endif  // QUORVEL_APP_LINK_COMMAND_H_
