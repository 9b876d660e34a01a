// Windows-form file names taken apart and put together on narrow text.
//
// Backslash separates directories, colon ends a drive, dot begins an
// extension; slash is an ordinary byte. Where the code page is double-byte, a
// delimiter byte that is the second byte of a character is not a delimiter.
// Positions are 1-based; 0 means "none". The names floor: nothing here
// touches the system or keeps state; the rules that must tell characters
// apart take the code page.
#ifndef QUORVEL_NAMES_FILE_NAME_RULES_H_
#define QUORVEL_NAMES_FILE_NAME_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "names/code_page.h"

namespace quorvel {

// The two delimiter sets the rules use.
inline constexpr std::string_view kPathDelimiters = "\\:";
inline constexpr std::string_view kExtensionDelimiters = ".\\:";

// Whether byte p (1..size) of text is the second byte of a double-byte
// character: false when the flag is off, for p = 1 or a zero byte; else
// whether the run of lead values just before p is odd.
bool IsTrailByte(std::string_view text, std::size_t p, const CodePage& page);

// Position of the last byte of text that is in `delimiters` and is not a
// trail byte (a trail byte skips its lead byte too); 0 when none.
std::size_t RightmostDelimiter(std::string_view delimiters, std::string_view text,
                               const CodePage& page);

// Drive prefix, on plain bytes:
//   "C:\dir\f" => "C:"   "1:x" => "1:"   "\\srv\share\d" => "\\srv\share"
//   "\\srv\" => "\\srv"   "\\" => "\\"   "\x" => ""   "dir/f" => ""
std::string DrivePart(std::string_view name);

// Up to and including the last backslash or colon:
//   "C:\dir\file.txt" => "C:\dir\"   "C:file" => "C:"   "file" => ""
std::string DirectoryPart(std::string_view name, const CodePage& page);

// After the last backslash or colon: "C:\dir\file.txt" => "file.txt".
std::string NamePart(std::string_view name, const CodePage& page);

// From the last dot after the last backslash or colon:
//   "a.b.c" => ".c"   "C:\dir.old\file" => ""   "C:\dir\.cfg" => ".cfg"
std::string ExtensionPart(std::string_view name, const CodePage& page);

// The name without ExtensionPart: "C:\dir\.cfg" => "C:\dir\".
std::string StripExtension(std::string_view name, const CodePage& page);

// The text ending in a backslash that stands as a character of its own:
//   "C:\work" => "C:\work\"   "C:\" => "C:\"   "" => "\"
// In code page 932, "C:\d\" 0x95 0x5C gets a backslash appended.
std::string WithTrailingBackslash(std::string_view text, const CodePage& page);

// Equal when only a..z and A..Z differ; plain bytes, lengths must match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_FILE_NAME_RULES_H_
