#include "app/link_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/link_names.h"
#include "names/file_name_rules.h"
#include "names/messages.h"
#include "names/outcome.h"
#include "platform/os.h"
#include "runtime/error_line.h"
#include "runtime/process.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {
namespace {

// The one ending of the creation stage after a failure, caught or an
// operating-system exception alike: "ng." and, for people, what cut the
// stage short and whether the link is there all the same. A failure of that
// "ng." goes to the default failure handler, which tells a link that was
// made too. Allocates nothing: a fault's handler runs it.
ProcessEnd EndCreationStage(Process& process, const RunTimeFailure& failure, bool linked) {
  StandardOutput& out = process.out();
  out.Write(ReportOf(Outcome::kCreationFailed));
  out.WriteLineEnd();
  if (const uint32_t error = out.TakeError()) {
    return HandleUnhandledFailure(process.os(), out, EInOutError(error),
                                  linked ? Message::kFailureLinkMade : Message::kFailure);
  }
  ErrorLine(linked ? Message::kFailureLinkMade : Message::kFailureNoLinkMade,
            {failure.Description()})
      .WriteTo(process.os(), out);
  return StatusOf(Outcome::kCreationFailed);
}

// The protected part of the creation stage: while it lives, an
// operating-system exception ends the stage as a caught failure does.
class CreationStage final : public Process::Stage {
 public:
  using Stage::Stage;
  ProcessEnd End(const RunTimeFailure& failure) override {
    return EndCreationStage(process(), failure, linked);
  }
  bool linked = false;  // the system made the link
};

// For people, when a limit kept the Os from a name (an empty name, or one
// not found): `which` name, its length and the limit; nothing for no limit.
void TellNameLimit(Os& os, StandardOutput& out, Message which, const NameLimit& limit) {
  Message told = Message::kLookupTooLong;
  switch (limit.kind) {
    case NameLimit::kNone: return;
    case NameLimit::kCurrentDirectory: told = Message::kNoCurrentDirectory; break;
    case NameLimit::kFullName: told = Message::kFullNameTooLong; break;
    case NameLimit::kCharacters: told = Message::kTooManyCharacters; break;
    case NameLimit::kLookup: told = Message::kLookupTooLong; break;
  }
  ErrorLine(told, {which, limit.length, limit.limit}).WriteTo(os, out);
}

// For people, once for each text the system handed over with a character
// the code page cannot hold: the name then holds "?" for it, which no file
// name can hold, so the run ends as for a name that is not there.
void TellUnheldTexts(Os& os, StandardOutput& out, const CodePage& page) {
  const SystemTexts unheld = os.TakeUnheldTexts();
  const struct {
    SystemText text;
    Message name;
  } kTexts[] = {
      {SystemText::kCommandLine, Message::kCommandLine},
      {SystemText::kCurrentDirectory, Message::kCurrentDirectory},
      {SystemText::kFullName, Message::kFullName},
  };
  const Message told = page.utf8() ? Message::kUnheldInUtf8 : Message::kUnheldInCodePage;
  for (const auto& text : kTexts) {
    if (unheld.Has(text.text)) ErrorLine(told, {text.name}).WriteTo(os, out);
  }
}

// Each line of `report` as a report line.
void WriteReportLines(StandardOutput& out, std::string_view report) {
  for (std::size_t end; (end = report.find("\r\n")) != std::string_view::npos;) {
    WriteReportLine(out, report.substr(0, end));
    report.remove_prefix(end + 2);
  }
  WriteReportLine(out, report);
}

// The outcome's report line (or banner), and its status.
ExitStatus Report(StandardOutput& out, Outcome outcome) {
  WriteReportLines(out, ReportOf(outcome));
  return StatusOf(outcome);
}

ProcessEnd RunCreationStage(Process& process, const std::string& org_link,
                            const std::string& new_link) {
  Os& os = process.os();
  StandardOutput& out = process.out();
  std::optional<RunTimeFailure> failure;
  bool linked = false;
  OsStatus link;
  {
    CreationStage stage(process);
    try {
      out.Write(kCreating);
      out.Flush();
      out.OutputTest();
      link = os.CreateLink(new_link, org_link);
      stage.linked = link.ok();
      const Outcome outcome = link.ok() ? Outcome::kLinked : Outcome::kLinkRefused;
      WriteReportLine(out, ReportOf(outcome).substr(kCreating.size()));
    } catch (const RunTimeFailure& caught) {
      failure = caught;
      linked = stage.linked;
    }
  }
  // Outside the protection: a fault while it ends goes to the default
  // failure handler.
  if (failure) return EndCreationStage(process, *failure, linked);
  if (link.ok()) return StatusOf(Outcome::kLinked);
  constexpr std::size_t kLongestCode = 10;  // 4294967295
  static_assert(
      LengthWithoutSlots(TextOf(Message::kLinkRefused)) + Os::kErrorTextLimit + kLongestCode <=
          ErrorLine::kRoom,
      "the system's whole reason must fit its line");
  const std::string reason = os.ErrorText(link.error);
  if (reason.empty()) {
    ErrorLine(Message::kLinkRefusedWithoutReason, {link.error}).WriteTo(os, out);
  } else {
    ErrorLine(Message::kLinkRefused, {std::string_view(reason), link.error}).WriteTo(os, out);
  }
  return StatusOf(Outcome::kLinkRefused);
}

}  // namespace

