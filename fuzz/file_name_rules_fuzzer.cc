// The file-name text rules over arbitrary bytes.
//
// Input: one byte whose low bit is the double-byte flag; the lead-byte
// bounds (as GetCPInfo gives them); one byte used as a third delimiter set;
// the rest, zero bytes included, is the name.
//
// Properties:
// - CodePage::FromLeadByteBounds keeps the flag and holds exactly the values
//   of the pairs before the first pair of two zeros, and nothing when the
//   flag is off;
// - IsTrailByte, and CodePage::Next up to the first zero byte, agree with
//   reading the name forwards, a lead byte taking the next nonzero byte as
//   its second (when zero is not a lead value);
// - RightmostDelimiter answers 0 or a nonzero delimiter that is not a trail
//   byte; when no delimiter value is a lead value, the last such one;
// - DirectoryPart + NamePart and StripExtension + ExtensionPart are the
//   name; an extension begins with a dot and lies within the name part;
// - DrivePart is a prefix, empty exactly when the name has neither a colon
//   as its second byte nor two leading backslashes;
// - WithTrailingBackslash appends at most one backslash and ends in one;
// - EqualsIgnoreCase folds a..z and nothing else.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "names/file_name_rules.h"

namespace {

using namespace quorvel;
using fuzz::FuzzInput;

// Trail bytes found by stepping from the start, positions 1-based.
std::vector<bool> TrailBytesReadForwards(std::string_view name, const CodePage& page) {
  std::vector<bool> trail(name.size() + 1, false);
  std::size_t p = 1;
  while (p <= name.size()) {
    const unsigned char b = static_cast<unsigned char>(name[p - 1]);
    if (page.double_byte() && page.IsLeadByte(b) && p < name.size() && name[p] != '\0') {
      trail[p + 1] = true;
      p += 2;
    } else {
      p += 1;
    }
  }
  return trail;
}

void CheckRightmostDelimiter(std::string_view delimiters, std::string_view name,
                             const CodePage& page, const std::vector<bool>* trail) {
  auto is_delimiter = [&](std::size_t p) {
    return name[p - 1] != '\0' && delimiters.find(name[p - 1]) != std::string_view::npos;
  };
  const std::size_t found = RightmostDelimiter(delimiters, name, page);
  FUZZ_CHECK(found <= name.size());
  if (found > 0) {
    FUZZ_CHECK(is_delimiter(found));
    FUZZ_CHECK(!IsTrailByte(name, found, page));
  }

  // Passing over a trail byte also passes over its lead byte; only a
  // delimiter value that is a lead value can stand there unseen.
  bool delimiter_is_lead = false;
  for (char d : delimiters) delimiter_is_lead |= page.IsLeadByte(static_cast<unsigned char>(d));
  if (trail == nullptr || (page.double_byte() && delimiter_is_lead)) return;
  std::size_t last = 0;
  for (std::size_t p = name.size(); p >= 1 && last == 0; --p) {
    if (is_delimiter(p) && !(*trail)[p]) last = p;
  }
  FUZZ_CHECK(found == last);
}

std::string FlipCase(std::string_view text) {
  std::string flipped(text);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return flipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool double_byte = in.Byte() & 1;
  uint8_t bounds[12];
  fuzz::ReadLeadByteBounds(in, bounds);
  const char extra_delimiter[2] = {static_cast<char>(in.Byte()), '\0'};
  const std::string name_bytes = in.Rest();
  const std::string_view name = name_bytes;

  const CodePage page = CodePage::FromLeadByteBounds(double_byte, bounds);
  FUZZ_CHECK(page.double_byte() == double_byte);
  std::vector<bool> lead(256, false);
  for (int i = 0; double_byte && i < 12; i += 2) {
    if (bounds[i] == 0 && bounds[i + 1] == 0) break;
    for (unsigned b = bounds[i]; b <= bounds[i + 1]; ++b) lead[b] = true;
  }
  bool any_lead = false;
  for (unsigned b = 0; b < 256; ++b) {
    FUZZ_CHECK(page.IsLeadByte(static_cast<unsigned char>(b)) == lead[b]);
    any_lead |= lead[b];
  }
  FUZZ_CHECK(page.HasLeadBytes() == any_lead);

  // Reading forwards stops at a zero byte, which the rules read as a lead
  // value when a pair starts at zero; the comparison leaves that set out.
  std::vector<bool> trail = TrailBytesReadForwards(name, page);
  const bool forwards_comparable = !(page.double_byte() && page.IsLeadByte(0));
  if (forwards_comparable) {
    // Each test looks back over its run of lead values: keep long names cheap.
    const std::size_t from = name.size() > 600 ? name.size() - 300 : 1;
    for (std::size_t p = from; p <= name.size(); ++p)
      FUZZ_CHECK(IsTrailByte(name, p, page) == trail[p]);
  }
  // CharNextA's stepping agrees with the same reading up to the first zero.
  if (forwards_comparable) {
    const char* const text = name_bytes.c_str();
    for (const char* at = text; *at != '\0';) {
      const char* next = page.Next(at);
      FUZZ_CHECK(next == at + 1 || next == at + 2);
      const std::size_t second = static_cast<std::size_t>(at - text) + 2;  // 1-based
      FUZZ_CHECK((next == at + 2) == (second <= name.size() && trail[second]));
      at = next;
    }
  }
  const std::vector<bool>* model = forwards_comparable ? &trail : nullptr;
  CheckRightmostDelimiter(kPathDelimiters, name, page, model);
  CheckRightmostDelimiter(kExtensionDelimiters, name, page, model);
  CheckRightmostDelimiter(std::string_view(extra_delimiter, 1), name, page, model);

  const std::string directory = DirectoryPart(name, page);
  const std::string name_part = NamePart(name, page);
  FUZZ_CHECK(directory + name_part == name);
  FUZZ_CHECK(directory.empty() || directory.back() == '\\' || directory.back() == ':');

  const std::string stem = StripExtension(name, page);
  const std::string extension = ExtensionPart(name, page);
  FUZZ_CHECK(stem + extension == name);
  FUZZ_CHECK(extension.empty() || extension.front() == '.');
  bool delimiter_is_lead = false;
  for (char d : kExtensionDelimiters)
    delimiter_is_lead |= page.IsLeadByte(static_cast<unsigned char>(d));
  if (!(page.double_byte() && delimiter_is_lead)) FUZZ_CHECK(extension.size() <= name_part.size());

  const std::string drive = DrivePart(name);
  FUZZ_CHECK(fuzz::StartsWith(name, drive));
  const bool has_drive =
      name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
  FUZZ_CHECK(drive.empty() != has_drive);
  FUZZ_CHECK(drive.empty() || drive.size() >= 2);

  const std::string with_backslash = WithTrailingBackslash(name, page);
  FUZZ_CHECK(with_backslash == name || with_backslash == std::string(name) + "\\");
  FUZZ_CHECK(with_backslash.back() == '\\');

  FUZZ_CHECK(EqualsIgnoreCase(name, name));
  FUZZ_CHECK(EqualsIgnoreCase(name, FlipCase(name)));
  FUZZ_CHECK(!EqualsIgnoreCase(name, std::string(name) + "x"));
  if (!name.empty()) {
    // Changing one byte into one that is not its other case breaks equality.
    std::string changed(name);
    const std::size_t at = static_cast<unsigned char>(extra_delimiter[0]) % changed.size();
    const char before = changed[at];
    changed[at] = static_cast<char>(before ^ 0x01);
    FUZZ_CHECK(!EqualsIgnoreCase(name, changed));
  }
  return 0;
}
