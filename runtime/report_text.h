// A line of report text in storage of its own. Appending never allocates, so
// that the failure report can be made where an exception handler runs (on
// POSIX inside the signal handler, where the allocator may hold its lock).
// What does not fit kCapacity bytes is cut off; the text stays zero-ended.
// A message of names/messages.h is filled in here, each slot from a Slot:
//
//   Fill(Message::kIoError, {112})                  => "I/O error 112"
//   Fill(Message::kException, {Hex8{0xC00000FD}})   => "exception C00000FD"
//   Fill(Message::kFailureNoLinkMade, {{Message::kIoError, 28}})
//     => "I/O error 28; no link was made"
//   Fill(Message::kLinkRefused, {"File exists", 17})
//     => "cannot create the link: File exists (error 17)"
#ifndef QUORVEL_RUNTIME_REPORT_TEXT_H_
#define QUORVEL_RUNTIME_REPORT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "names/messages.h"

namespace quorvel {

// A number written as eight upper-case hexadecimal digits: 0xFD => "000000FD".
struct Hex8 {
  uint32_t value;
};

// What fills one slot of a message: a text as it is (a name, the system's
// words: never read for slots of its own), a word of the table, a number in
// decimal (0 => "0") or as Hex8, or another message with its own {1} filled
// by a number. Holds no copy: what it names must outlive the fill.
class Slot {
 public:
  // Each implicit, so that a message's slots are listed as they are.
  Slot(std::string_view text) : text_(text) {}
  Slot(const char* text) : text_(text) {}
  Slot(Message word) : text_(TextOf(word)) {}
  template <typename Number, std::enable_if_t<std::is_integral_v<Number>, int> = 0>
  Slot(Number decimal) : number_(kDecimal), value_(static_cast<uint64_t>(decimal)) {}
  Slot(Hex8 hex) : number_(kHex8), value_(hex.value) {}
  // `number` is a decimal or a Hex8 one.
  Slot(Message message, Slot number)
      : number_(number.number_), text_(TextOf(message)), value_(number.value_) {}

 private:
  friend class ReportText;
  enum Number : uint8_t { kNone, kDecimal, kHex8 };

  Number number_ = kNone;
  // The text as it is when there is no number; else the message whose {1}
  // the number fills, or, empty, the number alone.
  std::string_view text_;
  uint64_t value_ = 0;
};

class ReportText {
 public:
  // Room for the longest line the tool writes: a system's error text
  // (Os::kErrorTextLimit bytes at most) and its frame; the line that
  // carries it states that it fits.
  static constexpr std::size_t kCapacity = 640;

  ReportText() { text_[0] = '\0'; }

  ReportText& Append(std::string_view text);
  // The text of `message`, its slot {n} filled by the n-th of `slots`, or
  // left empty when there are fewer.
  ReportText& Fill(Message message, std::initializer_list<Slot> slots);

  std::string_view view() const { return std::string_view(text_, size_); }
  // The zero-ended text, for a conversion in place; Resync() after one that
  // shortened it.
  char* data() { return text_; }
  void Resync();

 private:
  ReportText& Fill(std::string_view text, std::initializer_list<Slot> slots);
  void Put(const Slot& slot);
  void AppendDecimal(uint64_t value);
  void AppendHex8(uint32_t value);

  char text_[kCapacity + 1];
  std::size_t size_ = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_REPORT_TEXT_H_
