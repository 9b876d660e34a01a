// The documents against the outcome table (names/outcome.h): README's
// Outcomes table and the man page's EXIT STATUS name every outcome with its
// status and how its report ends, and no status the table lacks; each check
// of tests/win32/smoke.cmd is an outcome's status with its line.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "names/outcome.h"

namespace quorvel {
namespace {

// Reads each document whole, cuts it into entries, and compares these with the rows of kOutcomes.
// Read returns the text under QUORVEL_SOURCE_DIR with its bytes unchanged, so a carriage return
// before a line feed stays for the callers to deal with. ReadmeRows and ManEntries both take a
// Section, split it with LinesOf and give back pairs of status and report text; LastLinePattern
// turns a table row into the regular expression searched for in them. A file that can't be read
// fails the test but doesn't stop it: the parsers then work on empty text.
std::string Read(const std::string& path) {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// From the line that is `heading` up to the next line that begins with `next`.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
  // The newline before the heading ties it to the start of a line, so a heading on the very first
  // line of the text isn't found.
  const std::size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) {
    ADD_FAILURE() << "no section " << heading;
    return "";
  }
  // The 2 counts the newlines on both sides of the heading.
  const std::size_t body = start + heading.size() + 2;
  // When no `next` follows, find gives npos, and npos - body is still more than what is left, so
  // substr runs to the end of the text.
  return text.substr(body, text.find("\n" + next, body) - body);
}

// The piece after the last `end` is kept even when empty: "a\nb\n" gives {"a", "b", ""}. The
// result therefore has at least one element, which LastLinePattern needs for its back().
std::vector<std::string> LinesOf(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(end, at)) != std::string::npos;
       at = found + end.size()) {
    lines.push_back(text.substr(at, found - at));
  }
  lines.push_back(text.substr(at));
  return lines;
}

// Takes off spaces only, not tabs or carriage returns. A cell of nothing but spaces becomes "",
// which is what the README test looks for under ReportEnd::kNothing.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The last line of the row's report as a pattern: what the run fills in
// matches anything.
std::string LastLinePattern(const OutcomeRow& row) {
  const std::string line = LinesOf(std::string(row.report), "\r\n").back();
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  static const std::regex filled(R"(\\\{[12]\\\})");
  // Escaping comes first, so `filled` looks for the braces in their escaped form: "no {1}."
  // becomes "no \{1\}\." and then "no (.+?)\.". The other way round, the inserted group would
  // itself be escaped and match only literally.
  return std::regex_replace(std::regex_replace(line, special, R"(\$&)"), filled, "(.+?)");
}

bool Holds(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

// README's Outcomes table: the report cell and the status cell of each row.
struct ReadmeRow {
  std::string report;
  std::string status;
};

std::vector<ReadmeRow> ReadmeRows(const std::string& readme) {
  std::vector<ReadmeRow> rows;
  for (const std::string& line : LinesOf(Section(readme, "## Outcomes", "## "))) {
    // Table rows begin with a bar and a space; this passes over prose, a rule written "|---|" and
    // the header row.
    if (line.rfind("| ", 0) != 0 || line.rfind("| Outcome |", 0) == 0) continue;
    // Dropping the first and last bar leaves one piece per cell: "| a | b | c | 2 |" gives four,
    // with the report at 1 and the status at 3. A bar inside a cell would make a fifth and fail
    // the check below.
    std::vector<std::string> cells = LinesOf(line.substr(1, line.size() - 2), "|");
    EXPECT_EQ(cells.size(), 4u) << line;
    if (cells.size() == 4) rows.push_back({Trim(cells[1]), Trim(cells[3])});
  }
  return rows;
}

// The man page's EXIT STATUS entries: the status, and the entry's text with
// the font macros and escapes taken out.
std::vector<std::pair<std::string, std::string>> ManEntries(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> entries;
  const std::vector<std::string> lines = LinesOf(Section(page, ".SH EXIT STATUS", ".SH "));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An entry starts at a .TP whose next line is a .B tag; any other line is skipped.
    if (lines[i] != ".TP" || i + 1 == lines.size() || lines[i + 1].rfind(".B ", 0) != 0) continue;
    std::string text;
    std::size_t j = i + 2;
    for (; j < lines.size() && lines[j] != ".TP"; ++j) {
      std::string line = lines[j];
      if (line.rfind('.', 0) == 0) {
        // .B, .BR, .I and the like: their arguments, quotes taken off; the
        // alternating ones run their arguments together.
        const std::size_t space = line.find(' ');
        const std::string macro = line.substr(0, space);
        std::string words = space == std::string::npos ? "" : line.substr(space + 1);
        std::string joined;
        bool quoted = false;
        for (const char c : words) {
          if (c == '"') {
            quoted = !quoted;
          } else if (c != ' ' || quoted || macro.size() == 2) {
            joined += c;
          }
        }
        line = joined;
      }
      // Source lines are joined by one space, so a report line broken over several of them can
      // still match its pattern.
      text += (text.empty() ? "" : " ") + line;
    }
    // The order matters: "\e" comes last, because the backslash it leaves could otherwise pair
    // with the next character, turning "\e-" into "\-" and then "-".
    for (const auto& [escape, plain] : {std::pair<std::string, std::string>{"\\(dq", "\""},
                                        {"\\-", "-"},
                                        {"\\&", ""},
                                        {"\\e", "\\"}}) {
      for (std::size_t at; (at = text.find(escape)) != std::string::npos;) {
        text.replace(at, escape.size(), plain);
      }
    }
    entries.emplace_back(lines[i + 1].substr(3), text);
    // Steps back one line so that the loop's ++i lands on the .TP that ended this entry, which may
    // open the next.
    i = j - 1;
  }
  return entries;
}

