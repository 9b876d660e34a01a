#include "app/link_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/file_name_rules.h"
#include "names/outcome.h"
#include "runtime/run_time_failure.h"
#include "tests/fake_os.h"

namespace quorvel {
namespace {

// An outcome's report lines as written, each ending in CR LF.
std::string Lines(std::string_view report) { return std::string(report) + "\r\n"; }
std::string Line(Outcome outcome) { return Lines(ReportOf(outcome)); }

const std::string kUsage = Line(Outcome::kUsage);
// The creation stage's line, ended by a failure inside it.
const std::string kFailedStage = std::string(kCreating) + Line(Outcome::kCreationFailed);

std::string Block(const std::string& org, const std::string& new_link) {
  return "org: " + org + "\r\nnew: " + new_link + "\r\n\r\n";
}

// C:\work holding the files a.txt and b.txt and the directory d.
struct Work {
  Work() {
    os.cwd = "C:\\work";
    os.AddDirectory("C:\\work");
    os.AddFile("C:\\work\\a.txt", "A");
    os.AddFile("C:\\work\\b.txt", "B");
    os.AddDirectory("C:\\work\\d");
  }
  // The status the run answers, or the one an operating-system exception's
  // route ended it with.
  uint32_t Run(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    try {
      return RunProcess(os);
    } catch (const FakeOs::Exited& exit) {
      exited = true;
      return exit.status;
    }
  }
  FakeOs os;
  bool exited = false;
};

class LinkCommandTest : public ::testing::Test {
 protected:
  uint32_t Run(std::vector<std::string> arguments) { return work_.Run(std::move(arguments)); }
  bool Exists(const std::string& name) { return os_.files.count(name) != 0; }

