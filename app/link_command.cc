#include "app/link_command.h"

#include <memory>
#include <string>
#include <vector>

#include "names/code_page.h"
#include "names/file_name_rules.h"
#include "names/link_names.h"
#include "platform/os.h"
#include "runtime/console_text_file.h"
#include "runtime/default_failure.h"
#include "runtime/run_time_failure.h"

namespace quorvel {
namespace {

// What an operating-system exception needs to end the run where it is
// raised: it never returns to the code it interrupted.
struct RunOutput {
  Os& os;
  ConsoleTextFile& out;
  bool linked = false;  // in the creation stage: the system made the link
};

// For people, after the "ng." of status 95: what cut the creation stage
// short, and whether the link is there all the same.
void WriteCreationFailure(Os& os, const RunTimeFailure& failure, bool linked) {
  WriteErrorLine(os, failure.Describe() + (linked ? "; the link was made" : "; no link was made"));
}

// Anywhere but the creation stage: the default failure handler.
void EndOnOsException(const OsException& exception, void* context) {
  RunOutput& run = *static_cast<RunOutput*>(context);
  ShutDownAndExit(run.os, run.out, HandleUnhandledFailure(run.os, run.out, exception));
}

// Inside the creation stage: "ng." and 95, as for a caught failure; a
// failure of that write goes to the default failure handler.
void EndCreationStageOnOsException(const OsException& exception, void* context) {
  RunOutput& run = *static_cast<RunOutput*>(context);
  ProcessEnd end{kCreationFailed, true};
  try {
    WriteReportLine(run.out, "ng.");
    WriteCreationFailure(run.os, exception, run.linked);
  } catch (const RunTimeFailure& failure) {
    end = HandleUnhandledFailure(run.os, run.out, failure);
  }
  ShutDownAndExit(run.os, run.out, end);
}

// Routes operating-system exceptions elsewhere while it lives.
class ScopedOsExceptionRoute {
 public:
  ScopedOsExceptionRoute(Os& os, OsExceptionRoute route)
      : os_(os), previous_(os.RouteOsExceptions(route)) {}
  ~ScopedOsExceptionRoute() { os_.RouteOsExceptions(previous_); }
  ScopedOsExceptionRoute(const ScopedOsExceptionRoute&) = delete;
  ScopedOsExceptionRoute& operator=(const ScopedOsExceptionRoute&) = delete;

 private:
  Os& os_;
  OsExceptionRoute previous_;
};

void WriteUsage(ConsoleTextFile& out) {
  WriteReportLine(out, "");
  WriteReportLine(out, "Create HardLink File.");
  WriteReportLine(out, " ex.>quorvel OrgLink [CreateLink]");
  WriteReportLine(out, "");
  WriteReportLine(out, "by mirelane");
}

// What the protected part of the creation stage ended with.
struct CreationOutcome {
  ExitStatus status = kLinkRefused;
  uint32_t link_error = 0;  // the system's reason when it refused the link
  // A run-time failure that cut the stage short, and whether the link was
  // made before it.
  std::unique_ptr<RunTimeFailure> failure;
  bool linked = false;
};

// The protected part of the creation stage: "create... ", the call and its
// outcome line.
CreationOutcome TryCreateLink(Os& os, const CodePage& page, ConsoleTextFile& out,
                              const std::string& org_link, const std::string& new_link) {
  RunOutput run{os, out};
  const ScopedOsExceptionRoute route(os, {EndCreationStageOnOsException, &run});
  CreationOutcome outcome;
  try {
    out.Write("create... ");
    out.Flush();
    out.OutputTest();
    run.linked = os.CreateLink(new_link, org_link, page);
    if (run.linked) {
      WriteReportLine(out, "ok.");
      outcome.status = kLinked;
    } else {
      outcome.link_error = os.LastError();
      WriteReportLine(out, "ng.");
      outcome.status = kLinkRefused;
    }
  } catch (const RunTimeFailure& failure) {
    outcome.failure = failure.Clone();
    outcome.linked = run.linked;
  }
  return outcome;
}

ExitStatus RunCreationStage(Os& os, const CodePage& page, ConsoleTextFile& out,
                            const std::string& org_link, const std::string& new_link) {
  const CreationOutcome outcome = TryCreateLink(os, page, out, org_link, new_link);
  if (outcome.failure) {
    // Outside the protection: a failure of this write goes to the default
    // failure handler.
    WriteReportLine(out, "ng.");
    WriteCreationFailure(os, *outcome.failure, outcome.linked);
    return kCreationFailed;
  }
  if (outcome.status == kLinkRefused) {
    std::string reason = os.ErrorText(outcome.link_error);
    if (!reason.empty()) reason += " ";
    WriteErrorLine(os, "cannot create the link: " + reason + "(error " +
                           std::to_string(outcome.link_error) + ")");
  }
  return outcome.status;
}

}  // namespace

ExitStatus RunLinkCommand(Os& os, const CodePage& page, ConsoleTextFile& out) {
  const std::vector<std::string> arguments = os.CommandLineArguments(page);
  if (arguments.empty()) {
    WriteUsage(out);
    return kUsageOrFailure;
  }

  const std::string org_link = ResolveArgument(os, arguments[0], page);
  const std::string new_link = arguments.size() >= 2 ? ResolveArgument(os, arguments[1], page)
                                                     : MakeDefaultLinkName(os, org_link, page);
  WriteReportLine(out, "org: " + org_link);
  WriteReportLine(out, "new: " + new_link);
  WriteReportLine(out, "");

  const std::string org_drive = DrivePart(org_link);
  const std::string new_drive = DrivePart(new_link);
  if (!EqualsIgnoreCase(org_drive, new_drive)) {
    WriteReportLine(out, "\"" + org_drive + "\" != \"" + new_drive + "\"");
    return kDriveMismatch;
  }
  if (!IsExistingFile(os, org_link, page)) {
    WriteReportLine(out, "ng. OrgLink not Found.");
    return kOrgLinkNotFound;
  }
  if (IsExistingFile(os, new_link, page)) {
    WriteReportLine(out, "ng. NewLink Exists.");
    return kNewLinkExists;
  }
  return RunCreationStage(os, page, out, org_link, new_link);
}

uint32_t RunProcess(Os& os) {
  const CodePage page = LoadLeadByteSet(os);
  ConsoleTextFile out(os);
  RunOutput run{os, out};
  const ScopedOsExceptionRoute route(os, {EndOnOsException, &run});
  ProcessEnd end;
  try {
    end = {RunLinkCommand(os, page, out), true};
  } catch (const RunTimeFailure& failure) {
    end = HandleUnhandledFailure(os, out, failure);
  }
  return ShutDown(os, out, end);
}

}  // namespace quorvel
