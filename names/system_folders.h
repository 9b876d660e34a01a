// The folders that WOW64 shows a 32-bit program in place of others, as
// text: for such a program %windir%\System32 is %windir%\SysWOW64, and
// %windir%\Sysnative is the alias that names the real System32. With the
// redirection off, which is how the Win32 layer makes the calls that take a
// name, the alias names nothing; a name through it is then given as the
// System32 name it stands for. Plain bytes; the Windows directory is
// GetSystemWindowsDirectory's, in the same code page as the name.
#ifndef QUORVEL_NAMES_SYSTEM_FOLDERS_H_
#define QUORVEL_NAMES_SYSTEM_FOLDERS_H_

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A full name (GetFullPathName's, so without "." or ".." or doubled
// backslashes; "\\?\" may stand before it) with its Sysnative folder made
// System32, or none when it does not go through the alias:
//   "C:\Windows\Sysnative\a.txt", "C:\Windows"  => "C:\Windows\System32\a.txt"
//   "\\?\c:\windows\SYSNATIVE", "C:\Windows"   => "\\?\c:\windows\System32"
//   "C:\Windows\Sysnative2\a.txt", "C:\Windows" => none
//   "D:\Windows\Sysnative\a.txt", "C:\Windows"  => none
std::optional<std::string> WithoutSysnativeAlias(std::string_view full_name,
                                                 std::string_view windows_directory);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_SYSTEM_FOLDERS_H_
