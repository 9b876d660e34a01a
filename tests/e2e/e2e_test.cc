// The built tool, run as a user runs it: one table of cases, each in a fresh
// temporary directory, checking the exact report bytes, the exit status,
// standard error and what changed on disk.
//
// The command comes from QUORVEL_COMMAND, a whitespace-separated prefix
// (default: the native binary), so the same table runs against the Windows
// executable: QUORVEL_COMMAND="wine /abs/quorvel.exe" QUORVEL_PLATFORM=wine.
// A row may be marked as differing on one platform, with the reason.
//
// `quorvel_e2e_tests --rows=FILE` writes the table as JSON instead, its
// placeholders unexpanded, for tests/e2e/rows.py: the driver that runs the
// rows on Windows, where this program cannot run.
//
// Layout of a case: /tmp/qe2e-XXXXXX/r is the root whose every change is
// checked, the tool runs in r/w, and its captured output lives beside r.
// Placeholders in the table:
//   {W}  the current directory in Windows form  Z:\tmp\qe2e-XXXXXX\r\w
//   {p}  the same without its drive             \tmp\qe2e-XXXXXX\r\w
//   {R}  the root, parent of {W}                Z:\tmp\qe2e-XXXXXX\r
//   {P}  the current directory as POSIX has it  /tmp/qe2e-XXXXXX/r/w
//   {L}  a name stem long enough that the name block passes 128 bytes
//   {D}  the drive of the current directory, {d} in lower case  (Z, z)
//   {O}  a drive other than that one, {o} in lower case         (C, c)
// and, on standard error, what the system says on the platform (kSystemSays):
//   {efbig} {enospc}      the error numbers of a file too large, a full device
//   {eexist} {enoent}     the reason given for a refused link, with its number
// (the Windows column is for rows.py on Windows; this program runs native
// or under Wine).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "names/outcome.h"
#include "tests/tool_runner.h"

namespace quorvel::tests {
namespace {

namespace fs = std::filesystem;

// What the system says on each platform, as a placeholder of the table.
struct SystemSays {
  const char* place;
  const char* native;   // errno and strerror
  const char* wine;     // Windows codes and FormatMessageA, as Wine answers
  const char* windows;  // the same, as Windows answers
};

// clang-format off
const SystemSays kSystemSays[] = {
    {"{efbig}", "27", "31", "31"},
    {"{enospc}", "28", "112", "112"},
    {"{eexist}", "File exists (error 17)", "File already exists (error 183)",
     "Cannot create a file when that file already exists (error 183)"},
    {"{enoent}", "No such file or directory (error 2)", "Path not found (error 3)",
     "The system cannot find the path specified (error 3)"},
};
// clang-format on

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
  Stdout out = Stdout::kPipe;
  std::size_t limit = 0;        // for Stdout::kLimitedFile, in bytes
  bool signal_default = false;  // SIGXFSZ left at its default for a limited file
  // Exact bytes; unread for /dev/full and a closed descriptor. A limited
  // file holds the part of them that fits.
  std::string report;
  Outcome outcome = Outcome::kLinked;
  // Standard error, line by line, each ending in CR LF; nothing when empty.
  std::vector<std::string> error;
  // The one new name expected on disk, and the file it must be a link of.
  const char* link = nullptr;
  const char* link_of = nullptr;
  std::vector<Differs> differs;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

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
     .out = Stdout::kFile,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "refusing_file_loses_a_short_report_and_keeps_the_status",
     .files = {"a.txt"},
     .args = {"missing.txt"},
     .out = Stdout::kRefusingFile,
     .report = "",
     .outcome = Outcome::kOrgLinkNotFound,
     .error = {"quorvel: the report is incomplete: I/O error {efbig}"}},
    {.name = "refusing_file_fails_the_creation_stage",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Stdout::kRefusingFile,
     .report = "",
     .outcome = Outcome::kCreationFailed,
     .error = {"quorvel: I/O error {efbig}; no link was made",
               "quorvel: the report is incomplete: I/O error {efbig}"}},
    // Natively the tool ignores SIGXFSZ itself before it writes to a file.
    {.name = "refusing_file_with_the_file_size_signal_at_its_default",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Stdout::kRefusingFile,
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
     .out = Stdout::kRefusingFile,
     .report = "",
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error {efbig}"}},
    // The name block fits in part: the write takes 50 bytes and the retry of
    // the rest fails, which fails the write.
    {.name = "limited_file_cuts_the_name_block_at_the_creation_stage",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Stdout::kLimitedFile,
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
     .out = Stdout::kLimitedFile,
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
     .out = Stdout::kNonBlockingPipe,
     .report = Report(R"({W}\a.txt)", R"({W}\a_HardLink1.txt)", kCreated),
     .link = "a_HardLink1.txt",
     .link_of = "a.txt"},
    {.name = "full_non_blocking_pipe_is_waited_on_in_a_long_name_block",
     .files = {"{L}.txt"},
     .args = {"{L}.txt"},
     .out = Stdout::kNonBlockingPipe,
     .report = Report(R"({W}\{L}.txt)", R"({W}\{L}_HardLink1.txt)", kCreated),
     .link = "{L}_HardLink1.txt",
     .link_of = "{L}.txt"},
    {.name = "dev_full_fails_the_first_line",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Stdout::kDevFull,
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error {enospc}"}},
    {.name = "closed_stdout_fails_the_first_line",
     .files = {"a.txt"},
     .args = {"a.txt"},
     .out = Stdout::kClosed,
     .outcome = Outcome::kFailure,
     .error = {"quorvel: I/O error 105"},
     .differs = {{"wine",
                  "Wine reuses a closed descriptor 1 for its own files, so the program gets a "
                  "standard output handle that opens but cannot be written: status 95"}}},
};
// clang-format on

const char kLongStem[] = "a_name_long_enough_to_take_the_name_block_past_128_bytes";

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::string Platform() { return EnvOr("QUORVEL_PLATFORM", "native"); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class E2eTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Under /tmp whatever TMPDIR says: the directory's name must stay short.
    temp_.emplace("qe2e", "/tmp");
    base_ = temp_->path();
    root_ = base_ / "r";
    cwd_ = root_ / "w";
    fs::create_directories(cwd_);
    const std::string posix = cwd_.string();
    places_ = {{"{W}", WindowsName(posix)},
               {"{p}", WindowsName(posix).substr(2)},
               {"{R}", WindowsName(root_.string())},
               {"{P}", posix},
               {"{L}", kLongStem},
               {"{D}", "Z"},
               {"{d}", "z"},
               {"{O}", "C"},
               {"{o}", "c"}};
    for (const SystemSays& says : kSystemSays) {
      places_.emplace_back(says.place, Platform() == "wine" ? says.wine : says.native);
    }
    // The short-report rows rely on a name block under 128 bytes.
    ASSERT_LE(Expand("{W}").size(), 40u) << "temporary directory too long: " << posix;
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      temp_->Keep();
      std::cerr << "kept for inspection: " << base_ << "\n";
    }
  }

