// The run of the tool: `quorvel OrgLink [CreateLink]`. The top floor: entry,
// the driver, the two names of a run (link_names) and the start-up wiring.
//
// Prints "org: " OrgLink, "new: " NewLink and an empty line; checks, in this
// order, the drive, OrgLink and NewLink; creates the link; prints the outcome
// and answers its status (names/exit_status.h):
//
//   no argument, or "/?" first     usage banner                    1
//   drive parts differ             "C:" != "D:"                    4
//   OrgLink is not a file          ng. OrgLink not Found.          2
//   NewLink is a file              ng. NewLink Exists.             3
//   link created                   create... ok.                   0
//   link refused                   create... ng.                   99
//   failure while creating         (what was written)ng.           95
//   failure anywhere else          report on standard error        1
//                                  (and "; the link was made" when
//                                  the system had made it)
#ifndef QUORVEL_APP_LINK_COMMAND_H_
#define QUORVEL_APP_LINK_COMMAND_H_

#include "names/code_page.h"
#include "names/exit_status.h"
#include "runtime/default_failure.h"

namespace quorvel {

class Os;
class Process;

// The run's code page, made from what the Os reports:
//   {double-byte, 81 9F E0 FC 0 0 ...} => lead bytes 81..9F and E0..FC
CodePage LoadCodePage(Os& os);

// The whole command over the process's standard output, with names read in
// `page`; answers the outcome. The creation stage ends every run-time
// failure raised in it, caught or an operating-system exception alike, with
// 95; one raised anywhere else propagates to the caller as a RunTimeFailure,
// or, for an operating-system exception, ends the run through the process.
ProcessEnd RunLinkCommand(Process& process, const CodePage& page);

// The process up to its exit: start-up (the code page; the process, which
// routes operating-system exceptions to the default failure handler),
// RunLinkCommand, the default failure handler for whatever it lets through,
// and the shut-down's write-out. Answers the status to exit with.
ExitStatus RunProcess(Os& os);

}  // namespace quorvel

#endif  // QUORVEL_APP_LINK_COMMAND_H_
