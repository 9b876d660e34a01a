// The system's ANSI code page as the text rules see it: whether it is
// double-byte, and which byte values begin a double-byte character; or
// UTF-8 (the UTF-8 edition), which has no lead bytes in that sense: no byte
// of a character after its first is below 0x80.
//
// A value: start-up (app/) makes the run's code page from what the Os
// reports, and the POSIX layer makes its own from the same report; the text
// rules, the command-line cutter and the full name done on text are handed
// it. Nobody changes it afterwards; a test makes the one it needs from a
// table.
#ifndef QUORVEL_NAMES_CODE_PAGE_H_
#define QUORVEL_NAMES_CODE_PAGE_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
  // Code page 65001: no lead bytes; characters of one to four bytes.
  static CodePage Utf8();

  bool utf8() const { return utf8_; }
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

  // How many bytes at the end of `text`, which begins at a character, start
  // a character that they do not finish (0 to kLongestIncompleteTail): what
  // a converter handed the text would show as a broken character.
  //   utf8: "a\xCE" => 1   "\xF0\x9F\x98" => 3   "a\xCE\xA9" => 0   "\x80" => 0
  //   cp932: "a\x95" => 1   "\x95\x95" => 0 (the second is a trail byte)
  //   single-byte: always 0
  std::size_t IncompleteTail(std::string_view text) const;
  // The first three bytes of a 4-byte UTF-8 character.
  static constexpr std::size_t kLongestIncompleteTail = 3;

 private:
  bool utf8_ = false;
  bool double_byte_ = false;
  std::bitset<256> lead_bytes_;
};

}  // namespace quorvel

#endif  // QUORVEL_NAMES_CODE_PAGE_H_
