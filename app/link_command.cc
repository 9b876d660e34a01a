#include "app/link_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/link_names.h"
#include "names/file_name_rules.h"
#include "names/outcome.h"
#include "platform/os.h"
#include "runtime/error_line.h"
#include "runtime/process.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {
namespace {

constexpr char kLinkWasMade[] = "; the link was made";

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
                                  linked ? kLinkWasMade : "");
  }
  ErrorLine line;
  failure.Describe(line);
  line.Append(linked ? kLinkWasMade : "; no link was made");
  line.WriteTo(process.os(), out);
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

// For people, when a limit keeps the run from a name (an empty name, or
// one not found): which name, its length and the limit.
void TellNameLimit(Os& os, StandardOutput& out, const char* which, const NameLimit& limit) {
  const auto decimal = [](std::size_t value) { return static_cast<uint32_t>(value); };
  ErrorLine line;
  line.Append(which);
  switch (limit.kind) {
    case NameLimit::kCurrentDirectory:
      line.Append(" has no full name: the current directory is longer than ")
          .AppendDecimal(decimal(limit.limit))
          .Append(" bytes, or cannot be read");
      break;
    case NameLimit::kFullName:
      line.Append(" has no full name: it would be ")
          .AppendDecimal(decimal(limit.length))
          .Append(" bytes long, and a full name has at most ")
          .AppendDecimal(decimal(limit.limit))
          .Append(" bytes");
      break;
    case NameLimit::kCharacters:
      line.Append(" has no full name: joined to the current directory it is ")
          .AppendDecimal(decimal(limit.length))
          .Append(" characters long, and at most ")
          .AppendDecimal(decimal(limit.limit))
          .Append(" are made full");
      break;
    case NameLimit::kLookup:
      line.Append(" is ")
          .AppendDecimal(decimal(limit.length))
          .Append(" bytes long, and the existence test takes names of at most ")
          .AppendDecimal(decimal(limit.limit))
          .Append(" bytes");
      break;
  }
  line.WriteTo(os, out);
}

// For people, once for each text the system handed over with a character
// the code page cannot hold: the name then holds "?" for it, which no file
// name can hold, so the run ends as for a name that is not there.
void TellUnheldTexts(Os& os, StandardOutput& out, const CodePage& page) {
  const SystemTexts unheld = os.TakeUnheldTexts();
  const struct {
    SystemText text;
    const char* name;
  } kTexts[] = {
      {SystemText::kCommandLine, "the command line"},
      {SystemText::kCurrentDirectory, "the current directory"},
      {SystemText::kFullName, "a full name"},
  };
  for (const auto& text : kTexts) {
    if (!unheld.Has(text.text)) continue;
    ErrorLine line;
    line.Append(text.name);
    if (page.utf8()) {
      line.Append(" holds a lone surrogate, which UTF-8 cannot hold; it reads as \"?\"");
    } else {
      line.Append(
          " holds a character that the ANSI code page cannot hold; it reads as \"?\" (the "
          "UTF-8 edition takes every name)");
    }
    line.WriteTo(os, out);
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
  constexpr std::string_view kCannotCreate = "cannot create the link: ";
  constexpr std::string_view kLongestCode = " (error 4294967295)";
  static_assert(
      kCannotCreate.size() + Os::kErrorTextLimit + kLongestCode.size() <= ErrorLine::kRoom,
      "the system's whole reason must fit its line");
  ErrorLine line;
  line.Append(kCannotCreate);
  const std::string reason = os.ErrorText(link.error);
  if (!reason.empty()) line.Append(reason).Append(" ");
  line.Append("(error ").AppendDecimal(link.error).Append(")");
  line.WriteTo(os, out);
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

  const std::string org_link = ResolveArgument(os, arguments[0], page);
  const std::string new_link = arguments.size() >= 2 ? ResolveArgument(os, arguments[1], page)
                                                     : MakeDefaultLinkName(os, org_link, page);
  TellUnheldTexts(os, out, page);
  if (org_link.empty()) {
    if (const auto limit = FullNameLimit(os, arguments[0], page)) {
      TellNameLimit(os, out, "OrgLink", *limit);
    }
  }
  if (new_link.empty() && arguments.size() >= 2) {
    if (const auto limit = FullNameLimit(os, arguments[1], page)) {
      TellNameLimit(os, out, "NewLink", *limit);
    }
  }
  WriteReportLine(out, "org: " + org_link);
  WriteReportLine(out, "new: " + new_link);
  WriteReportLine(out, "");

  const std::string org_drive = DrivePart(org_link);
  const std::string new_drive = DrivePart(new_link);
  if (!EqualsIgnoreCase(org_drive, new_drive)) {
    WriteReportLine(out, FillIn(ReportOf(Outcome::kDriveMismatch), org_drive, new_drive));
    return StatusOf(Outcome::kDriveMismatch);
  }
  if (!IsExistingFile(os, org_link)) {
    // After the outcome line, which it explains.
    const ExitStatus status = Report(out, Outcome::kOrgLinkNotFound);
    if (const auto limit = LookupLimit(org_link, page)) TellNameLimit(os, out, "OrgLink", *limit);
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
