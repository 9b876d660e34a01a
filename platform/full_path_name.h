// The full-name service of Windows (GetFullPathNameA), done on text, for the
// platforms that have none.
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
// "\\?\..." is returned unchanged; "\\.\" is a root of its own.
#ifndef QUORVEL_PLATFORM_FULL_PATH_NAME_H_
#define QUORVEL_PLATFORM_FULL_PATH_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/command_line.h"

namespace quorvel {

// The full name, or the empty text for the empty name. `next` steps whole
// characters, so that a trail byte 0x5C is not taken for a backslash.
std::string FullPathText(std::string_view name, std::string_view current_directory,
                         CharStepper next);

// Answers as GetFullPathNameA(name, size, buffer): the length when the full
// name and its terminating zero fit `size` bytes, else the size needed with
// the buffer untouched; 0 for the empty name.
uint32_t FullPathNameInto(std::string_view name, std::string_view current_directory,
                          CharStepper next, char* buffer, uint32_t size);

// Whether FullPathText answers `name` itself, whatever the current
// directory: a letter, colon and backslash, then elements of which none but
// the last is empty and none ends in a dot, no slash and no zero byte, and a
// last byte that is no dot or space. A cheap test that spares the rewrite for names already full, such
// as each candidate of the default-name search; false only means "make it
// full to know":
//   "Z:\tmp\a_HardLink1.txt" => true   "Z:\d\" => true   "Z:\" => true
//   "Z:\a\..\b" => false   "Z:\a\\b" => false   "Z:\a.\b" => false
//   "Z:\a/b" => false   "Z:\b " => false   "a.txt" => false
bool IsAlreadyFull(const std::string& name, CharStepper next);

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_FULL_PATH_NAME_H_
