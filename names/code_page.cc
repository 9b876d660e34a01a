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

CodePage CodePage::Cp932() {
  const uint8_t bounds[12] = {0x81, 0x9F, 0xE0, 0xFC};
  return FromLeadByteBounds(true, bounds);
}

}  // namespace quorvel
