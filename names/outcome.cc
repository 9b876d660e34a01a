#include "names/outcome.h"

namespace quorvel {

std::string FillIn(std::string_view report, std::string_view first, std::string_view second) {
  std::string text;
  for (std::size_t at = 0; at < report.size();) {
    const std::string_view rest = report.substr(at);
    if (rest.substr(0, 3) == "{1}" || rest.substr(0, 3) == "{2}") {
      text += rest[1] == '1' ? first : second;
      at += 3;
    } else {
      text += rest[0];
      ++at;
    }
  }
  return text;
}

}  // namespace quorvel
