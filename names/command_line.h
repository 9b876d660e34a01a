// Cutting a raw Windows command line into items: a pure rule of the names
// floor, which the Win32 layer calls down into with the system's line.
//
// - Before each item, bytes 1..32 and pairs of touching double quotes are
//   skipped, repeatedly.
// - An item runs to a byte 1..32 outside a quoted run, or to the end. A
//   double quote opens a quoted run that ends at the next double quote or at
//   the end; the quotes are dropped, and touching runs form one item:
//     a""b => ab     "C:\My Files\"x => C:\My Files\x
// - Backslash is an ordinary byte: "C:\dir\" keeps its backslash.
// - The line is stepped by whole characters of the code page, as CharNextA
//   steps it, so a double-byte character is never cut.
#ifndef QUORVEL_NAMES_COMMAND_LINE_H_
#define QUORVEL_NAMES_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "names/code_page.h"

namespace quorvel {

// The items after the first (the program's own name), up to the first empty
// item, which can only stand at the end of the line:
//   prog a "" b  => {a, b}      prog "" => {}      prog a " => {a}
std::vector<std::string> SplitCommandLine(const char* line, const CodePage& page);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_COMMAND_LINE_H_
