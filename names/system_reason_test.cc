/*
 * Checks which endings SystemReason takes off, from none at all to a text made of nothing else,
 * and that periods further in survive.
 */
#include "names/system_reason.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(SystemReasonTest, WindowsEndingsGoAndTheTextBeforeStays) {
  struct Row {
    const char* what;
    // Owns the bytes that the returned view points into, so the view stays valid while it is
    // compared.
    std::string text;
    std::string reason;
  };
  // clang-format off
  const Row rows[] = {
      {"period and space (the width mask)", "Cannot create a file when that file already exists. ",
       "Cannot create a file when that file already exists"},
      {"period and CR LF", "Access is denied.\r\n", "Access is denied"},
      {"CR LF alone", "File already exists\r\n", "File already exists"},
      {"no ending", "File already exists", "File already exists"},
      {"only a period", ".", ""},
      {"empty", "", ""},
      {"inner periods kept", "Use e.g. x.", "Use e.g. x"},
      {"all of them, mixed", ". \r\n.\n \r", ""},
      {"one character kept", "x.\r\n", "x"},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Names the row by its description, since the texts differ mostly in unprintable endings.
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SystemReason(row.text), row.reason);
  }
}

}  // namespace
}  // namespace quorvel
