// What the fuzz targets share: reading an input as a few small choices
// followed by texts, and stopping at the first broken property.
#ifndef QUORVEL_FUZZ_FUZZ_SUPPORT_H_
#define QUORVEL_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A broken property aborts, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace quorvel::fuzz {

// Every read succeeds: past the end it answers zeros and empty texts, so
// that any input is a valid run.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

  // Up to `max` bytes, as many as the next byte says (modulo max + 1).
  std::string Text(std::size_t max) {
    const std::size_t wanted = Byte() % (max + 1);
    return Take(wanted);
  }

  // Everything not read yet.
  std::string Rest() { return Take(size_ - at_); }

 private:
  std::string Take(std::size_t wanted) {
    const std::size_t n = wanted < size_ - at_ ? wanted : size_ - at_;
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
  }

  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Lead-byte bounds as GetCPInfo gives them: up to six (low, high) pairs,
// as many as the next byte says, then zeros.
inline void ReadLeadByteBounds(FuzzInput& in, uint8_t (&bounds)[12]) {
  const int pairs = in.Byte() % 7;
  for (int i = 0; i < 12; ++i) bounds[i] = i < 2 * pairs ? in.Byte() : 0;
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

inline bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace quorvel::fuzz

#endif  // QUORVEL_FUZZ_FUZZ_SUPPORT_H_
