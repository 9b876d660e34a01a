// The real world of the contract tests on POSIX: a fresh directory under
// /tmp, named to the layer as Wine would name it (drive Z:).
#include "tests/os_test_world.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace quorvel {

RealWorld::RealWorld() {
  char templ[] = "/tmp/quorvel-os-XXXXXX";
  dir_ = mkdtemp(templ);
}

RealWorld::~RealWorld() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

std::string RealWorld::base() {
  std::string name = "Z:" + dir_;
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

void RealWorld::MakeFile(const std::string& leaf, const std::string& content) {
  std::ofstream(dir_ + "/" + leaf, std::ios::binary) << content;
}

void RealWorld::MakeDirectory(const std::string& leaf) { mkdir((dir_ + "/" + leaf).c_str(), 0755); }

std::string RealWorld::Content(const std::string& leaf) {
  std::ifstream in(dir_ + "/" + leaf, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quorvel
