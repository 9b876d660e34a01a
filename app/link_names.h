// The two names the link command works with, built from the text rules and
// three queries of the Os: current directory, full name, what a name is.
// The limits on the queries' answers are those of names/name_limits.h, and
// the Os says which kept it from a name.
#ifndef QUORVEL_APP_LINK_NAMES_H_
#define QUORVEL_APP_LINK_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "names/name_limits.h"

namespace quorvel {

class CodePage;
class Os;

// The name to use for one command-line argument.
// An argument with a drive part is returned as typed, neither made full nor
// tested:  "C:\a\..\b.txt" => "C:\a\..\b.txt",  "\\srv\share\x" => same.
// Otherwise it is appended to the current directory (with one trailing
// backslash) and made full:  cwd C:\work, "a.txt" => full of "C:\work\a.txt";
// cwd C:\work, "\x" => full of "C:\work\\x".
// None when the Os answers no current directory (none, or longer than 260
// bytes) or no full name (none, or longer than 259 bytes), with the limit
// the Os gave as the reason: such a name is then empty for the checks that
// follow, and the limit is told on standard error.
//   cwd of 300 bytes, "a.txt" => none, NameLimit::CurrentDirectory(300)
NameAnswer ResolveArgument(Os& os, std::string_view argument, const CodePage& page);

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
