/*
 * Makes a typed name full and finds a default name for a link. A name without a drive part is
 * joined to the current directory and put through the system's full-name service, and an empty
 * string tells that this failed. A default name is built from the original's own pieces and a
 * counter, which rises until the existence test finds no file there.
 */
#include "names/link_names.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "names/file_name_rules.h"
#include "platform/os.h"

namespace quorvel {

std::string ResolveArgument(Os& os, std::string_view argument, const CodePage& page) {
  // Returned exactly as typed, before the system is asked anything.
  if (!DrivePart(argument).empty()) return std::string(argument);

  char directory[kCurrentDirectoryBufferSize] = {};
  const uint32_t directory_length = os.CurrentDirectory(directory);
  // Zero is a failed query; more than 260 means the buffer holds nothing.
  if (directory_length == 0 || directory_length >= kCurrentDirectoryBufferSize) {
    return std::string();
  }
  // strnlen ends the text at its first zero byte and cannot run past the buffer.
  std::string joined = WithTrailingBackslash(
      std::string_view(directory, strnlen(directory, kCurrentDirectoryBufferSize)), page);
  joined.append(argument);

  char full[kFullNameBufferSize] = {};
  const uint32_t full_length = os.FullPathName(joined, page, full);
  // 259 bytes and the zero fill the buffer; a larger answer is no length of a name in it.
  if (full_length == 0 || full_length >= kFullNameBufferSize) return std::string();
  return std::string(full, full_length);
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
  for (int32_t n = std::max(first_counter, int32_t{1});; ++n) {
    // The largest int32_t has ten digits, so to_chars has room for each n.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    // Cuts off the last try's digits and extension: "a_HardLink9.txt" goes back to "a_HardLink"
    // before "10.txt" is added.
    candidate.resize(digits_at);
    candidate.append(digits, end);
    candidate += extension;
    // At the largest counter the candidate is returned even if a file has it, because ++n would
    // overflow.
    if (!IsExistingFile(os, candidate, page) || n == kLast) return candidate;
  }
}

bool IsExistingFile(Os& os, std::string_view name, const CodePage& page) {
  const uint32_t attributes = os.FileAttributes(name, page);
  // A directory counts as no file, and so does a name whose attributes cannot be read, whatever
  // the reason.
  return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

}  // namespace quorvel
