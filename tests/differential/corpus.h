// The names that the full-name service is checked on, made the same way on
// every run: short names built from every kind of root with every kind of
// tail, names that Windows treats as devices, and names whose full name is
// near the 260-byte buffer, padded for the current directory they are asked
// under.
#ifndef QUORVEL_TESTS_DIFFERENTIAL_CORPUS_H_
#define QUORVEL_TESTS_DIFFERENTIAL_CORPUS_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct CorpusName {
  std::string label;  // the name itself, or what a long name is made to test
  std::string name;   // never holds LF or NUL
};

// `current_directory` as GetCurrentDirectoryA answers it: "Z:\" or
// "Z:\tmp\d" (no trailing backslash but at a root).
//   "Z:\tmp" => {..., {"..\a", "..\a"}, ...,
//                {"relative, full name 260 bytes", "ddddddddd\ddd...d"}, ...}
std::vector<CorpusName> FullNameCorpus(std::string_view current_directory);

}  // namespace quorvel

#endif  // QUORVEL_TESTS_DIFFERENTIAL_CORPUS_H_
