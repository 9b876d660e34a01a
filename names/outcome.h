// The outcomes of a run, each once: the status it exits with, its name, how
// its report ends, and whether the link is there afterwards. The driver
// writes its lines and answers its statuses from this table; the tests
// expect theirs from it, and README's Outcomes and the man page's EXIT
// STATUS are checked against it (tests/outcome_docs_test.cc).
//
//   StatusOf(Outcome::kOrgLinkNotFound)                 => 2
//   ReportOf(Outcome::kOrgLinkNotFound)                 => "ng. OrgLink not Found."
//   FillIn(ReportOf(Outcome::kDriveMismatch), "C:", "D:") => "\"C:\" != \"D:\""
//   OutcomeEntry(Outcome::kLinked).link                 => LinkAfter::kMade
#ifndef QUORVEL_NAMES_OUTCOME_H_
#define QUORVEL_NAMES_OUTCOME_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "names/exit_status.h"

namespace quorvel {

enum class Outcome : uint8_t {
  kUsage,
  kDriveMismatch,
  kOrgLinkNotFound,
  kNewLinkExists,
  kLinked,
  kLinkRefused,
  kCreationFailed,  // a run-time failure inside the creation stage
  kFailure,         // a run-time failure anywhere else
};

// Where `report` goes. Every line of it ends in CR LF when written.
enum class ReportEnd : uint8_t {
  kBanner,    // its lines are the whole report: no name block
  kLine,      // its one line follows the name block
  kAppended,  // it ends the line the creation stage had begun
  kNothing,   // no more is written; standard error tells the failure
};

enum class LinkAfter : uint8_t {
  kNone,
  kMade,
  kTold,  // either; standard error says which
};

struct OutcomeRow {
  Outcome outcome;
  ExitStatus status;
  std::string_view name;
  ReportEnd end;
  // Its lines apart by CR LF, the last without one. "{1}" and "{2}" stand
  // for what the run fills in (FillIn).
  std::string_view report;
  LinkAfter link;
};

// What the creation stage writes before it asks for the link; both of its
// own outcome lines begin with it.
inline constexpr std::string_view kCreating = "create... ";

inline constexpr OutcomeRow kOutcomes[] = {
    {Outcome::kUsage, ExitStatus{1}, "usage", ReportEnd::kBanner,
     "\r\nCreate HardLink File.\r\n ex.>quorvel OrgLink [CreateLink]\r\n\r\nby mirelane",
     LinkAfter::kNone},
    // The drive parts of OrgLink and NewLink, as typed.
    {Outcome::kDriveMismatch, ExitStatus{4}, "drive_mismatch", ReportEnd::kLine,
     "\"{1}\" != \"{2}\"", LinkAfter::kNone},
    {Outcome::kOrgLinkNotFound, ExitStatus{2}, "org_link_not_found", ReportEnd::kLine,
     "ng. OrgLink not Found.", LinkAfter::kNone},
    {Outcome::kNewLinkExists, ExitStatus{3}, "new_link_exists", ReportEnd::kLine,
     "ng. NewLink Exists.", LinkAfter::kNone},
    {Outcome::kLinked, ExitStatus{0}, "linked", ReportEnd::kLine, "create... ok.",
     LinkAfter::kMade},
    {Outcome::kLinkRefused, ExitStatus{99}, "link_refused", ReportEnd::kLine, "create... ng.",
     LinkAfter::kNone},
    {Outcome::kCreationFailed, ExitStatus{95}, "creation_failed", ReportEnd::kAppended, "ng.",
     LinkAfter::kTold},
    {Outcome::kFailure, ExitStatus{1}, "failure", ReportEnd::kNothing, "", LinkAfter::kTold},
};

constexpr const OutcomeRow& OutcomeEntry(Outcome outcome) {
  return kOutcomes[static_cast<std::size_t>(outcome)];
}
constexpr ExitStatus StatusOf(Outcome outcome) { return OutcomeEntry(outcome).status; }
constexpr std::string_view ReportOf(Outcome outcome) { return OutcomeEntry(outcome).report; }

// `report` with "{1}" and "{2}" replaced by `first` and `second`, by the
// slot rule of the messages (names/messages.h, SplitAtSlots), into a string
// of its own: for the outcome lines, which may be longer than a ReportText.
//   FillIn("\"{1}\" != \"{2}\"", "C:", "\\\\srv\\s") => "\"C:\" != \"\\\\srv\\s\""
std::string FillIn(std::string_view report, std::string_view first, std::string_view second);

namespace outcome_table {

constexpr bool InOrder() {
  for (std::size_t i = 0; i < sizeof kOutcomes / sizeof kOutcomes[0]; ++i) {
    if (static_cast<std::size_t>(kOutcomes[i].outcome) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "OutcomeEntry finds a row at its outcome's place");
static_assert(ReportOf(Outcome::kLinked).substr(0, kCreating.size()) == kCreating &&
                  ReportOf(Outcome::kLinkRefused).substr(0, kCreating.size()) == kCreating,
              "the creation stage writes its lines in two parts");

}  // namespace outcome_table
}  // namespace quorvel

#endif  // QUORVEL_NAMES_OUTCOME_H_
