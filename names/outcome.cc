/*
 * Fills a report by appending text and slot values in the order SplitAtSlots hands them on.
 */
#include "names/outcome.h"

#include "names/messages.h"

namespace quorvel {

std::string FillIn(std::string_view report, std::string_view first, std::string_view second) {
  std::string text;
  SplitAtSlots(
      report, [&](std::string_view piece) { text += piece; },
      [&](std::size_t n) {
        // Slots 3 to 9 add nothing.
        if (n <= 2) text += n == 1 ? first : second;
      });
  return text;
}

}  // namespace quorvel