  Work work_;
  FakeOs& os_ = work_.os;
};

TEST_F(LinkCommandTest, EveryOutcomeHasItsReportStatusAndLink) {
  const std::string not_found = Line(Outcome::kOrgLinkNotFound);
  const std::string created = Line(Outcome::kLinked);
  const std::string_view drives = ReportOf(Outcome::kDriveMismatch);
  struct Row {
    const char* what;
    std::vector<std::string> arguments;
    std::string report;
    Outcome outcome;
  };
  // clang-format off
  const Row rows[] = {
      {"no argument", {}, kUsage, Outcome::kUsage},
      {"/? asks for the usage", {"/?"}, kUsage, Outcome::kUsage},
      {"/? first, whatever follows", {"/?", "a.txt"}, kUsage, Outcome::kUsage},
      // Anything else is a name.
      {"/?x is a name", {"/?x"}, Block("C:\\work\\?x", "C:\\work\\?x_HardLink1") + not_found,
       Outcome::kOrgLinkNotFound},
      {"-? is a name", {"-?"}, Block("C:\\work\\-?", "C:\\work\\-?_HardLink1") + not_found,
       Outcome::kOrgLinkNotFound},
      {"/h is a name", {"/h"}, Block("C:\\work\\h", "C:\\work\\h_HardLink1") + not_found,
       Outcome::kOrgLinkNotFound},
      {"/? second is a name", {"a.txt", "/?"}, Block("C:\\work\\a.txt", "C:\\work\\?") + created,
       Outcome::kLinked},
      {"drives differ", {"C:\\a.txt", "D:\\b.txt"},
       Block("C:\\a.txt", "D:\\b.txt") + Lines(FillIn(drives, "C:", "D:")),
       Outcome::kDriveMismatch},
      {"drive case kept in the mismatch line", {"c:\\work\\a.txt", "\\\\srv\\s\\x"},
       Block("c:\\work\\a.txt", "\\\\srv\\s\\x") + Lines(FillIn(drives, "c:", "\\\\srv\\s")),
       Outcome::kDriveMismatch},
      {"org missing", {"missing.txt", "x.txt"},
       Block("C:\\work\\missing.txt", "C:\\work\\x.txt") + not_found, Outcome::kOrgLinkNotFound},
      {"org is a directory", {"d", "x.txt"}, Block("C:\\work\\d", "C:\\work\\x.txt") + not_found,
       Outcome::kOrgLinkNotFound},
      {"new exists", {"a.txt", "b.txt"},
       Block("C:\\work\\a.txt", "C:\\work\\b.txt") + Line(Outcome::kNewLinkExists),
       Outcome::kNewLinkExists},
      {"new is a directory", {"a.txt", "d"},
       Block("C:\\work\\a.txt", "C:\\work\\d") + Line(Outcome::kLinkRefused),
       Outcome::kLinkRefused},
      {"created", {"a.txt", "c.txt"}, Block("C:\\work\\a.txt", "C:\\work\\c.txt") + created,
       Outcome::kLinked},
      {"default name", {"a.txt"}, Block("C:\\work\\a.txt", "C:\\work\\a_HardLink1.txt") + created,
       Outcome::kLinked},
      {"third argument ignored", {"a.txt", "c.txt", "zzz"},
       Block("C:\\work\\a.txt", "C:\\work\\c.txt") + created, Outcome::kLinked},
      {"same drive, case ignored", {"C:\\work\\a.txt", "c:\\work\\e.txt"},
       Block("C:\\work\\a.txt", "c:\\work\\e.txt") + created, Outcome::kLinked},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Work fresh;
    const std::size_t names = fresh.os.files.size();
    EXPECT_EQ(fresh.Run(row.arguments), StatusOf(row.outcome));
    EXPECT_EQ(fresh.os.stdout_bytes, row.report);
    // Only a refused link says more, and only to people.
    const bool refused = row.outcome == Outcome::kLinkRefused;
    EXPECT_EQ(fresh.os.stderr_bytes,
              refused ? "quorvel: cannot create the link: text of 183 (error 183)\r\n" : "");
    const bool made = OutcomeEntry(row.outcome).link == LinkAfter::kMade;
    EXPECT_EQ(fresh.os.files.size(), names + (made ? 1 : 0));
  }
}

// A name the system handed over with a character the code page lacks holds
// "?" for it (the layer's part); the run ends as for that name, and
// standard error says, once for each text, where the character was.
TEST_F(LinkCommandTest, TextsTheCodePageCannotHoldAreToldOnce) {
  const std::string ansi =
      " holds a character that the ANSI code page cannot hold; it reads as \"?\" (the UTF-8 "
      "edition takes every name)\r\n";
  const std::string lone =
      " holds a lone surrogate, which UTF-8 cannot hold; it reads as \"?\"\r\n";
  const std::string report =
      Block("C:\\work\\?.txt", "C:\\work\\?_HardLink1.txt") + "ng. OrgLink not Found.\r\n";
  struct Row {
    const char* what;
    std::vector<SystemText> texts;
    bool utf8;
    std::vector<std::string> arguments;
    std::string report, stderr_bytes;
  };
  // clang-format off
  const Row rows[] = {
      {"nothing replaced", {}, false, {"?.txt"}, report, ""},
      {"the command line", {SystemText::kCommandLine}, false, {"?.txt"}, report,
       "quorvel: the command line" + ansi},
      {"the current directory", {SystemText::kCurrentDirectory}, false, {"?.txt"}, report,
       "quorvel: the current directory" + ansi},
      {"a full name", {SystemText::kFullName}, false, {"?.txt"}, report,
       "quorvel: a full name" + ansi},
      {"all three, in that order",
       {SystemText::kFullName, SystemText::kCommandLine, SystemText::kCurrentDirectory}, false,
       {"?.txt"}, report,
       "quorvel: the command line" + ansi + "quorvel: the current directory" + ansi +
           "quorvel: a full name" + ansi},
      {"the UTF-8 edition", {SystemText::kCommandLine}, true, {"?.txt"}, report,
       "quorvel: the command line" + lone},
      {"before the usage", {SystemText::kCommandLine}, false, {"/?"}, kUsage,
       "quorvel: the command line" + ansi},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Work work;
    for (SystemText text : row.texts) work.os.replaced_texts.Add(text);
    work.os.code_page.utf8 = row.utf8;
    const uint32_t status = work.Run(row.arguments);
    EXPECT_EQ(work.os.stdout_bytes, row.report);
    EXPECT_EQ(work.os.stderr_bytes, row.stderr_bytes);
    EXPECT_EQ(status, StatusOf(row.report == kUsage ? Outcome::kUsage : Outcome::kOrgLinkNotFound));
  }
}

// A name the Os gave none for, or did not look up, for a limit: standard
// error says which name, its length and the limit, as the Os told them;
// standard output and the status are those of the name as it is.
TEST_F(LinkCommandTest, EachLimitIsToldAsTheOsGaveIt) {
  const std::string not_found = Line(Outcome::kOrgLinkNotFound);
  const std::string long_cwd = "C:\\" + std::string(258, 'd');  // 261 bytes
  std::string climbs;
  for (int i = 0; i < 51; ++i) climbs += "x\\..\\";  // "C:\work\" and these: 263 characters
  struct Row {
    const char* what;
    std::string cwd;
    std::optional<NameLimit> full_name_refused;  // the full-name query's answer instead
    std::vector<std::string> arguments;
    std::string report, stderr_bytes;
    Outcome outcome;
  };
  // clang-format off
  const Row rows[] = {
      {"no current directory", long_cwd, std::nullopt, {"a.txt"},
       Block("", "\\_HardLink1") + not_found,
       "quorvel: OrgLink has no full name: the current directory is longer than 260 bytes, or "
       "cannot be read\r\n", Outcome::kOrgLinkNotFound},
      {"a full name of 260 bytes, each name", "C:\\work", std::nullopt,
       {std::string(252, 'a'), std::string(252, 'b')}, Block("", "") + not_found,
       "quorvel: OrgLink has no full name: it would be 260 bytes long, and a full name has at most "
       "259 bytes\r\nquorvel: NewLink has no full name: it would be 260 bytes long, and a full "
       "name has at most 259 bytes\r\n", Outcome::kOrgLinkNotFound},
      {"too many characters", "C:\\work", std::nullopt, {"a.txt", climbs + "b.txt"},
       Block("C:\\work\\a.txt", "") + Lines(FillIn(ReportOf(Outcome::kDriveMismatch), "C:", "")),
       "quorvel: NewLink has no full name: joined to the current directory it is 268 characters "
       "long, and at most 260 are made full\r\n", Outcome::kDriveMismatch},
      {"the Os's reason, not one made again", "C:\\work", NameLimit::Characters(1000), {"a.txt"},
       Block("", "\\_HardLink1") + not_found,
       "quorvel: OrgLink has no full name: joined to the current directory it is 1000 characters "
       "long, and at most 260 are made full\r\n", Outcome::kOrgLinkNotFound},
      {"a name past the existence test, after its outcome", "C:\\work", std::nullopt,
       {"C:\\" + std::string(258, 'a'), "b.txt"},
       Block("C:\\" + std::string(258, 'a'), "C:\\work\\b.txt") + not_found,
       "quorvel: OrgLink is 261 bytes long, and the existence test takes names of at most 260 "
       "bytes\r\n", Outcome::kOrgLinkNotFound},
      {"a name of 260 bytes is looked up", "C:\\work", std::nullopt,
       {"C:\\" + std::string(257, 'a'), "b.txt"},
       Block("C:\\" + std::string(257, 'a'), "C:\\work\\b.txt") + not_found, "",
       Outcome::kOrgLinkNotFound},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Work work;
    work.os.cwd = row.cwd;
    if (row.full_name_refused) {
      work.os.full_path = [&](std::string_view) {
        return NameAnswer{std::nullopt, *row.full_name_refused};
      };
    }
    EXPECT_EQ(work.Run(row.arguments), StatusOf(row.outcome));
    EXPECT_EQ(work.os.stdout_bytes, row.report);
    EXPECT_EQ(work.os.stderr_bytes, row.stderr_bytes);
  }
}

TEST_F(LinkCommandTest, AnExistingNewLinkIsNeverTouched) {
  EXPECT_EQ(Run({"a.txt", "b.txt"}), StatusOf(Outcome::kNewLinkExists));
  EXPECT_EQ(os_.files["C:\\work\\b.txt"].content, "B");
  for (const std::string& entry : os_.log) EXPECT_EQ(entry.rfind("link", 0), std::string::npos);
}

TEST_F(LinkCommandTest, ANameTakenAfterTheChecksIsRefused) {
  // Another process creates NewLink between the check and the call.
  os_.during_link = [&] { os_.AddFile("C:\\work\\c.txt", "theirs"); };
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kLinkRefused));
  EXPECT_EQ(os_.stdout_bytes,
            Block("C:\\work\\a.txt", "C:\\work\\c.txt") + Line(Outcome::kLinkRefused));
  EXPECT_EQ(os_.files["C:\\work\\c.txt"].content, "theirs");
}

