/*
 * Checks the text that ReportText builds from message templates and values, comparing whole
 * strings so that wording, number format and slot order are pinned together. The first two tests
 * run tables of rows, each row on a fresh ReportText, because Fill and Append add to what is
 * already there. The last test fills one text to its capacity, then shortens it through data().
 */
#include "runtime/report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

TEST(ReportTextTest, NumbersAreWrittenOut) {
  struct Row {
    uint64_t value;
    const char* decimal;
    const char* hex;
  };
  // clang-format off
  const Row rows[] = {
      {0, "0", "00000000"},
      {112, "112", "00000070"},
      {0xC0000005, "3221225477", "C0000005"},
      {0xFFFFFFFF, "4294967295", "FFFFFFFF"},
      {UINT64_MAX, "18446744073709551615", "FFFFFFFF"},  // a length; no code is this long
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.decimal);
    ReportText text;
    text.Fill(Message::kIoError, {row.value}).Append(" ");
    // The cast keeps the low 32 bits, so UINT64_MAX gives FFFFFFFF here while the decimal above
    // keeps all 64.
    text.Fill(Message::kException, {Hex8{static_cast<uint32_t>(row.value)}});
    EXPECT_EQ(text.view(), std::string("I/O error ") + row.decimal + " exception " + row.hex);
    // Equal lengths show that data() ends in a NUL exactly where view() ends.
    EXPECT_EQ(std::strlen(text.data()), text.view().size());
  }
}

TEST(ReportTextTest, EachSlotIsFilledByItsOwnValue) {
  struct Row {
    const char* what;
    // A plain function pointer is enough since the lambdas capture nothing; each row can pass its
    // own number and mix of values.
    void (*fill)(ReportText& text);
    const char* text;
  };
  // clang-format off
  const Row rows[] = {
      {"text and number", [](ReportText& t) { t.Fill(Message::kLinkRefused, {"File exists", 17}); },
       "cannot create the link: File exists (error 17)"},
      {"a text is never read for slots",
       [](ReportText& t) { t.Fill(Message::kLinkRefused, {"{2}", 17}); },
       "cannot create the link: {2} (error 17)"},
      {"a slot past the values stays empty",
       [](ReportText& t) { t.Fill(Message::kLinkRefused, {"File exists"}); },
       "cannot create the link: File exists (error )"},
      {"a slot left out", [](ReportText& t) { t.Fill(Message::kNoCurrentDirectory, {Message::kNewLink, 0, 260}); },
       "NewLink has no full name: the current directory is longer than 260 bytes, or cannot be read"},
      {"a word", [](ReportText& t) { t.Fill(Message::kUnheldInUtf8, {Message::kCommandLine}); },
       "the command line holds a lone surrogate, which UTF-8 cannot hold; it reads as \"?\""},
      {"a message with its number",
       [](ReportText& t) { t.Fill(Message::kFailureNoLinkMade, {{Message::kAccessViolation, Hex8{0xC0000005}}}); },
       "access violation (exception C0000005); no link was made"},
      {"a message in a message",
       [](ReportText& t) { t.Fill(Message::kReportIncomplete, {{Message::kIoError, 28}}); },
       "the report is incomplete: I/O error 28"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ReportText text;
    row.fill(text);
    EXPECT_EQ(text.view(), row.text);
  }
}

TEST(ReportTextTest, WhatDoesNotFitIsCutOff) {
  ReportText text;
  // Twelve bytes are left: "I/O error " takes ten, so only the first two digits of 12345 fit.
  text.Append(std::string(ReportText::kCapacity - 12, 'a')).Fill(Message::kIoError, {12345});
  EXPECT_EQ(text.view(), std::string(ReportText::kCapacity - 12, 'a') + "I/O error 12");
  EXPECT_EQ(text.data()[ReportText::kCapacity], '\0');
  // A conversion in place that shortens the text.
  text.data()[3] = '\0';
  // The write through data() bypasses the text's own length; Resync takes it anew from the first
  // NUL, here at index 3.
  text.Resync();
  EXPECT_EQ(text.view(), "aaa");
}

}  // namespace
}  // namespace quorvel
