/*
 * Checks how SplitAtSlots cuts a text by writing its callbacks into one string, so that the order
 * and the borders of the pieces are compared too.
 */
#include "names/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Each piece as SplitAtSlots hands it on: [text] and <slot>.
std::string Pieces(std::string_view text) {
  std::string pieces;
  SplitAtSlots(
      text, [&](std::string_view piece) { pieces += "[" + std::string(piece) + "]"; },
      [&](std::size_t n) { pieces += "<" + std::to_string(n) + ">"; });
  return pieces;
}

TEST(MessagesTest, SlotsAreOneToNineInBraces) {
  // In "{{1}}" the first brace opens no slot and stays text; the scan finds the slot one byte
  // later.
  const std::pair<const char*, const char*> rows[] = {
      {"\"{1}\" != \"{2}\"", "[\"]<1>[\" != \"]<2>[\"]"},
      {"{1}{2}", "<1><2>"},
      {"a{9}", "[a]<9>"},
      {"{0} {x} {10} {1", "[{0} {x} {10} {1]"},
      {"{{1}}", "[{]<1>[}]"},
      {"", ""},
  };
  for (const auto& [text, pieces] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Pieces(text), pieces);
  }
}

}  // namespace
}  // namespace quorvel