TEST_F(LinkCommandTest, AFailedOkOnAConsoleEndsWith95AndTheLink) {
  os_.stdout_type = FileType::kChar;
  // Block lines, "create... ", then "ok." fails.
  os_.stdout_writes = {true, true, true, true, false};
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kCreationFailed));
  EXPECT_EQ(os_.stdout_bytes, Block("C:\\work\\a.txt", "C:\\work\\c.txt") + kFailedStage);
  EXPECT_TRUE(Exists("C:\\work\\c.txt"));
  EXPECT_EQ(os_.stderr_bytes, "quorvel: I/O error 112; the link was made\r\n");
}

TEST_F(LinkCommandTest, AFailedNgAfterAMadeLinkEndsWithOneAndSaysSo) {
  os_.stdout_type = FileType::kChar;
  // Block lines, "create... ", then "ok." fails, and the "ng." after it.
  os_.stdout_writes = {true, true, true, true, false, false};
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kFailure));
  EXPECT_EQ(os_.stdout_bytes, Block("C:\\work\\a.txt", "C:\\work\\c.txt") + std::string(kCreating));
  EXPECT_TRUE(Exists("C:\\work\\c.txt"));
  // "create... " reached the console alone: the error line does not go on
  // from it.
  EXPECT_EQ(os_.stderr_bytes, "\r\nquorvel: I/O error 112; the link was made\r\n");
}

