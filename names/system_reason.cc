/*
 * Finds the last byte to keep and returns a view into the caller's text.
 */
#include "names/system_reason.h"

namespace quorvel {

std::string_view SystemReason(std::string_view text) {
  const std::size_t kept = text.find_last_not_of(". \r\n");
  return text.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
}

}  // namespace quorvel
