/*
 * Takes file names apart by one backward search, RightmostDelimiter, whose answer serves both as
 * the length of the front part and as the offset of the rest. DirectoryPart and NamePart cut at
 * the same place, as do StripExtension and ExtensionPart, so each pair joined gives the name back.
 * DrivePart and EqualsIgnoreCase work on plain bytes and need no code page.
 */
#include "names/file_name_rules.h"

namespace quorvel {
namespace {

// Needs p in 1..size. The unsigned result matters: a negative char would be no valid index into a
// lead-byte or delimiter set.
unsigned char ByteAt(std::string_view text, std::size_t p) {
  return static_cast<unsigned char>(text[p - 1]);
}

}  // namespace

bool IsTrailByte(std::string_view text, std::size_t p, const CodePage& page) {
  if (!page.double_byte()) return false;
  if (p <= 1 || p > text.size() || ByteAt(text, p) == 0) return false;
  std::size_t run = 0;
  // The byte before the run is no lead value, so a character ends there and the run starts a new
  // one. Its bytes then pair up: in 95 95 5C the 5C stands alone, in 95 5C it is the second half.
  for (std::size_t q = p - 1; q >= 1 && page.IsLeadByte(ByteAt(text, q)); --q) ++run;
  return run % 2 == 1;
}

std::size_t RightmostDelimiter(std::string_view delimiters, std::string_view text,
                               const CodePage& page) {
  // A set of 256 bits: the top two bits of a byte choose the word, the low six the bit. Backslash,
  // 0x5C, is bit 28 of word 1.
  uint64_t is_delimiter[4] = {};
  for (const char c : delimiters) {
    const unsigned char b = static_cast<unsigned char>(c);
    is_delimiter[b >> 6] |= uint64_t{1} << (b & 63);
  }
  // The trail-byte test of IsTrailByte, remembering the run of lead values
  // it found: a later test inside that run counts from the run's known
  // start, so that no byte is looked at twice and a long run costs once.
  std::size_t run_first = 0;  // bytes run_first..run_last are lead values,
  std::size_t run_last = 0;   // and byte run_first - 1 is none (or absent)
  auto lead_run_before = [&](std::size_t p) -> std::size_t {
    // With a known run 3..8 and p = 7, the lead values before p are bytes 3 to 6, so the answer is
    // 4.
    if (run_last != 0 && p - 1 >= run_first && p - 1 <= run_last) return p - run_first;
    std::size_t q = p - 1;
    while (q >= 1 && page.IsLeadByte(ByteAt(text, q))) --q;
    if (q < p - 1) {
      run_first = q + 1;
      run_last = p - 1;
    }
    return p - 1 - q;
  };

  std::size_t p = text.size();
  while (p >= 1) {
    const unsigned char b = ByteAt(text, p);
    if (b != 0 && ((is_delimiter[b >> 6] >> (b & 63)) & 1) != 0) {
      // An odd run has at least one byte, so p is 2 or more here and stepping back by two cannot
      // wrap below zero.
      const bool trail = page.double_byte() && p > 1 && lead_run_before(p) % 2 == 1;
      if (!trail) return p;
      // The trail byte and its lead byte are passed over together.
      p -= 2;
      continue;
    }
    --p;
  }
  return 0;
}

std::string DrivePart(std::string_view name) {
  const std::size_t length = name.size();
  if (length >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  if (length >= 2 && name[0] == '\\' && name[1] == '\\') {
    // Starts after the two leading backslashes and stops on the second further one. In
    // "\\srv\share\d" that is byte 12, and the step back leaves 11 bytes, "\\srv\share". For a
    // bare "\\" i stays 3, past the end, and substr cuts it to two.
    std::size_t i = 3;
    int count = 0;
    while (i < length && count < 2) {
      if (ByteAt(name, i) == '\\') ++count;
      if (count < 2) ++i;
    }
    if (i <= length && ByteAt(name, i) == '\\') --i;
    return std::string(name.substr(0, i));
  }
  return std::string();
}

std::string DirectoryPart(std::string_view name, const CodePage& page) {
  return std::string(name.substr(0, RightmostDelimiter(kPathDelimiters, name, page)));
}

std::string NamePart(std::string_view name, const CodePage& page) {
  return std::string(name.substr(RightmostDelimiter(kPathDelimiters, name, page)));
}

std::string ExtensionPart(std::string_view name, const CodePage& page) {
  // The path delimiters are in the set so that one standing after the last dot is found first: in
  // "C:\dir.old\file" the answer is a backslash, hence no extension.
  const std::size_t p = RightmostDelimiter(kExtensionDelimiters, name, page);
  if (p > 0 && name[p - 1] == '.') return std::string(name.substr(p - 1));
  return std::string();
}

std::string StripExtension(std::string_view name, const CodePage& page) {
  const std::size_t p = RightmostDelimiter(kExtensionDelimiters, name, page);
  if (p > 0 && name[p - 1] == '.') return std::string(name.substr(0, p - 1));
  return std::string(name);
}

std::string WithTrailingBackslash(std::string_view text, const CodePage& page) {
  std::string result(text);
  const std::size_t p = text.size();
  // The last condition concerns code pages where 0x5C is itself a lead value: a final backslash
  // would then begin a character and cannot count as a separator.
  const bool own_backslash = p > 0 && ByteAt(text, p) == '\\' && !IsTrailByte(text, p, page) &&
                             !(page.double_byte() && page.IsLeadByte('\\'));
  if (!own_backslash) result.push_back('\\');
  return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Independent of the locale. The range test keeps '[' and '{' apart, although they too differ by
  // 32.
  auto fold = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace quorvel
