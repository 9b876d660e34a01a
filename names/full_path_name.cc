#include "names/full_path_name.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "names/name_limits.h"

namespace quorvel {
namespace {

// One character: a single byte, or a lead and a trail byte packed above 0xFF
// so that no comparison with a delimiter can match it.
using Char = uint32_t;
using Chars = std::vector<Char>;
constexpr Char kDouble = 0x10000;

Chars ToChars(std::string_view text, const CodePage& page) {
  // Stepping needs a terminating zero.
  const std::string copy(text);
  Chars chars;
  chars.reserve(copy.size());
  const char* p = copy.c_str();
  const char* end = p + copy.size();
  while (p < end) {
    const char* after = page.Next(p);
    if (after <= p || after > end) after = p + 1;
    if (after - p == 2) {
      chars.push_back(kDouble | Char{static_cast<unsigned char>(p[0])} << 8 |
                      Char{static_cast<unsigned char>(p[1])});
    } else {
      const Char c = static_cast<unsigned char>(*p);
      chars.push_back(c == '/' ? Char{'\\'} : c);
      after = p + 1;
    }
    p = after;
  }
  return chars;
}

std::string FromChars(const Chars& chars) {
  std::string text;
  text.reserve(chars.size());
  for (Char c : chars) {
    if (c & kDouble) text.push_back(static_cast<char>((c >> 8) & 0xFF));
    text.push_back(static_cast<char>(c & 0xFF));
  }
  return text;
}

bool IsSep(const Chars& s, std::size_t i) { return i < s.size() && s[i] == '\\'; }

// Where the part that ".." may not climb above ends: after "\\server\share\".
std::size_t AfterShare(const Chars& s) {
  std::size_t i = 2;
  while (i < s.size() && s[i] != '\\') ++i;
  while (IsSep(s, i)) ++i;
  while (i < s.size() && s[i] != '\\') ++i;
  while (IsSep(s, i)) ++i;
  return i;
}

Char Upper(Char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Removes "." and ".." elements, doubled backslashes and trailing dots and
// spaces from everything after `mark`.
void Collapse(Chars& s, std::size_t mark) {
  std::size_t w = std::max<std::size_t>(1, mark);
  if (w <= s.size()) {
    for (std::size_t r = w; r < s.size(); ++r) {
      if (s[r] != '\\' || s[w - 1] != '\\') s[w++] = s[r];
    }
    s.resize(w);
  }

  std::size_t p = mark;
  auto at = [&](std::size_t i) -> Char { return i < s.size() ? s[i] : 0; };
  auto erase = [&](std::size_t from, std::size_t to) {
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from),
            s.begin() + static_cast<std::ptrdiff_t>(std::min(to, s.size())));
  };
  auto back_to_element_start = [&](std::size_t& q) {
    while (q > mark && s[q - 1] != '\\') --q;
  };