// A fault ends the run through the process's route, where it is raised:
// inside the creation stage as a caught failure there does, elsewhere
// through the default failure handler.
TEST_F(LinkCommandTest, AnOperatingSystemExceptionEndsTheRunWhereItIsRaised) {
  const OsException fault(OsException::kAccessViolation);
  const std::string names = Block("C:\\work\\a.txt", "C:\\work\\c.txt");
  struct Row {
    const char* what;
    bool while_linking;
    FileType stdout_type;
    std::vector<bool> stdout_writes;
    std::string stdout_bytes, stderr_bytes;
    Outcome outcome;
  };
  // clang-format off
  const Row rows[] = {
      {"while linking", true, FileType::kDisk, {}, names + kFailedStage,
       "quorvel: access violation (exception C0000005); no link was made\r\n",
       Outcome::kCreationFailed},
      // On a console each line is written out: the names, "create... ", then "ng.".
      {"while linking, and the closing ng. fails", true, FileType::kChar,
       {true, true, true, true, false}, names + std::string(kCreating),
       "\r\nquorvel: I/O error 112\r\n", Outcome::kFailure},
      {"while resolving a name", false, FileType::kDisk, {}, "",
       "quorvel: access violation (exception C0000005)\r\n", Outcome::kFailure},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Work work;
    work.os.stdout_type = row.stdout_type;
    work.os.stdout_writes = row.stdout_writes;
    if (row.while_linking) {
      work.os.during_link = [&] { work.os.RaiseOsException(fault); };
    } else {
      work.os.full_path = [&](std::string_view) -> NameAnswer { work.os.RaiseOsException(fault); };
    }
    EXPECT_EQ(work.Run({"a.txt", "c.txt"}), StatusOf(row.outcome));
    EXPECT_TRUE(work.exited);
    EXPECT_EQ(work.os.stdout_bytes, row.stdout_bytes);
    EXPECT_EQ(work.os.stderr_bytes, row.stderr_bytes);
    EXPECT_EQ(work.os.files.count("C:\\work\\c.txt"), 0u);
    EXPECT_EQ(work.os.route, nullptr);  // the process gave the route back
  }
}

TEST_F(LinkCommandTest, ACaughtFailureAndAFaultEndTheCreationStageAlike) {
  // The "ok." write fails on a console (caught), or a fault follows the link.
  Work caught;
  caught.os.stdout_type = FileType::kChar;
  caught.os.stdout_writes = {true, true, true, true, false};
  Work faulted;
  faulted.os.stdout_type = FileType::kChar;
  faulted.os.during_link = [&] {
    faulted.os.AddFile("C:\\work\\c.txt", "A");  // the link is made, then the fault
    faulted.os.RaiseOsException(OsException(OsException::kAccessViolation));
  };
  EXPECT_EQ(caught.Run({"a.txt", "c.txt"}), StatusOf(Outcome::kCreationFailed));
  EXPECT_EQ(faulted.Run({"a.txt", "c.txt"}), StatusOf(Outcome::kCreationFailed));
  EXPECT_EQ(caught.os.stdout_bytes, faulted.os.stdout_bytes);
  EXPECT_EQ(caught.os.stderr_bytes, "quorvel: I/O error 112; the link was made\r\n");
  // The fault came before the fake's own link: the stage did not see one made.
  EXPECT_EQ(faulted.os.stderr_bytes,
            "quorvel: access violation (exception C0000005); no link was made\r\n");
}

