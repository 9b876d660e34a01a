// The end-to-end table: one row a case, each naming its outcome
// (names/outcome.h), which gives its status, its outcome line and whether a
// link is left. This program only writes the table out, its placeholders
// unexpanded, for the one driver that runs it, tests/e2e/rows.py (which
// says what each placeholder stands for, and what each kind of standard
// output is):
//
//   quorvel_e2e_tests --rows=FILE
//
// The layout a row's names are relative to: the tool runs in r/w of a fresh
// directory qe2e-XXXXXX, and every change under r is checked. Placeholders
// a row uses: {W} {p} {R} {P} (the current directory and its parent), {L} (a
// long name stem), {D} {d} {O} {o} (its drive, another drive), and on
// standard error what the system says ({efbig} {enospc} {epipe} {eexist}
// {enoent}).
#include <stdio.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "names/outcome.h"

namespace quorvel::tests {
namespace {

// Where a row's standard output goes (rows.py makes each one).
enum class Out {
  kPipe,
  kNonBlockingPipe,  // full when the tool starts, read only after a pause
  kFile,
  kRefusingFile,  // under a file-size limit of 0: every write fails
  kLimitedFile,   // under a file-size limit of Case::limit bytes
  kDevFull,
  kClosed,               // no descriptor 1 at all
  kSocket,               // a stream socket, a socketpair's end
  kSocketWithoutReader,  // the same, its other end closed
};

// A row that is known to come out differently on one platform.
struct Differs {
  const char* platform;
  const char* reason;
};

struct Case {
  const char* name;
  // Made before the run, relative to the current directory: "x/" is a
  // directory, "x -> y" a symbolic link to y, anything else a file whose
  // content is its own name.
  std::vector<std::string> files;
  std::vector<std::string> args;
  Out out = Out::kPipe;
  std::size_t limit = 0;        // for Out::kLimitedFile, in bytes
  bool signal_default = false;  // SIGXFSZ left at its default for a limited file
  // Exact bytes; unread for /dev/full, a closed descriptor and a socket
  // without a reader. A limited file holds the part of them that fits.
  std::string report;
  Outcome outcome = Outcome::kLinked;
  // Standard error, line by line, each ending in CR LF; nothing when empty.
  std::vector<std::string> error;
  // The one new name expected on disk, and the file it must be a link of.
  const char* link = nullptr;
  const char* link_of = nullptr;
  std::vector<Differs> differs;
};

// Lines joined, each ending in CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The name block, then the outcome line.
std::string Report(const std::string& org, const std::string& new_link,
                   const std::string& outcome) {
  return Lines({"org: " + org, "new: " + new_link, "", outcome});
}

const std::string kUsage = Lines({std::string(ReportOf(Outcome::kUsage))});
const std::string kNotFound(ReportOf(Outcome::kOrgLinkNotFound));
const std::string kExists(ReportOf(Outcome::kNewLinkExists));
const std::string kCreated(ReportOf(Outcome::kLinked));
const std::string kRefused(ReportOf(Outcome::kLinkRefused));
// The creation stage's line, ended by a failure inside it.
const std::string kFailedStage =
    std::string(kCreating) + std::string(ReportOf(Outcome::kCreationFailed));

// The drive-mismatch line of the two drive parts.
std::string Drives(const std::string& org, const std::string& new_link) {
  return FillIn(ReportOf(Outcome::kDriveMismatch), org, new_link);
}

std::vector<std::string> TakenCandidates() {
  std::vector<std::string> files = {"file.txt"};
  for (int n = 1; n <= 9; ++n) files.push_back("file_HardLink" + std::to_string(n) + ".txt");
  return files;
}

// clang-format off
const std::vector<Case> kCases = {
    // --- The outcome table.
    {.name = "usage_without_arguments",
     .files = {"a.txt"},
     .args = {},
     .report = kUsage,
     .outcome = Outcome::kUsage},
    {.name = "usage_with_an_empty_argument_only",
     .files = {"a.txt"},
     .args = {""},
     .report = kUsage,
     .outcome = Outcome::kUsage},
    // "/?" first asks for the usage, as of every Windows console tool;
    // anything else that looks like an option is a name.
    {.name = "usage_for_slash_question_mark",
     .files = {"a.txt"},
     .args = {"/?"},
     .report = kUsage,
     .outcome = Outcome::kUsage},
    {.name = "usage_for_slash_question_mark_before_a_name",
     .files = {"a.txt"},
     .args = {"/?", "a.txt"},
     .report = kUsage,
     .outcome = Outcome::kUsage},
    {.name = "slash_question_mark_with_more_is_a_name",
     .files = {"a.txt"},
     .args = {"/?x"},
     .report = Report(R"({W}\?x)", R"({W}\?x_HardLink1)", kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},
    {.name = "dash_question_mark_is_a_name",
     .files = {"a.txt"},
     .args = {"-?"},
     .report = Report(R"({W}\-?)", R"({W}\-?_HardLink1)", kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},
    {.name = "drive_mismatch",
     .files = {"a.txt"},
     .args = {"a.txt", R"({o}:\b.txt)"},
     .report = Report(R"({W}\a.txt)", R"({o}:\b.txt)", Drives("{D}:", "{o}:")),
     .outcome = Outcome::kDriveMismatch},
    {.name = "drive_mismatch_before_a_missing_org_link",
     .args = {R"({O}:\quorvel-e2e\a.txt)", "b.txt"},
     .report = Report(R"({O}:\quorvel-e2e\a.txt)", R"({W}\b.txt)", Drives("{O}:", "{D}:")),
     .outcome = Outcome::kDriveMismatch},
    {.name = "org_link_missing",
     .files = {"a.txt"},
     .args = {"missing.txt"},
     .report = Report(R"({W}\missing.txt)", R"({W}\missing_HardLink1.txt)", kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},
    {.name = "org_link_is_a_directory",
     .files = {"d/"},
     .args = {"d", "e"},
     .report = Report(R"({W}\d)", R"({W}\e)", kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},
    {.name = "new_link_exists_as_a_file",
     .files = {"a.txt", "b.txt"},
     .args = {"a.txt", "b.txt"},
     .report = Report(R"({W}\a.txt)", R"({W}\b.txt)", kExists),
     .outcome = Outcome::kNewLinkExists},
    {.name = "new_link_exists_as_a_directory",
     .files = {"a.txt", "b/"},
     .args = {"a.txt", "b"},
     .report = Report(R"({W}\a.txt)", R"({W}\b)", kRefused),
     .outcome = Outcome::kLinkRefused,
     .error = {"quorvel: cannot create the link: {eexist}"}},
    {.name = "new_link_in_a_missing_directory_is_refused",
     .files = {"a.txt"},
     .args = {"a.txt", R"(nodir\b.txt)"},
     .report = Report(R"({W}\a.txt)", R"({W}\nodir\b.txt)", kRefused),
     .outcome = Outcome::kLinkRefused,
     .error = {"quorvel: cannot create the link: {enoent}"}},
    {.name = "created",
     .files = {"a.txt"},
     .args = {"a.txt", "b.txt"},
     .report = Report(R"({W}\a.txt)", R"({W}\b.txt)", kCreated),
     .link = "b.txt",
     .link_of = "a.txt"},

    // --- Default names.
    {.name = "default_name_of_a_plain_file",
     .files = {"file.txt"},
     .args = {"file.txt"},
     .report = Report(R"({W}\file.txt)", R"({W}\file_HardLink1.txt)", kCreated),
     .link = "file_HardLink1.txt",
     .link_of = "file.txt"},
    {.name = "default_name_keeps_only_the_last_extension",
     .files = {"archive.tar.gz"},
     .args = {"archive.tar.gz"},
     .report = Report(R"({W}\archive.tar.gz)", R"({W}\archive.tar_HardLink1.gz)", kCreated),
     .link = "archive.tar_HardLink1.gz",
     .link_of = "archive.tar.gz"},
    {.name = "default_name_without_extension",
     .files = {"README"},
     .args = {"README"},
     .report = Report(R"({W}\README)", R"({W}\README_HardLink1)", kCreated),
     .link = "README_HardLink1",
     .link_of = "README"},
    {.name = "default_name_of_a_dot_file_is_all_extension",
     .files = {".cfg"},
     .args = {".cfg"},
     .report = Report(R"({W}\.cfg)", R"({W}\_HardLink1.cfg)", kCreated),
     .link = "_HardLink1.cfg",
     .link_of = ".cfg"},
    {.name = "default_name_ignores_a_dot_in_the_directory",
     .files = {"dir.old/file"},
     .args = {R"(dir.old\file)"},
     .report = Report(R"({W}\dir.old\file)", R"({W}\dir.old\file_HardLink1)", kCreated),
     .link = "dir.old/file_HardLink1",
     .link_of = "dir.old/file"},
    {.name = "default_name_counts_past_taken_candidates_to_10",
     .files = TakenCandidates(),
     .args = {"file.txt"},
     .report = Report(R"({W}\file.txt)", R"({W}\file_HardLink10.txt)", kCreated),
     .link = "file_HardLink10.txt",
     .link_of = "file.txt"},
    {.name = "default_name_taken_by_a_directory_is_chosen_then_refused",
     .files = {"file.txt", "file_HardLink1.txt/"},
     .args = {"file.txt"},
     .report = Report(R"({W}\file.txt)", R"({W}\file_HardLink1.txt)", kRefused),
     .outcome = Outcome::kLinkRefused,
     .error = {"quorvel: cannot create the link: {eexist}"}},

    // --- Names with a drive part are used as typed.
    {.name = "absolute_name_on_drive_z",
     .files = {"a.txt"},
     .args = {R"({W}\a.txt)"},
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "drive_letters_compare_without_case_and_print_as_typed",
     .files = {"a.txt"},
     .args = {R"({d}:{p}\a.txt)", R"({D}:{p}\b.txt)"},
     .report = Report(R"({d}:{p}\a.txt)", R"({D}:{p}\b.txt)", kCreated),
     .link = "b.txt",
     .link_of = "a.txt"},
    {.name = "dot_dot_through_a_missing_directory_is_kept_as_typed",
     .files = {"b.txt"},
     .args = {R"({W}\nodir\..\b.txt)"},
     .report = Report(R"({W}\nodir\..\b.txt)", R"({W}\nodir\..\b_HardLink1.txt)", kCreated),
     .link = "b_HardLink1.txt",
     .link_of = "b.txt"},
    {.name = "other_drive_does_not_exist",
     .args = {R"({O}:\quorvel-e2e\a.txt)"},
     .report = Report(R"({O}:\quorvel-e2e\a.txt)", R"({O}:\quorvel-e2e\a_HardLink1.txt)",
                      kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},

    // --- Relative names are made full.
    {.name = "relative_name_in_a_subdirectory",
     .files = {"sub/x"},
     .args = {R"(sub\x)"},
     .report = Report(R"({W}\sub\x)", R"({W}\sub\x_HardLink1)", kCreated),
     .link = "sub/x_HardLink1",
     .link_of = "sub/x"},
    {.name = "relative_name_in_the_parent",
     .files = {"../up.txt"},
     .args = {R"(..\up.txt)"},
     .report = Report(R"({R}\up.txt)", R"({R}\up_HardLink1.txt)", kCreated),
     .link = "../up_HardLink1.txt",
     .link_of = "../up.txt"},
    {.name = "relative_name_with_dot_and_slash",
     .files = {"x.txt"},
     .args = {"./x.txt"},
     .report = Report(R"({W}\x.txt)", R"({W}\x_HardLink1.txt)", kCreated),
     .link = "x_HardLink1.txt",
     .link_of = "x.txt"},
    {.name = "trailing_dots_and_spaces_are_dropped",
     .files = {"a.txt"},
     .args = {"a.txt. .", "b.txt  "},
     .report = Report(R"({W}\a.txt)", R"({W}\b.txt)", kCreated),
     .link = "b.txt",
     .link_of = "a.txt"},
    {.name = "name_with_spaces_is_one_argument",
     .files = {"My Files/a.txt"},
     .args = {R"(My Files\a.txt)"},
     .report = Report(R"({W}\My Files\a.txt)", R"({W}\My Files\a_HardLink1.txt)", kCreated),
     .link = "My Files/a_HardLink1.txt",
     .link_of = "My Files/a.txt"},
    // A POSIX path has no drive part, so it is joined to the current
    // directory like any relative name.
    {.name = "posix_absolute_path_is_relative",
     .files = {"a.txt"},
     .args = {"{P}/a.txt"},
     .report = Report(R"({W}{p}\a.txt)", R"({W}{p}\a_HardLink1.txt)", kNotFound),
     .outcome = Outcome::kOrgLinkNotFound},
    {.name = "leading_slash_stays_under_the_current_directory",
     .files = {"sub/a.txt"},
     .args = {"/sub/a.txt"},
     .report = Report(R"({W}\sub\a.txt)", R"({W}\sub\a_HardLink1.txt)", kCreated),
     .link = "sub/a_HardLink1.txt",
     .link_of = "sub/a.txt"},

    // The link call follows a symbolic link, as the existence check does:
    // the new name is a second name of the file, not of the symbolic link.
    {.name = "symbolic_link_as_org_link_links_its_target",
     .files = {"a.txt", "sub/", "sl -> a.txt"},
     .args = {"sl", R"(sub\x)"},
     .report = Report(R"({W}\sl)", R"({W}\sub\x)", kCreated),
     .link = "sub/x",
     .link_of = "a.txt",
     .differs = {{"windows",
                  "CreateHardLink makes a second name of the symbolic link itself; and making "
                  "one needs a privilege a runner may lack"}}},

    // --- Argument intake.
    {.name = "empty_first_argument_is_dropped",
     .files = {"a.txt"},
     .args = {"", "a.txt"},
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "third_argument_has_no_effect",
     .files = {"a.txt"},
     .args = {"a.txt", "b.txt", "c.txt"},
     .report = Report(R"({W}\a.txt)", R"({W}\b.txt)", kCreated),
     .link = "b.txt",
     .link_of = "a.txt"},

    // --- Where standard output goes.
    {.name = "name_block_past_the_buffer_on_a_pipe",
     .files = {"{L}.txt"},
     .args = {"{L}.txt"},
     .report = Report(R"({W}\{L}.txt)", R"({W}\{L}_HardLink1.txt)", kCreated),
     .link = "{L}_HardLink1.txt",
     .link_of = "{L}.txt"},
    {.name = "regular_file_gets_the_same_bytes",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kFile,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "refusing_file_loses_a_short_report_and_keeps_the_status",
     .files = {"a.txt"},
     .args = {"missing.txt"},
     .out = Out::kRefusingFile,
     .report = "",
     .outcome = Outcome::kOrgLinkNotFound,
     .error = {"quorvel: the report is incomplete: I/O error {efbig}"}},
    {.name = "refusing_file_fails_the_creation_stage",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kRefusingFile,
     .report = "",
     .outcome = Outcome::kCreationFailed,
     .error = {"quorvel: I/O error {efbig}; no link was made",
               "quorvel: the report is incomplete: I/O error {efbig}"}},
    // Natively the tool ignores SIGXFSZ itself before it writes to a file.
    {.name = "refusing_file_with_the_file_size_signal_at_its_default",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kRefusingFile,
     .signal_default = true,
     .report = "",
     .outcome = Outcome::kCreationFailed,
     .error = {"quorvel: I/O error {efbig}; no link was made",
               "quorvel: the report is incomplete: I/O error {efbig}"},
     .differs = {{"wine",
                  "Wine leaves SIGXFSZ at its default: the first write past the limit kills "
                  "the process (status 153), where Windows has no such signal"}}},
    {.name = "refusing_file_fails_a_long_name_block",
     .files = {"{L}.txt"},
     .args = {"{L}.txt"},
     .out = Out::kRefusingFile,
     .report = "",
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error {efbig}"}},
    // The name block fits in part: the write takes 50 bytes and the retry of
    // the rest fails, which fails the write.
    {.name = "limited_file_cuts_the_name_block_at_the_creation_stage",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kLimitedFile,
     .limit = 50,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kFailedStage),
     .outcome = Outcome::kCreationFailed,
     .error = {"", "quorvel: I/O error {efbig}; no link was made",
               "quorvel: the report is incomplete: I/O error {efbig}"}},
    // 82 bytes: the name block (72 in this layout) and "create... ", written
    // whole before the link; only the outcome line is lost, at exit.
    {.name = "limited_file_loses_only_the_outcome_line",
     .files = {"a.txt"},
     .args = {"a.txt", "b.txt"},
     .out = Out::kLimitedFile,
     .limit = 82,
     .report = Report(R"({W}\a.txt)", R"({W}\b.txt)", kCreated),
     // "create... " is the last that reached the file: the error line
     // stands on a line of its own.
     .error = {"", "quorvel: the report is incomplete: I/O error {efbig}"},
     .link = "b.txt",
     .link_of = "a.txt"},
    // The pipe is full when the tool starts and is read only after a pause:
    // the write waits, whether at the creation stage or at a full buffer in
    // the name block.
    {.name = "full_non_blocking_pipe_is_waited_on",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kNonBlockingPipe,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "full_non_blocking_pipe_is_waited_on_in_a_long_name_block",
     .files = {"{L}.txt"},
     .args = {"{L}.txt"},
     .out = Out::kNonBlockingPipe,
     .report = Report(R"({W}\{L}.txt)", R"({W}\{L}_HardLink1.txt)", kCreated),
     .link = "{L}_HardLink1.txt",
     .link_of = "{L}.txt"},
    {.name = "dev_full_fails_the_first_line",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kDevFull,
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error {enospc}"}},
    {.name = "closed_stdout_fails_the_first_line",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kClosed,
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error 105"},
     .differs = {{"wine",
                  "Wine reuses a closed descriptor 1 for its own files, so the program gets a "
                  "standard output handle that opens but cannot be written: status 95"}}},
    // A service manager's journal, or a parent that reads its child through
    // a socketpair: a pipe to the tool.
    {.name = "socket_gets_the_same_bytes",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kSocket,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    // Its reader gone, as a pipe's: a failed write, not SIGPIPE.
    {.name = "socket_without_a_reader_fails_the_creation_stage",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Out::kSocketWithoutReader,
     .report = "",
     .outcome = Outcome::kCreationFailed,
     .error = {"quorvel: I/O error {epipe}; no link was made",
               "quorvel: the report is incomplete: I/O error {epipe}"}},
};
// clang-format on

// --- The table as JSON.

std::string Json(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          snprintf(escaped, sizeof escaped, "\\u%04x", c);
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

std::string Json(const char* text) { return text == nullptr ? "null" : Json(std::string(text)); }

std::string Json(std::string_view text) { return Json(std::string(text)); }

std::string Json(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (const std::string& text : texts) json += (json.size() > 1 ? ", " : "") + Json(text);
  return json + "]";
}

const char* OutName(Out out) {
  switch (out) {
    case Out::kPipe: return "pipe";
    case Out::kNonBlockingPipe: return "non_blocking_pipe";
    case Out::kFile: return "file";
    case Out::kRefusingFile: return "refusing_file";
    case Out::kLimitedFile: return "limited_file";
    case Out::kDevFull: return "dev_full";
    case Out::kClosed: return "closed";
    case Out::kSocket: return "socket";
    case Out::kSocketWithoutReader: return "socket_without_reader";
  }
  return "unknown";
}

const char* LinkAfterName(LinkAfter link) {
  switch (link) {
    case LinkAfter::kNone: return "none";
    case LinkAfter::kMade: return "made";
    case LinkAfter::kTold: return "told";
  }
  return "unknown";
}

// {"rows": [...]}, one row a line; each row carries what its outcome gives:
// the status, and whether a link is left ("made", "none", or "told" on
// standard error).
int WriteRows(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "{\"rows\": [";
  const char* separator = "\n  ";
  for (const Case& c : kCases) {
    const OutcomeRow& outcome = OutcomeEntry(c.outcome);
    out << separator << "{\"name\": " << Json(c.name) << ", \"files\": " << Json(c.files)
        << ", \"args\": " << Json(c.args) << ", \"out\": " << Json(OutName(c.out))
        << ", \"limit\": " << c.limit
        << ", \"signal_default\": " << (c.signal_default ? "true" : "false")
        << ", \"report\": " << Json(c.report) << ", \"outcome\": " << Json(outcome.name)
        << ", \"status\": " << outcome.status
        << ", \"link_after\": " << Json(LinkAfterName(outcome.link))
        << ", \"error\": " << Json(c.error) << ", \"link\": " << Json(c.link)
        << ", \"link_of\": " << Json(c.link_of) << ", \"differs\": {";
    const char* comma = "";
    for (const Differs& d : c.differs) {
      out << comma << Json(d.platform) << ": " << Json(d.reason);
      comma = ", ";
    }
    out << "}}";
    separator = ",\n  ";
  }
  out << "\n ]}\n";
  out.close();
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quorvel::tests

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg.rfind("--rows=", 0) == 0) return quorvel::tests::WriteRows(arg.substr(7));
  std::cerr << "usage: " << argv[0] << " --rows=FILE\n";
  return 2;
}