  while (p < s.size()) {
    if (s[p] == '.') {
      if (at(p + 1) == '\\') {  // ".\"
        erase(p, p + 2);
        continue;
      }
      if (p + 1 == s.size()) {  // final "."
        if (p > mark) --p;
        s.resize(p);
        continue;
      }
      if (at(p + 1) == '.') {
        if (at(p + 2) == '\\') {  // "..\"
          const std::size_t next = p + 3;
          if (p > mark) {
            --p;
            back_to_element_start(p);
          }
          erase(p, next);
          continue;
        }
        if (p + 2 == s.size()) {  // final ".."
          if (p > mark) {
            --p;
            back_to_element_start(p);
            if (p > mark) --p;
          }
          s.resize(p);
          continue;
        }
      }
    }
    while (p < s.size() && s[p] != '\\') ++p;
    if (p < s.size()) {
      // An inner element loses one trailing dot.
      if (p > mark && s[p - 1] == '.') {
        erase(p - 1, p);
      } else {
        ++p;
      }
    }
  }
  while (p > mark && (s[p - 1] == ' ' || s[p - 1] == '.')) --p;
  s.resize(p);
}

// The device a name stands for wherever it lies, or nothing: the last
// element, up to its first dot or colon and without its trailing spaces,
// when that is AUX, CON, NUL, PRN, COM1-COM9, LPT1-LPT9, CONIN$ or CONOUT$
// in any case. Shares and "\\.\" names name none ("\\.\CON" is one already).
Chars DeviceName(const Chars& in) {
  if (IsSep(in, 0) && IsSep(in, 1)) return {};
  std::size_t start = (in.size() >= 2 && in[1] == ':') ? 2 : 0;
  for (std::size_t i = start; i < in.size(); ++i) {
    if (in[i] == '\\') start = i + 1;
  }
  std::size_t end = start;
  while (end < in.size() && in[end] != '.' && in[end] != ':') ++end;
  while (end > start && in[end - 1] == ' ') --end;
  const Chars device(in.begin() + static_cast<std::ptrdiff_t>(start),
                     in.begin() + static_cast<std::ptrdiff_t>(end));
  auto is = [&](const char* word) {
    if (device.size() < std::strlen(word)) return false;
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
      if (Upper(device[i]) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
  };
  const bool known =
      (device.size() == 3 && (is("AUX") || is("CON") || is("NUL") || is("PRN"))) ||
      (device.size() == 4 && (is("COM") || is("LPT")) && device[3] >= '1' && device[3] <= '9') ||
      (device.size() == 6 && is("CONIN$")) || (device.size() == 7 && is("CONOUT$"));
  return known ? device : Chars();
}

bool OnlySpaces(std::string_view name) {
  return name.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::size_t CharacterCount(std::string_view text, const CodePage& page) {
  return ToChars(text, page).size();
}

std::string UnlimitedFullName(std::string_view name, std::string_view current_directory,
                              const CodePage& page) {
  if (OnlySpaces(name)) return std::string();

  const Chars in = ToChars(name, page);
  const Chars device = DeviceName(in);
  if (!device.empty()) {
    Chars full = {'\\', '\\', '.', '\\'};
    full.insert(full.end(), device.begin(), device.end());
    return FromChars(full);
  }
  const Chars cwd = ToChars(current_directory, page);
  Chars full;
  std::size_t mark = 0;

  auto cwd_root = [&]() -> Chars {
    if (IsSep(cwd, 0) && IsSep(cwd, 1)) {
      Chars root(cwd.begin(), cwd.begin() + static_cast<std::ptrdiff_t>(AfterShare(cwd)));
      if (root.empty() || root.back() != '\\') root.push_back('\\');
      return root;
    }
    Chars root(cwd.begin(),
               cwd.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, cwd.size())));
    root.push_back('\\');
    return root;
  };
  auto under_cwd = [&](Chars::const_iterator from) {
    full = cwd;
    if (full.empty() || full.back() != '\\') full.push_back('\\');
    mark = cwd_root().size();
    full.insert(full.end(), from, in.end());
  };

  if (IsSep(in, 0) && IsSep(in, 1)) {
    // "\\.\" and "\\?\" are both the device root; "\\." and "\\?" alone name it.
    const bool device_root = in.size() >= 3 && (in[2] == '.' || in[2] == '?');
    if (device_root && in.size() == 3) {
      full = {'\\', '\\', '.', '\\'};
      mark = 4;
    } else if (device_root && IsSep(in, 3)) {
      full = in;
      mark = 4;
    } else {
      full = in;
      mark = AfterShare(in);
    }
  } else if (in.size() >= 2 && in[1] == ':') {
    if (IsSep(in, 2)) {
      full = in;
      mark = 3;
    } else if (cwd.size() >= 2 && cwd[1] == ':' && Upper(cwd[0]) == Upper(in[0])) {
      under_cwd(in.begin() + 2);
    } else {
      full = {in[0], ':', '\\'};
      full.insert(full.end(), in.begin() + 2, in.end());
      mark = 3;
    }
  } else if (IsSep(in, 0)) {
    full = cwd_root();
    mark = full.size();
    full.insert(full.end(), in.begin() + 1, in.end());
  } else {
    under_cwd(in.begin());
  }
  Collapse(full, std::min(mark, full.size()));
  return FromChars(full);
}

uint32_t FullNameIntoBuffer(std::string_view name, std::string_view current_directory,
                            const CodePage& page, char* buffer, uint32_t size) {
  const std::string full = UnlimitedFullName(name, current_directory, page);
  if (full.empty()) return 0;
  if (full.size() + 1 > size) return static_cast<uint32_t>(full.size() + 1);
  if (!AnsiNameFits(CharacterCount(name, page))) return 0;
  std::memcpy(buffer, full.data(), full.size());
  buffer[full.size()] = '\0';
  return static_cast<uint32_t>(full.size());
}

NameAnswer FullNameWithinLimits(std::string_view name, std::string_view current_directory,
                                const CodePage& page) {
  std::string full = UnlimitedFullName(name, current_directory, page);
  if (full.empty()) return {};
  if (!FullNameFits(full.size())) return {std::nullopt, NameLimit::FullName(full.size())};
  const std::size_t characters = CharacterCount(name, page);
  if (!AnsiNameFits(characters)) return {std::nullopt, NameLimit::Characters(characters)};
  return {std::move(full), {}};
}

bool IsAlreadyFull(const std::string& name, const CodePage& page) {
  // The rewrite keeps "X:\" and then only drops or changes what is tested
  // here: slashes, doubled backslashes, inner elements' final dots, and the
  // last element's final dots and spaces ("." and ".." end in a dot too).
  const char* const begin = name.c_str();
  const char* const end = begin + name.size();
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() < 3 || !is_letter(name[0]) || name[1] != ':' || name[2] != '\\') return false;
  for (const char* p = begin; p < begin + 3; ++p) {
    if (page.Next(p) != p + 1) return false;
  }
  char last = '\\';  // the byte before p, when it is a character of its own
  const char* last_element = begin + 3;
  // Most code pages step byte by byte: no call per byte then.
  const bool single_byte = !page.HasLeadBytes();
  for (const char* p = begin + 3; p < end;) {
    const char* after = single_byte ? p + 1 : page.Next(p);
    if (after <= p || after > end) after = p + 1;
    if (after - p == 1) {
      const char c = *p;
      if (c == '\0' || c == '/') return false;
      if (c == '\\' && (last == '\\' || last == '.')) return false;
      if (c == '\\') last_element = after;
      last = c;
    } else {
      last = 'x';  // a double-byte character is never a delimiter
    }
    p = after;
  }
  if (last == '.' || last == ' ') return false;
  // A device name is rewritten to the device wherever it lies. Every one
  // begins with one of these, so most names need no closer look.
  if (end - last_element < 3) return true;
  char head[3];
  for (int i = 0; i < 3; ++i) {
    head[i] = static_cast<char>(Upper(static_cast<unsigned char>(last_element[i])));
  }
  const std::string_view start(head, 3);
  if (start != "AUX" && start != "CON" && start != "NUL" && start != "PRN" && start != "COM" &&
      start != "LPT") {
    return true;
  }
  const std::size_t last_size = static_cast<std::size_t>(end - last_element);
  return DeviceName(ToChars(std::string_view(last_element, last_size), page)).empty();
}

}  // namespace quorvel