  std::string Expand(std::string text) const {
    for (const auto& [place, value] : places_) text = ReplaceAll(text, place, value);
    return text;
  }

  // The tree key of a name relative to the current directory.
  std::string Key(const std::string& name) const {
    return (fs::path("w") / Expand(name)).lexically_normal().generic_string();
  }

  void MakeFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      const std::size_t arrow = file.find(" -> ");
      if (arrow != std::string::npos) {
        fs::create_symlink(Expand(file.substr(arrow + 4)), cwd_ / Expand(file.substr(0, arrow)));
        continue;
      }
      const fs::path path = cwd_ / Expand(file);
      if (file.back() == '/') {
        fs::create_directories(path);
      } else {
        fs::create_directories(path.parent_path());
        WriteFile(path.string(), "content of " + Expand(file) + "\n");
      }
    }
  }

  // Runs the tool with the row's arguments in the current directory, its
  // standard output sent where the row says (a file beside the root),
  // standard error captured, or (`merged`) sent there too.
  ToolRun Run(const Case& c, bool merged = false) {
    std::vector<std::string> expanded;
    for (const std::string& arg : c.args) expanded.push_back(Expand(arg));
    ToolOptions options;
    options.cwd = {cwd_.string()};
    options.stdout_to = c.out;
    options.stdout_path = (base_ / "stdout").string();
    options.file_size_limit = c.limit;
    options.file_size_signal_default = c.signal_default;
    options.stderr_to_stdout = merged;
    ToolRun run = RunTool(expanded, options);
    if (run.timed_out) ADD_FAILURE() << "timed out";
    if (run.signal != 0) ADD_FAILURE() << "ended by signal " << run.signal;
    return run;
  }

  std::optional<TempDirectory> temp_;
  fs::path base_, root_, cwd_;
  std::vector<std::pair<std::string, std::string>> places_;
};

// Standard error as the program wrote it.
std::string ProgramError(const std::string& error) {
  return Platform() == "wine" ? WithoutWineAnnouncement(error) : error;
}

TEST_P(E2eTest, Run) {
  const Case& c = GetParam();
  for (const Differs& d : c.differs) {
    if (Platform() == d.platform) GTEST_SKIP() << "differs on " << d.platform << ": " << d.reason;
  }
  MakeFiles(c.files);
  const Tree before = Snapshot(root_.string());

  const ToolRun run = Run(c);

  EXPECT_EQ(run.status, StatusOf(c.outcome));
  if (c.out != Stdout::kDevFull && c.out != Stdout::kClosed) {
    std::string report = Expand(c.report);
    if (c.out == Stdout::kLimitedFile) report.resize(std::min(report.size(), c.limit));
    EXPECT_EQ(run.out, report);
  }
  std::string error;
  for (const std::string& line : c.error) error += Expand(line) + "\r\n";
  EXPECT_EQ(ProgramError(run.err), error);

  // Every name that was there is the same file with the same content, and
  // the only new name is the expected link.
  Tree after = Snapshot(root_.string());
  for (const auto& [name, node] : before) {
    SCOPED_TRACE(name);
    const auto found = after.find(name);
    ASSERT_NE(found, after.end()) << "removed";
    EXPECT_EQ(found->second.directory, node.directory);
    EXPECT_EQ(found->second.inode, node.inode) << "replaced";
    EXPECT_EQ(found->second.content, node.content) << "changed";
    after.erase(found);
  }
  // A row expects the link its outcome leaves.
  const LinkAfter link_after = OutcomeEntry(c.outcome).link;
  if (link_after != LinkAfter::kTold) {
    EXPECT_EQ(c.link != nullptr, link_after == LinkAfter::kMade) << "a row against its outcome";
  }
  if (c.link != nullptr) {
    const auto link = after.find(Key(c.link));
    ASSERT_NE(link, after.end()) << "no link " << Key(c.link);
    const TreeNode& original = before.at(Key(c.link_of));
    EXPECT_FALSE(link->second.directory);
    EXPECT_EQ(link->second.inode, original.inode) << "not a hard link of " << c.link_of;
    EXPECT_EQ(link->second.content, original.content);
    after.erase(link);
  }
  for (const auto& [name, node] : after) ADD_FAILURE() << "unexpected new name " << name;
}

