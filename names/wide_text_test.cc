/*
 * Checks Utf8FromUtf16 at the borders where its answer changes: between the UTF-8 lengths of one
 * to four bytes, and at both ends of each surrogate range. Pairs and broken pairs are tried in
 * either order.
 */
#include "names/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(Utf8FromUtf16Test, EveryCharacterExactlyAndALoneSurrogateAsAQuestionMark) {
  struct Row {
    const char* what;
    std::u16string wide;
    // The expected UTF-8 is spelled byte by byte, so it does not depend on the encoding of the
    // source.
    std::string narrow;
    bool replaced;
  };
  // clang-format off
  const Row rows[] = {
      {"empty", u"", "", false},
      {"ASCII", u"C:\\a.txt", "C:\\a.txt", false},
      {"last of one byte, first of two", u"\u007F\u0080", "\x7F\xC2\x80", false},
      {"last of two, first of three", u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80", false},
      {"last of three, below the surrogates", u"\uD7FF\uFFFF", "\xED\x9F\xBF\xEF\xBF\xBF", false},
      {"a pair, first and last of four", u"\xD800\xDC00\xDBFF\xDFFF",
       "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", false},
      // Each edge of the surrogate ranges, alone and in the pairs it makes
      // or does not.
      {"D7FF, below the highs", u"\xD7FF", "\xED\x9F\xBF", false},
      {"D800 alone", u"\xD800", "?", true},
      {"DBFF alone", u"\xDBFF", "?", true},
      {"DC00 alone", u"\xDC00", "?", true},
      {"DFFF alone", u"\xDFFF", "?", true},
      {"E000, above the lows (private use)", u"\xE000", "\xEE\x80\x80", false},
      {"D800 DFFF", u"\xD800\xDFFF", "\xF0\x90\x8F\xBF", false},
      {"DBFF DC00", u"\xDBFF\xDC00", "\xF4\x8F\xB0\x80", false},
      {"D7FF DC00 is no pair", u"\xD7FF\xDC00", "\xED\x9F\xBF?", true},
      {"D800 DBFF, two highs", u"\xD800\xDBFF", "??", true},
      {"DC00 DC00, two lows", u"\xDC00\xDC00", "??", true},
      {"DBFF E000 is no pair", u"\xDBFF\xE000", "?\xEE\x80\x80", true},
      {"lone high before a letter", u"a\xD800" u"b", "a?b", true},
      {"lone high at the end", u"a\xDBFF", "a?", true},
      {"lone low", u"\xDC00" u"a", "?a", true},
      {"low before high is no pair", u"\xDC00\xD800", "??", true},
      {"two highs, then a pair", u"\xD83D\xD83D\xDE00", "?\xF0\x9F\x98\x80", true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const NarrowText narrow = Utf8FromUtf16(row.wide);
    EXPECT_EQ(narrow.text, row.narrow);
    // Checked apart from the text, because a "?" there does not say whether it was typed or put in
    // for a surrogate.
    EXPECT_EQ(narrow.replaced, row.replaced);
  }
}

}  // namespace
}  // namespace quorvel
