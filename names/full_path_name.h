// The full-name service of Windows (GetFullPathNameA), done on text, for the
// platforms that have none (the POSIX layer) and for the fake. Pure: the
// current directory and the code page are handed in.
//
// Slashes read as backslashes. The name is placed under its root:
//   "X:\..." as it is          "\\server\share\..." as it is
//   "X:rest" under the current directory when that is on drive X, else under X:\ (the root)
//   "\rest" under the current directory's drive or share
//   "rest" under the current directory
// then runs of backslashes collapse to one (the two that open a share
// aside), "." and ".." elements are resolved without climbing above the
// root, a dot that ends an inner element is dropped, and so are the
// trailing dots and spaces of the last element:
//   cwd Z:\w: "a.txt" => "Z:\w\a.txt"   "..\..\x" => "Z:\x"   "a//b. " => "Z:\w\a\b"
//   "\\srv\share\..\x" => "\\srv\share\x"   "Z:\d\" => "Z:\d\"
// "\\.\" and "\\?\" open a root of their own, which ".." cannot climb
// above ("\\." and "\\?" alone are "\\.\"):
//   "\\?\C:\a\..\b" => "\\?\C:\b"   "\\.\C:\..\x" => "\\.\x"
// A name whose last element is a device (AUX, CON, NUL, PRN, COM1-9, LPT1-9,
// CONIN$, CONOUT$; in any case, before a dot or colon and trailing spaces)
// is that device, whatever its directory, except under a share:
//   "nul" => "\\.\nul"   "Z:\d\Con.txt" => "\\.\Con"   "lpt1: " => "\\.\lpt1"
// A name of nothing but spaces has no full name.
#ifndef QUORVEL_NAMES_FULL_PATH_NAME_H_
#define QUORVEL_NAMES_FULL_PATH_NAME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "names/code_page.h"
#include "names/name_limits.h"

namespace quorvel {

// Three answers of the same rewrite, which differ in their limits:
//   UnlimitedFullName     the rewrite alone, of any length
//   FullNameIntoBuffer    as GetFullPathNameA answers into a caller's buffer
//   FullNameWithinLimits  as an Os answers (Os::FullPathName): none unless it
//                         fits names/name_limits.h, and then the limit

// The full name of any length, or the empty text for a name of nothing or
// only spaces. Read by the characters of `page`, so that a trail byte 0x5C
// is not taken for a backslash.
//   cwd Z:\w: "a" => "Z:\w\a"   "  " => ""   "Z:\" + 300 x "a" => the same 303 bytes
std::string UnlimitedFullName(std::string_view name, std::string_view current_directory,
                              const CodePage& page);

// Answers as GetFullPathNameA(name, size, buffer): the length when the full
// name and its terminating zero fit `size` bytes, else the size needed with
// the buffer untouched; 0 when there is no full name. A name of more than
// 260 characters (MAX_PATH), which the ANSI call does not convert, answers 0
// too when its full name would fit:
//   cwd Z:\: "x\..\" x 60 + "y" (301 bytes) => 0
uint32_t FullNameIntoBuffer(std::string_view name, std::string_view current_directory,
                            const CodePage& page, char* buffer, uint32_t size);

// The full name as an Os answers it: FullNameIntoBuffer's into
// kFullNameBufferSize bytes, or none when that answers 0 or the size needed,
// with the limit that was passed: first the full name's bytes, then the
// characters of `name`:
//   cwd Z:\w: "a" => "Z:\w\a"   "" => none   "   " => none
//   a full name of 260 bytes => none, NameLimit::FullName(260)
//   "x\..\" x 60 + "y" (301 characters) => none, NameLimit::Characters(301)
NameAnswer FullNameWithinLimits(std::string_view name, std::string_view current_directory,
                                const CodePage& page);

// The characters of `text` as the ANSI calls convert them, stepped by
// `page`: a name of more than kMaxAnsiName of them is not converted at all.
//   "a\x95\\b" in cp932 => 3   "a\x95\\b" single-byte => 4
std::size_t CharacterCount(std::string_view text, const CodePage& page);

// Whether UnlimitedFullName answers `name` itself, whatever the current
// directory: a letter, colon and backslash, then elements of which none but
// the last is empty and none ends in a dot, no slash and no zero byte, a
// last byte that is no dot or space, and a last element that names no
// device. A cheap test that spares the rewrite for names already full, such
// as each candidate of the default-name search; false only means "make it
// full to know":
//   "Z:\tmp\a_HardLink1.txt" => true   "Z:\d\" => true   "Z:\" => true
//   "Z:\a\..\b" => false   "Z:\a\\b" => false   "Z:\a.\b" => false
//   "Z:\a/b" => false   "Z:\b " => false   "a.txt" => false   "Z:\d\nul.txt" => false
bool IsAlreadyFull(const std::string& name, const CodePage& page);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_FULL_PATH_NAME_H_
