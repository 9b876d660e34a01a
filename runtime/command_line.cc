#include "runtime/command_line.h"

namespace quorvel {
namespace {

bool IsSeparator(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}

// Skips separators and touching pairs of double quotes, as often as they
// follow each other.
const char* SkipToItem(const char* p, CharStepper next) {
  for (;;) {
    if (IsSeparator(*p)) {
      p = next(p);
    } else if (p[0] == '"' && p[1] == '"') {
      p += 2;
    } else {
      return p;
    }
  }
}

// Cuts one item starting at `p`; answers the position after it.
const char* CutItem(const char* p, CharStepper next, std::string* item) {
  bool quoted = false;
  while (*p != '\0') {
    if (*p == '"') {
      quoted = !quoted;
      p = next(p);
      continue;
    }
    if (!quoted && IsSeparator(*p)) break;
    const char* after = next(p);
    item->append(p, after);
    p = after;
  }
  return p;
}

}  // namespace

const char* NextSingleByteChar(const char* p) { return *p == '\0' ? p : p + 1; }

std::vector<std::string> SplitCommandLine(const char* line, CharStepper next) {
  std::vector<std::string> items;
  bool first = true;
  const char* p = line;
  for (;;) {
    p = SkipToItem(p, next);
    std::string item;
    p = CutItem(p, next, &item);
    if (first) {
      first = false;
      continue;
    }
    if (item.empty()) return items;
    items.push_back(std::move(item));
  }
}

}  // namespace quorvel