// `text` cut after each LF, every piece with its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// With both streams in one file or pipe (2>&1), as a log or a script reads
// them, every line is a whole line of the report or of standard error,
// each stream's in its own order: no error line lands inside a report line.
class MergedStreamsTest : public E2eTest {};

TEST_P(MergedStreamsTest, KeepEveryLineWhole) {
  const Case& c = GetParam();
  for (const Differs& d : c.differs) {
    if (Platform() == d.platform) GTEST_SKIP() << "differs on " << d.platform << ": " << d.reason;
  }
  MakeFiles(c.files);
  const ToolRun run = Run(c, /*merged=*/true);
  EXPECT_EQ(run.status, StatusOf(c.outcome));
  std::string error;
  for (const std::string& line : c.error) error += Expand(line) + "\r\n";
  const std::vector<std::string> report = Lines(Expand(c.report)), errors = Lines(error);
  std::size_t in_report = 0, in_errors = 0;
  for (const std::string& line : Lines(ProgramError(run.out))) {
    if (in_report < report.size() && line == report[in_report]) {
      ++in_report;
    } else if (in_errors < errors.size() && line == errors[in_errors]) {
      ++in_errors;
    } else {
      ADD_FAILURE() << "not a line of either stream: " << ::testing::PrintToString(line);
    }
  }
  EXPECT_EQ(in_report, report.size()) << "report lines missing";
  EXPECT_EQ(in_errors, errors.size()) << "error lines missing";
}

std::string RowName(const ::testing::TestParamInfo<Case>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, E2eTest, ::testing::ValuesIn(kCases), RowName);

// The rows that write standard error, with standard output a whole file or
// pipe that standard error can share.
std::vector<Case> RowsWithStandardError() {
  std::vector<Case> rows;
  for (const Case& c : kCases) {
    if (!c.error.empty() && (c.out == Stdout::kPipe || c.out == Stdout::kFile)) rows.push_back(c);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, MergedStreamsTest, ::testing::ValuesIn(RowsWithStandardError()),
                         RowName);

// --- The table as JSON, for rows.py.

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

std::string Json(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (const std::string& text : texts) json += (json.size() > 1 ? ", " : "") + Json(text);
  return json + "]";
}

const char* StdoutName(Stdout out) {
  switch (out) {
    case Stdout::kPipe: return "pipe";
    case Stdout::kNonBlockingPipe: return "non_blocking_pipe";
    case Stdout::kFile: return "file";
    case Stdout::kRefusingFile: return "refusing_file";
    case Stdout::kLimitedFile: return "limited_file";
    case Stdout::kDevFull: return "dev_full";
    case Stdout::kClosed: return "closed";
  }
  return "unknown";
}

// {"long_stem": ..., "system_says": [...], "rows": [...]}, one row a line.
int WriteRows(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "{\"long_stem\": " << Json(kLongStem) << ",\n \"system_says\": [";
  const char* separator = "\n  ";
  for (const SystemSays& says : kSystemSays) {
    out << separator << "{\"place\": " << Json(says.place) << ", \"native\": " << Json(says.native)
        << ", \"wine\": " << Json(says.wine) << ", \"windows\": " << Json(says.windows) << "}";
    separator = ",\n  ";
  }
  out << "],\n \"rows\": [";
  separator = "\n  ";
  for (const Case& c : kCases) {
    out << separator << "{\"name\": " << Json(c.name) << ", \"files\": " << Json(c.files)
        << ", \"args\": " << Json(c.args) << ", \"out\": " << Json(StdoutName(c.out))
        << ", \"limit\": " << c.limit
        << ", \"signal_default\": " << (c.signal_default ? "true" : "false")
        << ", \"report\": " << Json(c.report)
        << ", \"outcome\": " << Json(std::string(OutcomeEntry(c.outcome).name))
        << ", \"status\": " << StatusOf(c.outcome) << ", \"error\": " << Json(c.error)
        << ", \"link\": " << Json(c.link) << ", \"link_of\": " << Json(c.link_of)
        << ", \"differs\": {";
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rows=", 0) == 0) return quorvel::tests::WriteRows(arg.substr(7));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
