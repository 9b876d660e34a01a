// The two names the link command works with, built from the text rules and
// three queries of the Os: current directory, full name, what a name is.
// The limits on the queries' answers are those of names/name_limits.h.
#ifndef QUORVEL_APP_LINK_NAMES_H_
#define QUORVEL_APP_LINK_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class CodePage;
class Os;

// The name to use for one command-line argument.
// An argument with a drive part is returned as typed, neither made full nor
// tested:  "C:\a\..\b.txt" => "C:\a\..\b.txt",  "\\srv\share\x" => same.
// Otherwise it is appended to the current directory (with one trailing
// backslash) and made full:  cwd C:\work, "a.txt" => full of "C:\work\a.txt";
// cwd C:\work, "\x" => full of "C:\work\\x".
// Empty when the Os answers no current directory (none, or longer than 260
// bytes) or no full name (none, or longer than 259 bytes): such a name then
// fails the checks that follow.
std::string ResolveArgument(Os& os, std::string_view argument, const CodePage& page);

// Why a name the run cannot use is so, when it is a limit, for people:
//   kCurrentDirectory  ResolveArgument had no current directory (longer than
//                      260 bytes, or not to be read); length 0
//   kFullName          the full name would be `length` bytes, more than the
//                      `limit` of 259
//   kCharacters        the name, joined to the current directory, has
//                      `length` characters, more than the 260 that are made
//                      full
//   kLookup            a name with a drive part of `length` bytes, more than
//                      the 260 the existence test takes
struct NameLimit {
  enum Kind { kCurrentDirectory, kFullName, kCharacters, kLookup } kind;
  std::size_t length;
  std::size_t limit;
};

// The limit that made ResolveArgument answer empty for `argument`, none
// when it was no limit (a name of nothing but spaces, say). Asks the Os
// again only for the current directory:
//   cwd C:\w (300 bytes): "a.txt" => {kCurrentDirectory, 0, 260}
//   cwd C:\w: 260 x "a" => {kFullName, 265, 259}
std::optional<NameLimit> FullNameLimit(Os& os, std::string_view argument, const CodePage& page);

// The limit that keeps the existence test from finding `name`, which has a
// drive part, or none: more than 260 bytes and more than 260 characters
// (the POSIX layer counts the one, Windows the other):
//   "C:\" + 300 x "a" => {kLookup, 303, 260}
//   cp932: "C:\" + 150 x "\x95\x5C" => none (150 characters)
std::optional<NameLimit> LookupLimit(const std::string& name, const CodePage& page);

// The first name DirectoryPart\ + StripExtension(NamePart) + "_HardLink" + n
// + ExtensionPart, for n = 1, 2, ..., that is not an existing file:
//   "C:\dir\archive.tar.gz" => "C:\dir\archive.tar_HardLink1.gz"
//   "C:\dir\.cfg" => "C:\dir\_HardLink1.cfg"   "C:foo" => "C:\foo_HardLink1"
//   "" => "\_HardLink1"
// The counter is a signed 32-bit integer; the search stops at 2147483647 and
// answers that candidate even when it is taken, so the existing-name check
// reports it instead of the counter overflowing.
std::string MakeDefaultLinkName(Os& os, std::string_view org_link, const CodePage& page);
// The same search from `first_counter` on (the tool starts at 1), so that a
// test can reach the limit without two billion queries.
std::string MakeDefaultLinkName(Os& os, std::string_view org_link, const CodePage& page,
                                int32_t first_counter);

// Whether name is an existing file that is not a directory, by one Lookup
// with the name unchanged.
bool IsExistingFile(Os& os, std::string_view name);

}  // namespace quorvel

#endif  // QUORVEL_APP_LINK_NAMES_H_
