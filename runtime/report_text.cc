/*
 * Builds a line in a fixed array. Fill sends a message's plain pieces to Append and its slots to
 * Put, whose output ends in Append too, so the cut at kCapacity and the closing zero are kept in
 * one place.
 */
#include "runtime/report_text.h"

namespace quorvel {

ReportText& ReportText::Append(std::string_view text) {
  for (char c : text) {
    if (size_ == kCapacity) break;
    text_[size_++] = c;
  }
  text_[size_] = '\0';
  return *this;
}

ReportText& ReportText::Fill(Message message, std::initializer_list<Slot> slots) {
  return Fill(TextOf(message), slots);
}

ReportText& ReportText::Fill(std::string_view text, std::initializer_list<Slot> slots) {
  SplitAtSlots(
      text, [this](std::string_view piece) { Append(piece); },
      [this, slots](std::size_t n) {
        if (n <= slots.size()) Put(slots.begin()[n - 1]);
      });
  return *this;
}

void ReportText::Put(const Slot& slot) {
  if (slot.number_ == Slot::kNone) {
    Append(slot.text_);
    return;
  }
  if (!slot.text_.empty()) {
    // The copy loses its text, so the nested Put writes the bare number; with the text kept, it
    // would fill the same message without end.
    Slot number = slot;
    number.text_ = {};
    Fill(slot.text_, {number});
    return;
  }
  if (slot.number_ == Slot::kDecimal) {
    AppendDecimal(slot.value_);
  } else {
    AppendHex8(static_cast<uint32_t>(slot.value_));
  }
}

void ReportText::AppendDecimal(uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits.
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char in_order[20];
  for (std::size_t i = 0; i < n; ++i) in_order[i] = digits[n - 1 - i];
  Append(std::string_view(in_order, n));
}

void ReportText::AppendHex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char hex[8];
  // Filled from the right: 0xFD puts D in hex[7], F in hex[6] and zeros before them.
  for (int i = 7; i >= 0; --i, value >>= 4) hex[i] = kDigits[value & 0xF];
  Append(std::string_view(hex, 8));
}

void ReportText::Resync() {
  std::size_t n = 0;
  while (n < size_ && text_[n] != '\0') ++n;
  size_ = n;
}

}  // namespace quorvel
