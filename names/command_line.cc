#include "names/command_line.h"

namespace quorvel {
namespace {

bool IsSeparator(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}

// Skips separators and touching pairs of double quotes, as often as they
// follow each other.
const char* SkipToItem(const char* p, const CodePage& page) {
  for (;;) {
    if (IsSeparator(*p)) {
      p = page.Next(p);
    } else if (p[0] == '"' && p[1] == '"') {
      p += 2;
    } else {
      return p;
    }
  }
}

// Cuts one item starting at `p`; answers the position after it.
const char* CutItem(const char* p, const CodePage& page, std::string* item) {
  bool quoted = false;
  while (*p != '\0') {
    if (*p == '"') {
      quoted = !quoted;
      p = page.Next(p);
      continue;
    }
    if (!quoted && IsSeparator(*p)) break;
    const char* after = page.Next(p);
    item->append(p, after);
    p = after;
  }
  return p;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* line, const CodePage& page) {
  std::vector<std::string> items;
  bool first = true;
  const char* p = line;
  for (;;) {
    p = SkipToItem(p, page);
    std::string item;
    p = CutItem(p, page, &item);
    if (first) {
      first = false;
      continue;
    }
    if (item.empty()) return items;
    items.push_back(std::move(item));
  }
}

}  // namespace quorvel
