// A line for people on standard error (standard output is for scripts):
// "quorvel: " and what is appended, ending in CR LF when written: on a
// console through Os::WriteToConsole (as typed), elsewhere CharToOem'd; what
// that write answers changes nothing. Standard output writes out what it
// holds first (StandardOutput::WriteOutBeforeErrorLine), and where it left a
// line open, the error line begins with a line end of its own. Nothing here
// allocates: a fault's handler writes its report through it.
//
//   ErrorLine(Message::kIoError, {31}).WriteTo(os, out)  => "quorvel: I/O error 31\r\n"
//   ... after "create... " reached the file            => "\r\nquorvel: I/O error 31\r\n"
#ifndef QUORVEL_RUNTIME_ERROR_LINE_H_
#define QUORVEL_RUNTIME_ERROR_LINE_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "names/messages.h"
#include "runtime/report_text.h"

namespace quorvel {

class Os;
class StandardOutput;

class ErrorLine : public ReportText {
 public:
  static constexpr std::string_view kPrefix = "quorvel: ";
  static constexpr std::string_view kLineEnd = "\r\n";
  // What fits between the prefix and the line end.
  static constexpr std::size_t kRoom = kCapacity - kPrefix.size() - kLineEnd.size();

  // The prefix and `message`, filled as ReportText::Fill fills it.
  explicit ErrorLine(Message message, std::initializer_list<Slot> slots = {}) {
    Append(kPrefix);
    Fill(message, slots);
  }
  void WriteTo(Os& os, StandardOutput& out);
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_ERROR_LINE_H_
