#include "app/link_command.h"

#include <string>
#include <vector>

#include "names/file_name_rules.h"
#include "names/link_names.h"
#include "runtime/console_text_file.h"
#include "runtime/default_failure.h"
#include "platform/os.h"
#include "runtime/run_time_failure.h"

namespace quorvel {
namespace {

// Where an operating-system exception goes: the creation stage catches it,
// everywhere else it reaches the default handler.
struct FailureRoute {
  Os* os = nullptr;
  ConsoleTextFile* out = nullptr;
  bool in_creation_stage = false;
};
FailureRoute g_route;

void WriteUsage(ConsoleTextFile& out) {
  WriteReportLine(out, "");
  WriteReportLine(out, "Create HardLink File.");
  WriteReportLine(out, " ex.>quorvel OrgLink [CreateLink]");
  WriteReportLine(out, "");
  WriteReportLine(out, "by mirelane");
}

// The "ng." that ends a creation stage cut short by a failure; a failure of
// this write goes to the default handler.
[[noreturn]] void EndFailedCreation(Os& os, ConsoleTextFile& out) {
  g_route.in_creation_stage = false;
  WriteReportLine(out, "ng.");
  ShutDown(os, out, kCreationFailed);
}

[[noreturn]] void RunCreationStage(Os& os, ConsoleTextFile& out, const std::string& org_link,
                                   const std::string& new_link) {
  uint32_t status = kLinkRefused;
  try {
    g_route.in_creation_stage = true;
    out.Write("create... ");
    out.Flush();
    out.OutputTest();
    if (os.CreateLink(new_link, org_link)) {
      status = kLinked;
      WriteReportLine(out, "ok.");
    } else {
      WriteReportLine(out, "ng.");
      status = kLinkRefused;
    }
    g_route.in_creation_stage = false;
  } catch (const RunTimeFailure&) {
    EndFailedCreation(os, out);
  }
  ShutDown(os, out, status);
}

// An operating-system exception: it ends the run where it is raised.
void OnOsException(const OsException& exception, void*) {
  Os& os = *g_route.os;
  ConsoleTextFile& out = *g_route.out;
  try {
    if (g_route.in_creation_stage) EndFailedCreation(os, out);
  } catch (const RunTimeFailure& failure) {
    HandleUnhandledFailure(os, out, failure);
  }
  HandleUnhandledFailure(os, out, exception);
}

}  // namespace

void RunLinkCommand(Os& os, ConsoleTextFile& out) {
  const std::vector<std::string> arguments = os.CommandLineArguments();
  if (arguments.empty()) {
    WriteUsage(out);
    ShutDown(os, out, kUsageOrFailure);
  }

  const std::string org_link = ResolveArgument(os, arguments[0]);
  const std::string new_link = arguments.size() >= 2 ? ResolveArgument(os, arguments[1])
                                                     : MakeDefaultLinkName(os, org_link);
  WriteReportLine(out, "org: " + org_link);
  WriteReportLine(out, "new: " + new_link);
  WriteReportLine(out, "");

  const std::string org_drive = DrivePart(org_link);
  const std::string new_drive = DrivePart(new_link);
  if (!EqualsIgnoreCase(org_drive, new_drive)) {
    WriteReportLine(out, "\"" + org_drive + "\" != \"" + new_drive + "\"");
    ShutDown(os, out, kDriveMismatch);
  }
  if (!IsExistingFile(os, org_link)) {
    WriteReportLine(out, "ng. OrgLink not Found.");
    ShutDown(os, out, kOrgLinkNotFound);
  }
  if (IsExistingFile(os, new_link)) {
    WriteReportLine(out, "ng. NewLink Exists.");
    ShutDown(os, out, kNewLinkExists);
  }
  RunCreationStage(os, out, org_link, new_link);
}

void RunProcess(Os& os) {
  LoadLeadByteSet(os);
  ConsoleTextFile out(os);
  g_route = FailureRoute{&os, &out, false};
  os.SetOsExceptionHandler(OnOsException, nullptr);
  try {
    RunLinkCommand(os, out);
  } catch (const RunTimeFailure& failure) {
    HandleUnhandledFailure(os, out, failure);
  }
}

}  // namespace quorvel
