// Text the system keeps in UTF-16 (Windows' own form of every name), made
// narrow exactly: a pure rule of the names floor, which the Win32 layer
// calls down into for the UTF-8 edition. A unit that UTF-8 cannot hold, a
// surrogate without its partner, becomes "?", which no Windows name can
// hold, so the text never names another file; the answer says so.
//
//   u"a\u03A9.txt"          => "a\xCE\xA9.txt"
//   u"\xD83D\xDE00"         => "\xF0\x9F\x98\x80"   (a pair: one character)
//   u"a\xD800" u"b", u"\xDC00" => "a?b", "?"        (replaced)
#ifndef QUORVEL_NAMES_WIDE_TEXT_H_
#define QUORVEL_NAMES_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace quorvel {

struct NarrowText {
  std::string text;
  bool replaced = false;  // a unit became "?"
};

NarrowText Utf8FromUtf16(std::u16string_view wide);

}  // namespace quorvel

#endif  // QUORVEL_NAMES_WIDE_TEXT_H_
