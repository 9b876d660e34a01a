/*
 * Turns a command-line argument into a usable name and searches for a free default link name by
 * asking the Os about one numbered candidate after another. Nothing is kept between calls, and a
 * candidate is free only at the moment of its lookup.
 */
#include "app/link_names.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "names/file_name_rules.h"
#include "platform/os.h"

namespace quorvel {

namespace {

// The argument under the current directory, as it is handed to be made full.
std::string Joined(const std::string& directory, std::string_view argument, const CodePage& page) {
  std::string joined = WithTrailingBackslash(directory, page);
  joined.append(argument);
  return joined;
}

}  // namespace

NameAnswer ResolveArgument(Os& os, std::string_view argument, const CodePage& page) {
  if (!DrivePart(argument).empty()) return {std::string(argument), {}};

  NameAnswer directory = os.CurrentDirectory();
  // Passes the directory's limit on as the reason; the full name is then not queried.
  if (!directory.name) return directory;
  return os.FullPathName(Joined(*directory.name, argument, page));
}

std::string MakeDefaultLinkName(Os& os, std::string_view org_link, const CodePage& page) {
  return MakeDefaultLinkName(os, org_link, page, 1);
}

std::string MakeDefaultLinkName(Os& os, std::string_view org_link, const CodePage& page,
                                int32_t first_counter) {
  // Every candidate shares its first four pieces and its last; only the
  // digits between them change.
  std::string candidate = WithTrailingBackslash(DirectoryPart(org_link, page), page);
  candidate += StripExtension(NamePart(org_link, page), page);
  candidate += "_HardLink";
  const std::size_t digits_at = candidate.size();
  const std::string extension = ExtensionPart(org_link, page);

  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  // A start of zero or below counts as 1.
  for (int32_t n = std::max(first_counter, int32_t{1});; ++n) {
    // The largest counter has 10 digits, so the conversion always fits and its error code is not
    // read.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    // Cuts off the previous digits and extension: "a_HardLink9.txt" shrinks to "a_HardLink" before
    // "10.txt" is added.
    candidate.resize(digits_at);
    candidate.append(digits, end);
    candidate += extension;
    if (!IsExistingFile(os, candidate) || n == kLast) return candidate;
  }
}

// A directory answers false, so the search can settle on a directory's name.
bool IsExistingFile(Os& os, std::string_view name) {
  return os.Lookup(name).kind == NameKind::kFile;
}

}  // namespace quorvel
