// A line of report text in storage of its own. Appending never allocates, so
// that the failure report can be made where an exception handler runs (on
// POSIX inside the signal handler, where the allocator may hold its lock).
// What does not fit kCapacity bytes is cut off; the text stays zero-ended.
//
//   ReportText t; t.Append("I/O error ").AppendDecimal(112)    => "I/O error 112"
//   t.AppendHex8(0xC0000005)                                  => "...C0000005"
#ifndef QUORVEL_RUNTIME_REPORT_TEXT_H_
#define QUORVEL_RUNTIME_REPORT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

class ReportText {
 public:
  // Room for the longest line the tool writes: a system's error text
  // (Os::kErrorTextLimit bytes at most) and its frame; the line that
  // carries it states that it fits.
  static constexpr std::size_t kCapacity = 640;

  ReportText() { text_[0] = '\0'; }

  ReportText& Append(std::string_view text);
  // In decimal, without leading zeros: 0 => "0".
  ReportText& AppendDecimal(uint32_t value);
  // Eight upper-case hexadecimal digits: 0xFD => "000000FD".
  ReportText& AppendHex8(uint32_t value);

  std::string_view view() const { return std::string_view(text_, size_); }
  // The zero-ended text, for a conversion in place; Resync() after one that
  // shortened it.
  char* data() { return text_; }
  void Resync();

 private:
  char text_[kCapacity + 1];
  std::size_t size_ = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_REPORT_TEXT_H_
