// The lines the tool writes on standard error for people, each once, as
// one sentence with slots: "{1}" to "{9}" stand for what the run fills in,
// a word of this table, a name, a number or another message. The line's
// frame ("quorvel: " before it, CR LF after it) is runtime/error_line.h's,
// and runtime/report_text.h fills a message into storage of its own,
// without allocating, so that a fault's report is made from it too. A
// message is a row here; another language would be another table of the
// same rows.
//
//   TextOf(Message::kIoError)            => "I/O error {1}"
//   kFailureNoLinkMade, {1} = kIoError with 112
//                                        => "I/O error 112; no link was made"
//   kLookupTooLong, {1} = kOrgLink, {2} = 302, {3} = 260
//     => "OrgLink is 302 bytes long, and the existence test takes names of at most 260 bytes"
//
// The slot rule is SplitAtSlots, which the outcome lines (names/outcome.h)
// share.
#ifndef QUORVEL_NAMES_MESSAGES_H_
#define QUORVEL_NAMES_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

// Hands each piece of `text` on in order: the runs of text between slots to
// on_text, and each slot's number (1 to 9) to on_slot. Anything else in
// braces is text:
//   "\"{1}\" != \"{2}\"" => text "\"", slot 1, text "\" != \"", slot 2, text "\""
//   "{0} {x}"            => text "{0} {x}"
template <typename OnText, typename OnSlot>
constexpr void SplitAtSlots(std::string_view text, OnText&& on_text, OnSlot&& on_slot) {
  std::size_t piece = 0;
  for (std::size_t at = 0; at + 2 < text.size(); ++at) {
    if (text[at] != '{' || text[at + 1] < '1' || text[at + 1] > '9' || text[at + 2] != '}') {
      continue;
    }
    if (at > piece) on_text(text.substr(piece, at - piece));
    on_slot(static_cast<std::size_t>(text[at + 1] - '0'));
    piece = at + 3;
    at += 2;
  }
  if (piece < text.size()) on_text(text.substr(piece));
}

enum class Message : uint8_t {
  // Words that fill a slot of a sentence below.
  kOrgLink,
  kNewLink,
  kCommandLine,
  kCurrentDirectory,
  kFullName,
  // A run-time failure: {1} its code.
  kIoError,
  kAccessViolation,
  kIllegalInstruction,
  kDivisionByZero,
  kInPageError,
  kException,
  // How a failure is told: {1} is one of the failures above.
  kFailure,
  kFailureLinkMade,
  kFailureNoLinkMade,
  kReportIncomplete,
  // The system refused the link: {1} its reason, {2} its error code.
  kLinkRefused,
  kLinkRefusedWithoutReason,  // {1} the error code; the system has no text for it
  // A name the run cannot use: {1} which (kOrgLink, kNewLink), {2} its
  // length, {3} the limit.
  kNoCurrentDirectory,
  kFullNameTooLong,
  kTooManyCharacters,
  kLookupTooLong,
  // A text the system handed over with a character the code page cannot
  // hold: {1} which (kCommandLine, kCurrentDirectory, kFullName).
  kUnheldInCodePage,
  kUnheldInUtf8,
};

struct MessageRow {
  Message message;
  std::string_view text;
};

// clang-format off
inline constexpr MessageRow kMessages[] = {
    {Message::kOrgLink, "OrgLink"},
    {Message::kNewLink, "NewLink"},
    {Message::kCommandLine, "the command line"},
    {Message::kCurrentDirectory, "the current directory"},
    {Message::kFullName, "a full name"},
    {Message::kIoError, "I/O error {1}"},
    {Message::kAccessViolation, "access violation (exception {1})"},
    {Message::kIllegalInstruction, "illegal instruction (exception {1})"},
    {Message::kDivisionByZero, "division by zero (exception {1})"},
    {Message::kInPageError, "in-page error (exception {1})"},
    {Message::kException, "exception {1}"},
    {Message::kFailure, "{1}"},
    {Message::kFailureLinkMade, "{1}; the link was made"},
    {Message::kFailureNoLinkMade, "{1}; no link was made"},
    {Message::kReportIncomplete, "the report is incomplete: {1}"},
    {Message::kLinkRefused, "cannot create the link: {1} (error {2})"},
    {Message::kLinkRefusedWithoutReason, "cannot create the link: (error {1})"},
    {Message::kNoCurrentDirectory,
     "{1} has no full name: the current directory is longer than {3} bytes, or cannot be read"},
    {Message::kFullNameTooLong,
     "{1} has no full name: it would be {2} bytes long, and a full name has at most {3} bytes"},
    {Message::kTooManyCharacters,
     "{1} has no full name: joined to the current directory it is {2} characters long, and at "
     "most {3} are made full"},
    {Message::kLookupTooLong,
     "{1} is {2} bytes long, and the existence test takes names of at most {3} bytes"},
    {Message::kUnheldInCodePage,
     "{1} holds a character that the ANSI code page cannot hold; it reads as \"?\" (the UTF-8 "
     "edition takes every name)"},
    {Message::kUnheldInUtf8, "{1} holds a lone surrogate, which UTF-8 cannot hold; it reads as \"?\""},
};
// clang-format on

constexpr std::string_view TextOf(Message message) {
  return kMessages[static_cast<std::size_t>(message)].text;
}

// The bytes of `text` outside its slots, for a line that states it fits:
//   "cannot create the link: {1} (error {2})" => 33
constexpr std::size_t LengthWithoutSlots(std::string_view text) {
  std::size_t length = 0;
  SplitAtSlots(
      text, [&](std::string_view piece) { length += piece.size(); }, [](std::size_t) {});
  return length;
}

namespace message_table {

constexpr bool InOrder() {
  for (std::size_t i = 0; i < sizeof kMessages / sizeof kMessages[0]; ++i) {
    if (static_cast<std::size_t>(kMessages[i].message) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "TextOf finds a row at its message's place");

}  // namespace message_table
}  // namespace quorvel

#endif  // QUORVEL_NAMES_MESSAGES_H_
