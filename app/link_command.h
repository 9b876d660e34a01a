// The run of the tool: `quorvel OrgLink [CreateLink]`. The top floor: entry,
// the driver, the two names of a run (link_names) and the start-up wiring.
//
// Prints "org: " OrgLink, "new: " NewLink and an empty line; checks, in this
// order, the drive, OrgLink and NewLink; creates the link; ends the report
// as its outcome does and answers that outcome's status (names/outcome.h
// holds them all). In C:\w holding a.txt and b.txt, after the name block:
//
//   (no argument) or "/?" first    => the usage banner alone   Outcome::kUsage
//   a.txt D:\x.txt                 => "C:" != "D:"             Outcome::kDriveMismatch
//   missing.txt                    => ng. OrgLink not Found.   Outcome::kOrgLinkNotFound
//   a.txt b.txt                    => ng. NewLink Exists.      Outcome::kNewLinkExists
//   a.txt                          => create... ok.            Outcome::kLinked (a_HardLink1.txt)
//   a.txt, the system refusing     => create... ng.            Outcome::kLinkRefused
//   a.txt, a failure creating it   => create... ng.            Outcome::kCreationFailed
//   a.txt, a failure before that   => (on standard error)      Outcome::kFailure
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
