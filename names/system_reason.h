// The system's text for an error as a report line carries it: a pure rule
// of the names floor, which the Win32 layer calls down into for what
// FormatMessageA wrote. Windows ends its texts in a period and CR LF, or,
// with FORMAT_MESSAGE_MAX_WIDTH_MASK, a period and a space; a report line
// has neither, and goes on with " (error N)". The rule takes off every
// period, space, CR and LF at the end, in any order, and keeps the rest as
// it is, periods inside it too. Those are ASCII bytes, which no trail byte
// of a double-byte code page is, so a Japanese text keeps its final 。.
//
//   "Cannot create a file when that file already exists. "
//                                 => "Cannot create a file when that file already exists"
//   "Access is denied.\r\n"       => "Access is denied"
//   "Use e.g. x."                 => "Use e.g. x"
//   ". \r\n"                      => ""
#ifndef QUORVEL_NAMES_SYSTEM_REASON_H_
#define QUORVEL_NAMES_SYSTEM_REASON_H_

#include <string_view>

namespace quorvel {

// `text` without its end; the part of `text` that is kept.
std::string_view SystemReason(std::string_view text);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_SYSTEM_REASON_H_
