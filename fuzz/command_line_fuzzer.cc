// Argument intake over arbitrary raw command lines.
//
// Input: one byte whose low bit picks double-byte stepping; when set, the
// lead-byte bounds (as GetCPInfo gives them) follow; the rest, up to its
// first zero byte, is the command line.
//
// Properties:
// - no item holds a double quote that stands as a character of its own;
// - no item is empty, and the line stops being read only at its end: the
//   same line followed by " Z" gives the same items and then Z (or Z joins
//   the quoted run, or the empty item, that the line ended in);
// - quoting each item and joining them gives back the same items, with
//   single-byte stepping, and with double-byte stepping when the lead bytes
//   are all 0x80 or above (as in every code page) and the line does not end
//   in a lone lead byte.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "names/code_page.h"
#include "names/command_line.h"

namespace {

using quorvel::CodePage;
using quorvel::SplitCommandLine;
using quorvel::fuzz::FuzzInput;

// The line in a heap block of exactly its size, so that a read past its
// terminating zero is caught.
std::vector<std::string> Split(const std::string& line, const CodePage& page) {
  std::unique_ptr<char[]> copy(new char[line.size() + 1]);
  std::memcpy(copy.get(), line.c_str(), line.size() + 1);
  return SplitCommandLine(copy.get(), page);
}

bool HasQuoteCharacter(const std::string& item, const CodePage& page) {
  for (const char* p = item.c_str(); *p != '\0';) {
    const char* after = page.Next(p);
    if (after - p == 1 && *p == '"') return true;
    p = after;
  }
  return false;
}

bool EndsInLoneLeadByte(const std::string& line, const CodePage& page) {
  const char* p = line.c_str();
  const char* last = p;
  while (*p != '\0') {
    last = p;
    p = page.Next(p);
  }
  return p - last == 1 && page.IsLeadByte(static_cast<unsigned char>(*last));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool double_byte = in.Byte() & 1;
  uint8_t bounds[12] = {};
  if (double_byte) quorvel::fuzz::ReadLeadByteBounds(in, bounds);
  const CodePage page = CodePage::FromLeadByteBounds(double_byte, bounds);
  bool leads_above_ascii = true;
  for (unsigned b = 0; b < 0x80; ++b) {
    if (page.IsLeadByte(static_cast<unsigned char>(b))) leads_above_ascii = false;
  }
  std::string line = in.Rest();
  line.resize(std::strlen(line.c_str()));  // a command line ends at its zero

  const std::vector<std::string> items = Split(line, page);
  for (const std::string& item : items) {
    FUZZ_CHECK(!item.empty());
    FUZZ_CHECK(!HasQuoteCharacter(item, page));
  }

  if (!leads_above_ascii || EndsInLoneLeadByte(line, page)) return 0;

  const std::vector<std::string> extended = Split(line + " Z", page);
  std::vector<std::string> cleanly = items, in_quotes = items, after_empty = items;
  cleanly.push_back("Z");
  // With no items, the program's own name is what takes " Z" in.
  if (!in_quotes.empty()) in_quotes.back() += " Z";
  after_empty.push_back(" Z");
  FUZZ_CHECK(extended == cleanly || extended == in_quotes || extended == after_empty);

  std::string joined = "prog";
  for (const std::string& item : items) joined += " \"" + item + "\"";
  FUZZ_CHECK(Split(joined, page) == items);
  return 0;
}
