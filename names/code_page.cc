#include "names/code_page.h"

namespace quorvel {

CodePage CodePage::FromLeadByteBounds(bool double_byte, const uint8_t (&bounds)[12]) {
  CodePage page;
  page.double_byte_ = double_byte;
  if (!double_byte) return page;
  for (int i = 0; i < 12; i += 2) {
    const unsigned low = bounds[i];
    const unsigned high = bounds[i + 1];
    if (low == 0 && high == 0) break;
    for (unsigned b = low; b <= high; ++b) page.lead_bytes_.set(b);
  }
  return page;
}

CodePage CodePage::Utf8() {
  CodePage page;
  page.utf8_ = true;
  return page;
}

std::size_t CodePage::IncompleteTail(std::string_view text) const {
  if (utf8_) {
    // The last character's first byte is within the last four; a byte that
    // is no first byte of a longer sequence ends nothing.
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
      const unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return back < length && byte < 0xF8 ? back : 0;
    }
    return 0;
  }
  // A lead byte's place is known only from the start: a trail byte may take
  // a lead byte's value.
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (i + 1 == text.size()) {
      return 1;
    } else {
      i += 2;
    }
  }
  return 0;
}

CodePage CodePage::Cp932() {
  const uint8_t bounds[12] = {0x81, 0x9F, 0xE0, 0xFC};
  return FromLeadByteBounds(true, bounds);
}

}  // namespace quorvel