TEST(OutcomeDocsTest, ReadmeTellsEveryOutcome) {
  const std::string readme = Read("README.md");
  const std::vector<ReadmeRow> rows = ReadmeRows(readme);
  for (const OutcomeRow& outcome : kOutcomes) {
    SCOPED_TRACE(outcome.name);
    // Several rows may share a status, so one match among them is enough.
    bool told = false;
    for (const ReadmeRow& row : rows) {
      if (row.status != std::to_string(outcome.status)) continue;
      switch (outcome.end) {
        case ReportEnd::kBanner:
          told |= row.report.find("usage banner") != std::string::npos;
          break;
        case ReportEnd::kLine:
          // The backticks are part of the search: the report line has to begin and end where the
          // cell's code span does, not just occur somewhere in it.
          told |= Holds(row.report, "`" + LastLinePattern(outcome) + "`");
          break;
        case ReportEnd::kAppended:
          told |= Holds(row.report, "`" + LastLinePattern(outcome) + "` added to");
          break;
        case ReportEnd::kNothing: told |= row.report.empty(); break;
      }
    }
    EXPECT_TRUE(told) << "no row of README's Outcomes with status " << outcome.status
                      << " and its report";
    if (outcome.end == ReportEnd::kBanner) {
      // The banner itself, in the block after the table.
      const std::string after = "The usage banner is these five lines:\n\n```\n";
      const std::size_t start = readme.find(after);
      // Stops the test here, since the position is used for arithmetic next.
      ASSERT_NE(start, std::string::npos);
      const std::size_t body = start + after.size();
      const std::string block = readme.substr(body, readme.find("\n```", body) - body);
      // The block is split at "\n" and the report at "\r\n", so only the lines are compared, not
      // their endings.
      EXPECT_EQ(LinesOf(block), LinesOf(std::string(outcome.report), "\r\n"));
    }
  }
}

TEST(OutcomeDocsTest, TheManPageTellsEveryOutcome) {
  const auto entries = ManEntries(Read("packaging/quorvel.1.in"));
  for (const OutcomeRow& outcome : kOutcomes) {
    SCOPED_TRACE(outcome.name);
    bool told = false;
    for (const auto& [status, text] : entries) {
      if (status != std::to_string(outcome.status)) continue;
      switch (outcome.end) {
        case ReportEnd::kBanner: told |= text.find("usage banner") != std::string::npos; break;
        case ReportEnd::kLine:
        // Both kinds share one check here; unlike README's cells, the entry isn't asked to say
        // that the line is added to something.
        case ReportEnd::kAppended: told |= Holds(text, LastLinePattern(outcome)); break;
        case ReportEnd::kNothing: told |= text.find("standard error") != std::string::npos; break;
      }
    }
    EXPECT_TRUE(told) << "no EXIT STATUS entry " << outcome.status << " with its report";
  }
}

// The reverse of the two tests above: they look for each outcome in the documents, this one looks
// up each documented status in the table. Statuses are compared as text, so "02" would not pass
// for "2".
TEST(OutcomeDocsTest, TheDocumentsTellNoOtherStatus) {
  std::set<std::string> statuses;
  for (const OutcomeRow& outcome : kOutcomes) statuses.insert(std::to_string(outcome.status));
  for (const ReadmeRow& row : ReadmeRows(Read("README.md"))) {
    EXPECT_EQ(statuses.count(row.status), 1u) << "README's Outcomes: " << row.status;
  }
  for (const auto& entry : ManEntries(Read("packaging/quorvel.1.in"))) {
    EXPECT_EQ(statuses.count(entry.first), 1u) << "EXIT STATUS: " << entry.first;
  }
}

// `call :check %ERRORLEVEL% STATUS CASE "LINE"`, the line quoted for find.
TEST(OutcomeDocsTest, EverySmokeCheckIsAnOutcome) {
  // The optional \r is for CRLF files, as LinesOf splits at "\n" alone.
  static const std::regex check(R"re(^call :check %ERRORLEVEL% (\d+) (\S+) "(.*)"\r?$)re");
  int checks = 0;
  for (const std::string& line : LinesOf(Read("tests/win32/smoke.cmd"))) {
    std::smatch match;
    if (!std::regex_match(line, match, check)) continue;
    ++checks;
    SCOPED_TRACE(match[2].str());
    // Undoes the doubling of quotes: `no ""x""` is compared as `no "x"`.
    const std::string text = std::regex_replace(match[3].str(), std::regex("\"\""), "\"");
    bool found = false;
    for (const OutcomeRow& outcome : kOutcomes) {
      // Status and line must belong to the same outcome, and regex_match wants the whole line, not
      // a part of it as Holds does.
      found |= match[1].str() == std::to_string(outcome.status) &&
               std::regex_match(text, std::regex(LastLinePattern(outcome)));
    }
    EXPECT_TRUE(found) << "status " << match[1] << " with \"" << text << "\" is no outcome";
  }
  // Without this, a change in how the checks are written that left none matching would let the
  // test pass having compared nothing.
  EXPECT_GT(checks, 0) << "smoke.cmd has no checks to read";
}

}  // namespace
}  // namespace quorvel
