/*
 * Checks CodePage from three sides: which lead bytes it reads out of system bounds, how far one
 * step over a character goes, and how many bytes at the end of a text start a character without
 * finishing it. The tests run tables of literal bytes through freshly made code pages, so the
 * machine's own settings play no part. A row's `what` goes into the failure trace, since the bytes
 * alone would be hard to recognise.
 */
#include "names/code_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace quorvel {
namespace {

// Every lead byte of `page`, in order.
std::string LeadBytes(const CodePage& page) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  std::string lead;
  for (int b = 0; b < 256; ++b) {
    if (page.IsLeadByte(static_cast<unsigned char>(b))) lead.push_back(static_cast<char>(b));
  }
  return lead;
}

TEST(CodePageTest, LeadByteBoundsAreReadAsPairsUpToTwoZeros) {
  // Bounds shorter than twelve bytes are filled up with zeros, which form the ending pair. Only
  // the six-pair row has no such pair, so there the array's length must stop the reading.
  struct Row {
    const char* what;
    bool enabled;
    uint8_t bounds[12];
    // A std::string, because a lead set may contain byte zero: bounds {0, 2} are not two zeros, so
    // they give the bytes 0, 1 and 2.
    std::string lead;
  };
  // clang-format off
  const Row rows[] = {
      {"disabled ignores bounds", false, {0x81, 0x82}, ""},
      {"one pair", true, {0x81, 0x83}, "\x81\x82\x83"},
      {"two pairs", true, {0x81, 0x81, 0xE0, 0xE1}, "\x81\xE0\xE1"},
      {"stops at zero pair", true, {0x81, 0x81, 0, 0, 0xE0, 0xE0}, "\x81"},
      {"reversed pair adds nothing", true, {0x90, 0x81, 0xE0, 0xE0}, "\xE0"},
      {"low bound zero is taken", true, {0, 2}, std::string("\0\x01\x02", 3)},
      {"single value", true, {0xFF, 0xFF}, "\xFF"},
      {"all six pairs", true, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, "\x01\x02\x03\x04\x05\x06"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const CodePage page = CodePage::FromLeadByteBounds(row.enabled, row.bounds);
    EXPECT_EQ(page.double_byte(), row.enabled);
    EXPECT_EQ(LeadBytes(page), row.lead);
    EXPECT_EQ(page.HasLeadBytes(), !row.lead.empty());
  }
  EXPECT_FALSE(CodePage().double_byte());
  EXPECT_EQ(LeadBytes(CodePage()), "");
}

TEST(CodePageTest, StepsWholeCharacters) {
  // The step is a distance in bytes. For a lead byte just before the terminating zero it must be
  // 1, as a step of 2 would leave the text.
  struct Row {
    const char* what;
    CodePage page;
    const char* text;
    std::ptrdiff_t step;
  };
  // clang-format off
  const Row rows[] = {
      {"single-byte", CodePage(), "\x95\\a", 1},
      {"lead and trail", CodePage::Cp932(), "\x95\\a", 2},
      {"lead before the end", CodePage::Cp932(), "\x95", 1},
      {"not a lead", CodePage::Cp932(), "a\x95", 1},
      {"at the end", CodePage::Cp932(), "", 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.page.Next(row.text) - row.text, row.step);
  }
}

// What a console write-out holds back for the next one, so that the
// converter never sees half a character.
TEST(CodePageTest, FindsTheCharacterThatTheTextBeginsButDoesNotEnd) {
  // The 0xFF row passes the length test as a 4-byte start and is turned down only by the limit
  // 0xF8. Five 0x80 bytes make the search give up after four. In "\x95\x95\x95" the first two
  // bytes pair up, which leaves the third unfinished.
  struct Row {
    const char* what;
    CodePage page;
    std::string_view text;
    std::size_t tail;
  };
  // clang-format off
  const Row rows[] = {
      {"utf8: ASCII", CodePage::Utf8(), "ab", 0},
      {"utf8: 2 bytes, whole", CodePage::Utf8(), "a\xCE\xA9", 0},
      {"utf8: 2 bytes, first only", CodePage::Utf8(), "a\xCE", 1},
      {"utf8: 3 bytes, two of them", CodePage::Utf8(), "a\xE6\x97", 2},
      {"utf8: 4 bytes, three of them", CodePage::Utf8(), "\xF0\x9F\x98", 3},
      {"utf8: 4 bytes, whole", CodePage::Utf8(), "\xF0\x9F\x98\x80", 0},
      {"utf8: stray continuation bytes", CodePage::Utf8(), "\x80\x80\x80\x80\x80", 0},
      {"utf8: no first byte of a character", CodePage::Utf8(), "a\xFF", 0},
      {"utf8: empty", CodePage::Utf8(), "", 0},
      {"cp932: a lead byte last", CodePage::Cp932(), "a\x95", 1},
      {"cp932: a trail byte of lead value last", CodePage::Cp932(), "\x95\x95", 0},
      {"cp932: a lead byte after a whole character", CodePage::Cp932(), "\x95\x95\x95", 1},
      {"cp932: trail byte 0x5C", CodePage::Cp932(), "\x95\\", 0},
      {"single-byte", CodePage(), "a\x95", 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // In a block of exactly its size, with no terminating zero after it, so
    // that the sanitizers see a read past either end of the text.
    const std::unique_ptr<char[]> exact(new char[row.text.size()]);
    // For the empty row this copies nothing; a new array of size zero still yields a pointer that
    // is not null.
    std::memcpy(exact.get(), row.text.data(), row.text.size());
    EXPECT_EQ(row.page.IncompleteTail(std::string_view(exact.get(), row.text.size())), row.tail);
  }
  EXPECT_TRUE(CodePage::Utf8().utf8());
  EXPECT_FALSE(CodePage::Utf8().HasLeadBytes());
  EXPECT_FALSE(CodePage::Cp932().utf8());
}

}  // namespace
}  // namespace quorvel