TEST_F(LinkCommandTest, ShortWritesAreFollowedByTheRest) {
  os_.stdout_write_limit = 7;
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kLinked));
  EXPECT_EQ(os_.stdout_bytes, Block("C:\\work\\a.txt", "C:\\work\\c.txt") + Line(Outcome::kLinked));
  EXPECT_TRUE(Exists("C:\\work\\c.txt"));
  EXPECT_EQ(os_.stderr_bytes, "");
}

TEST_F(LinkCommandTest, AFailedRetryOfAShortWriteIsTheFailure) {
  // The creation stage's flush takes 7 bytes, then the rest is refused:
  // as if the flush had failed, no link and 95, and the closing "ng." is
  // refused too.
  os_.stdout_write_limit = 7;
  os_.stdout_writes = {true, false, false};
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kCreationFailed));
  EXPECT_FALSE(Exists("C:\\work\\c.txt"));
  EXPECT_EQ(os_.stdout_bytes, "org: C:");
  EXPECT_EQ(os_.stderr_bytes,
            "\r\nquorvel: I/O error 112; no link was made\r\n"
            "quorvel: the report is incomplete: I/O error 112\r\n");
}

TEST_F(LinkCommandTest, AFailureWritingTheClosingNgGoesToTheDefaultHandler) {
  os_.stdout_type = FileType::kChar;
  // "create... " fails at its flush, then the "ng." after it fails too.
  os_.stdout_writes = {true, true, true, false, false};
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kFailure));
  EXPECT_EQ(os_.stdout_bytes, Block("C:\\work\\a.txt", "C:\\work\\c.txt"));
  EXPECT_EQ(os_.stderr_bytes, "quorvel: I/O error 112\r\n");
  EXPECT_FALSE(Exists("C:\\work\\c.txt"));
}

// A disk file that refuses every write, like one on a full disk.
class RefusingFileTest : public LinkCommandTest {
 protected:
  RefusingFileTest() { os_.stdout_writes.assign(16, false); }
};

TEST_F(RefusingFileTest, AShortReportIsLostAndTheStatusStays) {
  EXPECT_EQ(Run({"missing.txt", "x.txt"}), StatusOf(Outcome::kOrgLinkNotFound));
  EXPECT_EQ(os_.stdout_bytes, "");
  EXPECT_EQ(os_.stdout_chunks.size(), 1u);  // the shut-down write-out
  EXPECT_EQ(os_.stderr_bytes, "quorvel: the report is incomplete: I/O error 112\r\n");
}

TEST_F(RefusingFileTest, TheCreationStageFailsAtItsFlush) {
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kCreationFailed));
  EXPECT_FALSE(Exists("C:\\work\\c.txt"));
  EXPECT_EQ(os_.stdout_chunks,
            (std::vector<std::string>{
                Block("C:\\work\\a.txt", "C:\\work\\c.txt") + std::string(kCreating),
                Line(Outcome::kCreationFailed)}));
  EXPECT_EQ(os_.stderr_bytes,
            "quorvel: I/O error 112; no link was made\r\n"
            "quorvel: the report is incomplete: I/O error 112\r\n");
}

TEST_F(RefusingFileTest, ALongNameBlockFailsBeforeTheCreationStage) {
  const std::string org = "C:\\work\\" + std::string(120, 'o') + ".txt";
  os_.AddFile(org);
  EXPECT_EQ(Run({org, "c.txt"}), StatusOf(Outcome::kFailure));
  EXPECT_EQ(os_.stderr_bytes, "quorvel: I/O error 112\r\n");
  EXPECT_FALSE(Exists("C:\\work\\c.txt"));
  for (const std::string& chunk : os_.stdout_chunks)
    EXPECT_EQ(chunk.find("create"), std::string::npos);
}

TEST_F(LinkCommandTest, WithoutStandardOutputTheReportGoesToStandardError) {
  os_.stdout_handle = std::nullopt;
  EXPECT_EQ(Run({"a.txt", "c.txt"}), StatusOf(Outcome::kFailure));
  EXPECT_EQ(os_.stderr_bytes, "quorvel: I/O error 105\r\n");
  EXPECT_FALSE(Exists("C:\\work\\c.txt"));
}

TEST_F(LinkCommandTest, StartUpLoadsTheLeadByteSet) {
  os_.code_page = kCp932Report;
  os_.AddFile("C:\\work\\\x95\\.txt");  // 表.txt
  EXPECT_EQ(Run({"\x95\\.txt"}), StatusOf(Outcome::kLinked));
  EXPECT_TRUE(Exists("C:\\work\\\x95\\_HardLink1.txt"));
}

}  // namespace
}  // namespace quorvel
