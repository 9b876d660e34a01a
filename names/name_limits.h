// The byte limits of the ANSI name services, as the tool meets them,
// decided here once for every layer and the fake:
//
//   the current directory is read into 261 bytes: one of up to 260 bytes is
//   used, a longer one is none          CurrentDirectoryFits(260) => true, (261) => false
//   a full name is made in 260 bytes: one of up to 259 bytes is a name, a
//   longer one is none                  FullNameFits(259) => true, (260) => false
//   a name of more than 260 (MAX_PATH) is not converted at all
#ifndef QUORVEL_NAMES_NAME_LIMITS_H_
#define QUORVEL_NAMES_NAME_LIMITS_H_

#include <cstddef>

namespace quorvel {

inline constexpr std::size_t kCurrentDirectoryBufferSize = 261;
inline constexpr std::size_t kFullNameBufferSize = 260;
inline constexpr std::size_t kMaxAnsiName = 260;

// Whether a text of `length` bytes and its terminating zero fit the buffer.
constexpr bool CurrentDirectoryFits(std::size_t length) {
  return length < kCurrentDirectoryBufferSize;
}
constexpr bool FullNameFits(std::size_t length) { return length < kFullNameBufferSize; }

}  // namespace quorvel

#endif  // QUORVEL_NAMES_NAME_LIMITS_H_
