// The byte limits of the ANSI name services, as the tool meets them,
// decided here once for every layer and the fake, and the answer of a name
// service that says which limit kept it from a name:
//
//   the current directory is read into 261 bytes: one of up to 260 bytes is
//   used, a longer one is none          CurrentDirectoryFits(260) => true, (261) => false
//   a full name is made in 260 bytes: one of up to 259 bytes is a name, a
//   longer one is none                  FullNameFits(259) => true, (260) => false
//   a name of more than 260 (MAX_PATH) characters is not converted at all,
//   and the existence test takes none of more than 260 bytes
//                                       AnsiNameFits(260) => true, (261) => false
#ifndef QUORVEL_NAMES_NAME_LIMITS_H_
#define QUORVEL_NAMES_NAME_LIMITS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr std::size_t kCurrentDirectoryBufferSize = 261;
inline constexpr std::size_t kFullNameBufferSize = 260;
inline constexpr std::size_t kMaxAnsiName = 260;

// Whether a text of `length` bytes and its terminating zero fit the buffer.
constexpr bool CurrentDirectoryFits(std::size_t length) {
  return length < kCurrentDirectoryBufferSize;
}
constexpr bool FullNameFits(std::size_t length) { return length < kFullNameBufferSize; }
// Whether a name of `length` (characters for the conversion, bytes for the
// existence test) is taken at all.
constexpr bool AnsiNameFits(std::size_t length) { return length <= kMaxAnsiName; }

// Which limit kept a name service from a name, with the name's length in
// what the limit counts and the most the limit takes:
//   CurrentDirectory(0)  the current directory is longer than 260 bytes, or
//                        cannot be read (its length then 0: not known)
//   FullName(300)        its full name would be 300 bytes, past 259
//   Characters(301)      it has 301 characters, past the 260 that are converted
//   Lookup(302)          it has 302 bytes, past the 260 the existence test takes
// kNone: there is a name, or there is none for another reason (a name of
// nothing but spaces has no full name).
struct NameLimit {
  enum Kind : uint8_t { kNone, kCurrentDirectory, kFullName, kCharacters, kLookup };

  static constexpr NameLimit CurrentDirectory(std::size_t bytes) {
    return {kCurrentDirectory, bytes, kCurrentDirectoryBufferSize - 1};
  }
  static constexpr NameLimit FullName(std::size_t bytes) {
    return {kFullName, bytes, kFullNameBufferSize - 1};
  }
  static constexpr NameLimit Characters(std::size_t count) {
    return {kCharacters, count, kMaxAnsiName};
  }
  static constexpr NameLimit Lookup(std::size_t bytes) { return {kLookup, bytes, kMaxAnsiName}; }

  explicit operator bool() const { return kind != kNone; }

  Kind kind = kNone;
  std::size_t length = 0;
  std::size_t limit = 0;
};

// A name as a name service answers it: the name, or none and, when a limit
// is why, which:
//   {"C:\w\a.txt"}   {none, NameLimit::FullName(300)}   {none} (only spaces)
struct NameAnswer {
  std::optional<std::string> name;
  NameLimit limit;
};

}  // namespace quorvel

#endif  // QUORVEL_NAMES_NAME_LIMITS_H_
