// ResolveArgument and MakeDefaultLinkName over a fake file system and a
// fake current directory, which read names with the run's code page.
//
// Input, in order: a flags byte (double-byte flag; a share instead of a
// drive; a failed current-directory query; the counter near its limit;
// every name taken; 200 more bytes of padding for the current directory,
// for the argument); the lead-byte bounds; a padding length and a text for
// the current directory; a padding length and a text for the argument; how
// many numbered candidates are taken and whether every other one is a
// directory; the first counter's distance from the limit.
//
// Paddings of plain letters bring the current directory and the joined
// name near the 259/260/261-byte limits without long inputs.
//
// Properties:
// - an argument with a drive part comes back as typed, with no query;
// - any other is none exactly when the Os gave a limit as the reason;
// - a resolved name has at most 259 bytes and lies on the current
//   directory's drive or share, or names a device (\\.\nul); it is empty
//   when the current directory cannot be read into 261 bytes, and for a
//   plain argument it is the current directory, a backslash and the
//   argument exactly when that fits 259 bytes;
// - the default name is the numbered form of the org name, its number the
//   first counter or more, without leading zeros; every candidate before it
//   was asked and taken, it is free unless the counter stopped at its limit
//   (a candidate past the 260 bytes the existence test takes is never taken);
// - the search asks at most one candidate more than there are taken names:
//   no two candidates are made full into the same name.
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/link_names.h"
#include "fuzz/fuzz_support.h"
#include "names/code_page.h"
#include "names/file_name_rules.h"
#include "names/full_path_name.h"
#include "names/name_limits.h"
#include "tests/fake_os.h"

namespace {

using namespace quorvel;
using fuzz::FuzzInput;

constexpr int32_t kLast = std::numeric_limits<int32_t>::max();

// The fake file system, made with the code page of the run, and a bound on
// the default-name search: distinct candidates are distinct files, so the
// search never asks more than once past the taken names.
class FuzzOs : public FakeOs {
 public:
  FuzzOs(bool double_byte, const uint8_t (&bounds)[12])
      : page(CodePage::FromLeadByteBounds(double_byte, bounds)) {
    code_page.double_byte = double_byte;
    std::memcpy(code_page.lead_byte_bounds, bounds, sizeof bounds);
  }

  const CodePage page;
  bool every_name_taken = false;
  std::size_t query_limit = 0;

  std::string Full(std::string_view name) const { return UnlimitedFullName(name, cwd, page); }
  // IsExistingFile's answer, without asking (and so without counting).
  bool Taken(std::string_view name) const {
    const auto it = files.find(Full(name));
    return AnsiNameFits(name.size()) &&
           (every_name_taken || (it != files.end() && !it->second.directory));
  }
  void Add(const std::string& name, bool directory) { files[Full(name)] = Entry{directory, ""}; }

  // With the fake's limit: no name of more than 260 bytes is taken.
  LookupAnswer Lookup(std::string_view name) override {
    lookups.emplace_back(name);
    FUZZ_CHECK(lookups.size() <= query_limit);
    if (!AnsiNameFits(name.size())) return {NameKind::kMissing, NameLimit::Lookup(name.size())};
    if (every_name_taken) return {NameKind::kFile, {}};
    const auto it = files.find(Full(name));
    if (it == files.end()) return {NameKind::kMissing, {}};
    return {it->second.directory ? NameKind::kDirectory : NameKind::kFile, {}};
  }
};

bool IsPlain(std::string_view text) {
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '_' && c != '-') return false;
  }
  return true;
}

std::string Candidate(std::string_view org_link, int32_t n, const CodePage& page) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return WithTrailingBackslash(DirectoryPart(org_link, page), page) +
         StripExtension(NamePart(org_link, page), page) + "_HardLink" + std::string(digits, end) +
         ExtensionPart(org_link, page);
}

void CheckResolve(FuzzOs& os, std::string_view argument, bool cwd_fails) {
  os.log.clear();
  const NameAnswer answer = ResolveArgument(os, argument, os.page);
  const std::string resolved = answer.name.value_or(std::string());
  if (!DrivePart(argument).empty()) {
    FUZZ_CHECK(resolved == argument);
    FUZZ_CHECK(os.log.empty());
    return;
  }
  // Joined to the current directory, a name is never only spaces: a name
  // is none only for a limit, which comes with it.
  FUZZ_CHECK(answer.name.has_value() != static_cast<bool>(answer.limit));
  FUZZ_CHECK(resolved.size() < kFullNameBufferSize);
  if (cwd_fails || os.cwd.size() >= kCurrentDirectoryBufferSize) {
    FUZZ_CHECK(resolved.empty() && answer.limit.kind == NameLimit::kCurrentDirectory);
    FUZZ_CHECK(os.log.size() == 1);  // the directory query, and no full name
    return;
  }
  // A name whose last element is a device (nul, con.txt) is that device.
  if (fuzz::StartsWith(resolved, "\\\\.\\")) return;
  if (!resolved.empty()) {
    FUZZ_CHECK(EqualsIgnoreCase(DrivePart(resolved), DrivePart(os.cwd)));
  }
  // A plain argument under a current directory that is already in full form
  // is joined with one backslash and kept exactly when it fits.
  const std::string& cwd = os.cwd;
  if (!os.page.double_byte() && !argument.empty() && IsPlain(argument) &&
      UnlimitedFullName(cwd, cwd, os.page) == cwd) {
    const std::string expected = (cwd.back() == '\\' ? cwd : cwd + "\\") + std::string(argument);
    FUZZ_CHECK(resolved == (expected.size() <= 259 ? expected : std::string()));
  }
}

