// The run of the tool: `quorvel OrgLink [CreateLink]`.
//
// Prints "org: " OrgLink, "new: " NewLink and an empty line; checks, in this
// order, the drive, OrgLink and NewLink; creates the link; prints the outcome
// and answers its status:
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

class CodePage;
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

// The whole command over `out`, with names read in `page`; answers the
// outcome's status. The creation stage catches every run-time failure raised
// in it (95); one raised anywhere else propagates to the caller as a
// RunTimeFailure, or, for an operating-system exception, takes the route the
// caller set.
ExitStatus RunLinkCommand(Os& os, const CodePage& page, ConsoleTextFile& out);

// The process up to its exit: start-up (the code page, operating-system
// exceptions routed to the default failure handler), RunLinkCommand, the
// default failure handler for whatever it lets through, and the shut-down's
// write-out. Answers the status to exit with.
uint32_t RunProcess(Os& os);

}  // namespace quorvel

#endif  // QUORVEL_APP_LINK_COMMAND_H_
