/*
 * Compares the start of a full name with the Windows directory plus the alias, ignoring case, and
 * on a match rebuilds the name around the real folder.
 */
#include "names/system_folders.h"

#include "names/file_name_rules.h"

namespace quorvel {

std::optional<std::string> WithoutSysnativeAlias(std::string_view full_name,
                                                 std::string_view windows_directory) {
  constexpr std::string_view kLongPrefix = "\\\\?\\";
  constexpr std::string_view kAlias = "\\Sysnative";
  constexpr std::string_view kReal = "\\System32";
  std::string_view rest = full_name;
  const std::size_t prefix =
      rest.substr(0, kLongPrefix.size()) == kLongPrefix ? kLongPrefix.size() : 0;
  rest.remove_prefix(prefix);
  // A drive root ("C:\") keeps its backslash; the folder's own text has none.
  if (!windows_directory.empty() && windows_directory.back() == '\\') {
    windows_directory.remove_suffix(1);
  }
  // Counted without the long prefix: "C:\Windows" gives 10 + 10 = 20, and a byte at 20 must be a
  // backslash, which rules out "Sysnative2".
  const std::size_t folder = windows_directory.size() + kAlias.size();
  if (windows_directory.empty() || rest.size() < folder ||
      !EqualsIgnoreCase(rest.substr(0, folder),
                        std::string(windows_directory) + std::string(kAlias)) ||
      (rest.size() > folder && rest[folder] != '\\')) {
    return std::nullopt;
  }
  // The prefix and the Windows directory keep the spelling of the name itself.
  std::string name(full_name.substr(0, prefix + windows_directory.size()));
  name += kReal;
  name += rest.substr(folder);
  return name;
}

}  // namespace quorvel
