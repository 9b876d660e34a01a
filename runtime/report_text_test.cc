#include "runtime/report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

TEST(ReportTextTest, NumbersAreWrittenOut) {
  struct Row {
    uint32_t value;
    const char* decimal;
    const char* hex;
  };
  // clang-format off
  const Row rows[] = {
      {0, "0", "00000000"},
      {112, "112", "00000070"},
      {0xC0000005, "3221225477", "C0000005"},
      {0xFFFFFFFF, "4294967295", "FFFFFFFF"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.decimal);
    ReportText text;
    text.Append("n=").AppendDecimal(row.value).Append(" x=").AppendHex8(row.value);
    EXPECT_EQ(text.view(), std::string("n=") + row.decimal + " x=" + row.hex);
    EXPECT_EQ(std::strlen(text.data()), text.view().size());
  }
}

TEST(ReportTextTest, WhatDoesNotFitIsCutOff) {
  ReportText text;
  text.Append(std::string(ReportText::kCapacity - 2, 'a')).AppendDecimal(12345);
  EXPECT_EQ(text.view(), std::string(ReportText::kCapacity - 2, 'a') + "12");
  EXPECT_EQ(text.data()[ReportText::kCapacity], '\0');
  // A conversion in place that shortens the text.
  text.data()[3] = '\0';
  text.Resync();
  EXPECT_EQ(text.view(), "aaa");
}

}  // namespace
}  // namespace quorvel
