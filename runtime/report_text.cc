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

ReportText& ReportText::AppendDecimal(uint32_t value) {
  char digits[10];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char in_order[10];
  for (std::size_t i = 0; i < n; ++i) in_order[i] = digits[n - 1 - i];
  return Append(std::string_view(in_order, n));
}

ReportText& ReportText::AppendHex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char hex[8];
  for (int i = 7; i >= 0; --i, value >>= 4) hex[i] = kDigits[value & 0xF];
  return Append(std::string_view(hex, 8));
}

void ReportText::Resync() {
  std::size_t n = 0;
  while (n < size_ && text_[n] != '\0') ++n;
  size_ = n;
}

}  // namespace quorvel