void CheckDefaultName(FuzzOs& os, std::string_view org_link, int32_t first) {
  os.lookups.clear();
  const std::string made = MakeDefaultLinkName(os, org_link, os.page, first);

  const CodePage& page = os.page;
  const std::string head = WithTrailingBackslash(DirectoryPart(org_link, page), page) +
                           StripExtension(NamePart(org_link, page), page) + "_HardLink";
  const std::string extension = ExtensionPart(org_link, page);
  FUZZ_CHECK(fuzz::StartsWith(made, head));
  FUZZ_CHECK(fuzz::EndsWith(made, extension));
  FUZZ_CHECK(made.size() >= head.size() + 1 + extension.size());
  const std::string_view digits =
      std::string_view(made).substr(head.size(), made.size() - head.size() - extension.size());
  FUZZ_CHECK(!digits.empty() && digits.size() <= 10 && digits[0] != '0');
  int64_t n = 0;
  for (char c : digits) {
    FUZZ_CHECK(c >= '0' && c <= '9');
    n = n * 10 + (c - '0');
  }
  const int32_t start = first < 1 ? 1 : first;
  FUZZ_CHECK(n >= start && n <= kLast);

  const std::vector<std::string> asked = os.lookups;
  FUZZ_CHECK(asked.size() == static_cast<std::size_t>(n - start + 1));
  for (int64_t k = start; k <= n; ++k) {
    const std::string& candidate = asked[static_cast<std::size_t>(k - start)];
    FUZZ_CHECK(candidate == Candidate(org_link, static_cast<int32_t>(k), page));
    const bool taken = os.Taken(candidate);
    if (k < n) {
      FUZZ_CHECK(taken);
    } else {
      FUZZ_CHECK(!taken || n == kLast);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const bool double_byte = flags & 1;
  const bool share = flags & 2;
  const bool cwd_fails = flags & 4;
  const bool near_limit = flags & 8;
  const bool all_taken = near_limit && (flags & 16);  // else two billion queries
  const bool cwd_over_256 = flags & 32;
  const bool argument_over_256 = flags & 64;
  uint8_t bounds[12];
  fuzz::ReadLeadByteBounds(in, bounds);
  const CodePage page = CodePage::FromLeadByteBounds(double_byte, bounds);

  // A current directory as the system gives one: full, and without a
  // trailing backslash unless it is a root.
  const std::size_t cwd_padding = in.Byte() + (cwd_over_256 ? 200u : 0u);
  std::string cwd_text = in.Text(48);
  cwd_text.resize(std::strlen(cwd_text.c_str()));  // the system answers a C string
  const std::string root = share ? "\\\\srv\\share\\" : "C:\\";
  std::string cwd = UnlimitedFullName(root + cwd_text, root, page);
  if (!fuzz::StartsWith(cwd, share ? "\\\\srv\\share" : "C:\\")) cwd = root;
  if (cwd_padding > 0) {
    if (cwd.back() != '\\') cwd += '\\';
    cwd.append(cwd_padding, 'p');
  }
  if (cwd.size() > 3 && cwd.back() == '\\') cwd.pop_back();

  const std::size_t argument_padding = in.Byte() + (argument_over_256 ? 200u : 0u);
  std::string argument = in.Text(64);
  argument.resize(std::strlen(argument.c_str()));  // so is an argument
  argument.append(argument_padding, 'a');

  const int taken = in.Byte() % 24;
  const bool taken_are_directories = in.Byte() & 1;
  const int32_t first = near_limit ? kLast - in.Byte() % 8 : 1;

  FuzzOs os(double_byte, bounds);
  os.every_name_taken = all_taken;
  os.query_limit = all_taken ? 8 : static_cast<std::size_t>(taken) + 1;
  os.cwd = cwd;
  os.cwd_fails = cwd_fails;

  CheckResolve(os, argument, cwd_fails);
  const std::string org_link = ResolveArgument(os, argument, page).name.value_or(std::string());
  for (int k = 0; k < taken && int64_t{first} + k <= kLast; ++k) {
    os.Add(Candidate(org_link, first + k, page), taken_are_directories && k % 2 == 1);
  }
  CheckDefaultName(os, org_link, first);
  CheckDefaultName(os, argument, first);
  return 0;
}