CodePage LoadCodePage(Os& os) { return CodePageOf(os.ReportCodePage()); }

ProcessEnd RunLinkCommand(Process& process, const CodePage& page) {
  Os& os = process.os();
  StandardOutput& out = process.out();
  const std::vector<std::string> arguments = os.CommandLineArguments();
  // "/?" asks every Windows console tool for its usage, and no Windows name
  // can hold a "?"; only exactly that, as the first argument.
  if (arguments.empty() || arguments[0] == "/?") {
    TellUnheldTexts(os, out, page);
    return Report(out, Outcome::kUsage);
  }

  const NameAnswer org = ResolveArgument(os, arguments[0], page);
  const std::string org_link = org.name.value_or(std::string());
  const NameAnswer given_new =
      arguments.size() >= 2 ? ResolveArgument(os, arguments[1], page) : NameAnswer();
  const std::string new_link = arguments.size() >= 2 ? given_new.name.value_or(std::string())
                                                     : MakeDefaultLinkName(os, org_link, page);
  TellUnheldTexts(os, out, page);
  TellNameLimit(os, out, Message::kOrgLink, org.limit);
  TellNameLimit(os, out, Message::kNewLink, given_new.limit);
  WriteReportLine(out, "org: " + org_link);
  WriteReportLine(out, "new: " + new_link);
  WriteReportLine(out, "");

  const std::string org_drive = DrivePart(org_link);
  const std::string new_drive = DrivePart(new_link);
  if (!EqualsIgnoreCase(org_drive, new_drive)) {
    WriteReportLine(out, FillIn(ReportOf(Outcome::kDriveMismatch), org_drive, new_drive));
    return StatusOf(Outcome::kDriveMismatch);
  }
  const LookupAnswer org_found = os.Lookup(org_link);
  if (org_found.kind != NameKind::kFile) {
    // After the outcome line, which it explains.
    const ExitStatus status = Report(out, Outcome::kOrgLinkNotFound);
    TellNameLimit(os, out, Message::kOrgLink, org_found.limit);
    return status;
  }
  if (IsExistingFile(os, new_link)) return Report(out, Outcome::kNewLinkExists);
  return RunCreationStage(process, org_link, new_link);
}

ExitStatus RunProcess(Os& os) {
  const CodePage page = LoadCodePage(os);
  Process process(os);
  return process.Run([&] { return RunLinkCommand(process, page); });
}

}  // namespace quorvel
