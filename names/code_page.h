// The system's ANSI code page as the text rules see it: whether it is
// double-byte, and which byte values begin a double-byte character.
//
// A value: start-up (app/) makes the run's one from what the Os reports, and
// the POSIX layer makes its own from the same report; the text rules, the
// command-line cutter and the full name done on text are handed it. Nobody
// changes it afterwards; a test makes the one it needs from a table.
#ifndef QUORVEL_NAMES_CODE_PAGE_H_
#define QUORVEL_NAMES_CODE_PAGE_H_

#include <bitset>
#include <cstdint>

namespace quorvel {

class CodePage {
 public:
  // Single-byte: no lead bytes, every byte a character.
  CodePage() {}  // user-provided, so that a const CodePage may be default-made

  // The reading of the system's answers: `double_byte` as
  // GetSystemMetrics(SM_DBCSENABLED) != 0, `bounds` as the twelve LeadByte
  // bytes of GetCPInfo, read as up to six (low, high) pairs up to the first
  // pair of two zeros. A pair with high < low adds nothing; without the
  // double-byte flag the set stays empty.
  //   (true, {0x81,0x9F, 0xE0,0xFC, 0,0, ...}) => lead bytes 81..9F, E0..FC
  //   (true, {0x81,0x9F, 0,0, 0xE0,0xFC})      => lead bytes 81..9F
  //   (false, {0x81,0x9F})                     => single-byte
  static CodePage FromLeadByteBounds(bool double_byte, const uint8_t (&bounds)[12]);

  // Code page 932 (Shift-JIS): lead bytes 81..9F and E0..FC.
  static CodePage Cp932();

  bool double_byte() const { return double_byte_; }
  bool IsLeadByte(unsigned char byte) const { return lead_bytes_.test(byte); }
  // Whether any byte begins a double-byte character; when none does, a
  // character is always one byte.
  bool HasLeadBytes() const { return lead_bytes_.any(); }

  // The start of the character after the one at `p`, as CharNextA steps: a
  // lead byte takes the byte after it unless that is the terminating zero;
  // at the terminating zero it answers `p`.
  //   cp932: "\x95\\a" => "a"   "\x95" => ""   "a" => ""
  const char* Next(const char* p) const {
    if (*p == '\0') return p;
    if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') return p + 2;
    return p + 1;
  }

 private:
  bool double_byte_ = false;
  std::bitset<256> lead_bytes_;
};

}  // namespace quorvel

#endif  // QUORVEL_NAMES_CODE_PAGE_H_
