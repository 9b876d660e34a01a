#include "tests/differential/corpus.h"

namespace quorvel {
namespace {

// Roots that every tail is tried under: where the rules differ most.
const char* const kMainRoots[] = {"", "Z:\\", "\\\\srv\\share\\"};

// Every other way a name can begin; each is tried with the short tails.
// clang-format off
const char* const kOtherRoots[] = {
    "\\",          "/",           "z:\\",      "C:\\",       "c:/",         "Z:",
    "z:",          "C:",          "Q:",        "//srv/share/", "\\\\srv\\share", "\\\\srv/share/",
    "\\\\.\\",     "//./",        "\\\\?\\",   "//?/",       "\\\\.\\C:\\",  "\\\\?\\C:\\",
    "\\\\?\\UNC\\srv\\share\\",
};
// clang-format on

// clang-format off
const char* const kTails[] = {
    // plain
    "", "a", "a\\b", "a.txt", "a\\b\\c.d",
    // dot elements
    ".", "..", "...", "....", ".\\a", "..\\a", "...\\a", "..\\..\\a", "..\\..\\..\\..\\a",
    "a\\.", "a\\..", "a\\...", "a\\..\\..", "a\\..\\..\\..\\b", "a\\.\\.\\b", "a\\..\\b\\..\\c",
    ".a", "..a", "a..b", ".\\", "..\\", "a\\..\\", "a\\.\\",
    // dots and spaces that end an element
    "a.", "a..", "a...", "a. .", "a . ", "a ", "a.\\b", "a..\\b", "a...\\b", "a. \\b", "a \\b",
    "a.\\b.", "a.b.\\c", ". a", " a", " ", "a\\ \\b", "a\\. \\b", "a\\ .\\b", "a\\.. \\b",
    // separators
    "a\\", "a\\\\", "a\\\\\\b", "a//b", "a/\\/b", "\\a", "\\\\a", "/a", "a/", "a\\/",
    // characters that are only bytes here
    "a*b", "a?b", "a:b", "a\tb", "\xe9t\xe9", "a\\\xe9.\\b",
};
// clang-format on

// The tails tried under kOtherRoots.
// clang-format off
const char* const kShortTails[] = {
    "", "a", ".", "..", "..\\a", "..\\..\\a", "a\\..", "a\\..\\..", "a.\\b", "a. ", "a\\\\b", "a/b",
};
// clang-format on

// Names that stand on their own.
// clang-format off
const char* const kSingles[] = {
    // nothing, or only spaces
    "", " ", "   ", " a", "\t",
    // a drive alone
    "C:", "Z:", "z:", "C:\\", "c:", "Q:\\..", ":", "::", ":x", "1:x", "\xe9:x",
    // a share, a server, prefixes alone
    "\\\\", "\\\\\\", "\\\\srv", "\\\\srv\\", "\\\\srv\\\\share", "\\\\srv\\share", "\\\\srv\\share\\",
    "\\\\srv\\share\\\\", "\\\\srv\\..", "\\\\srv\\share\\..\\..\\x", "\\\\srv\\share.\\x", "\\\\.",
    "\\\\?", "\\\\.\\", "\\\\?\\", "\\\\.x", "\\\\?x", "\\\\..\\x", "\\\\.\\..", "\\\\?\\..",
    "\\\\?\\C:\\..", "\\\\.\\C:\\..\\..\\x", "\\\\?\\C:", "\\\\?\\C:\\a.",
    // device names
    "nul", "NUL", "Nul.txt", "con", "aux", "prn", "com1", "COM9", "lpt1", "LPT9.log", "com0",
    "lpt0", "com10", "nul:", "nul :", "nul  ", "nul .txt", "nul.a.b", "lpt3:x", "a\\nul",
    "Z:\\dir\\con.txt", "Z:nul", "C:\\x\\aux.", "\\aux", "..\\prn", "\\\\srv\\share\\nul",
    "\\\\.\\nul", "\\\\.\\con", "\\\\.\\CON", "\\\\?\\nul", "nul\\x", "nul\\", "nula", "anul",
    "conin$", "conout$", "CONOUT$.txt",
};
// clang-format on

// Exactly `size` bytes of directory elements: letters and single backslashes,
// neither beginning nor ending with a backslash.
std::string Filler(std::size_t size) {
  std::string text;
  while (text.size() < size) text += (text.size() % 10 == 9) ? '\\' : 'd';
  if (!text.empty() && text.back() == '\\') text.back() = 'e';
  return text;
}

// `count` times "x\..\", which resolves to nothing.
std::string Climbs(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "x\\..\\";
  return text;
}

void AddLong(std::vector<CorpusName>& corpus, std::string_view current_directory) {
  std::string base(current_directory);
  if (base.empty() || base.back() != '\\') base += '\\';

  for (const std::size_t size : {258u, 259u, 260u, 261u}) {
    const std::string bytes = " " + std::to_string(size) + " bytes";
    corpus.push_back({"relative, full name" + bytes, Filler(size - base.size())});
    corpus.push_back({"drive absolute, full name" + bytes, "Z:\\" + Filler(size - 3)});
    corpus.push_back({"share, full name" + bytes, "\\\\srv\\share\\" + Filler(size - 12)});
    corpus.push_back({"device, full name" + bytes, "\\\\.\\" + Filler(size - 4)});
    corpus.push_back({"rooted, full name" + bytes, "\\" + Filler(size - 3)});
    // The dots go, so the name is longer than its full name.
    corpus.push_back({"trailing dots, full name" + bytes, Filler(size - base.size()) + "..."});
    corpus.push_back({"final .., full name" + bytes, Filler(size - base.size()) + "\\sub\\.."});
  }
  // Names near the 260-byte limit on what the ANSI call converts, whose full
  // names are short.
  for (const std::size_t size : {259u, 260u, 261u, 262u}) {
    const std::string bytes = " " + std::to_string(size) + " bytes";
    corpus.push_back({"drive absolute, name" + bytes + ", full name short",
                      "Z:\\" + Climbs(40) + Filler(size - 3 - 200)});
    corpus.push_back(
        {"relative, name" + bytes + ", full name short", Climbs(40) + Filler(size - 200)});
  }
}

}  // namespace

std::vector<CorpusName> FullNameCorpus(std::string_view current_directory) {
  std::vector<CorpusName> corpus;
  auto add = [&](const std::string& name) { corpus.push_back({name, name}); };
  for (const char* root : kMainRoots) {
    for (const char* tail : kTails) add(std::string(root) + tail);
  }
  for (const char* root : kOtherRoots) {
    for (const char* tail : kShortTails) add(std::string(root) + tail);
  }
  for (const char* single : kSingles) add(single);
  AddLong(corpus, current_directory);

  // A name built twice is asked once.
  std::vector<CorpusName> unique;
  for (CorpusName& entry : corpus) {
    bool seen = false;
    for (const CorpusName& kept : unique) seen = seen || kept.name == entry.name;
    if (!seen) unique.push_back(std::move(entry));
  }
  return unique;
}

}  // namespace quorvel
