// A directory to work in, for the tests that hold the fake and the real
// layer to one contract: FakeWorld over FakeOs, RealWorld over RealOs in a
// fresh temporary directory (made and named through the platform's own
// API, in os_posix_test.cc or os_win32_test.cc).
#ifndef QUORVEL_TESTS_OS_TEST_WORLD_H_
#define QUORVEL_TESTS_OS_TEST_WORLD_H_

#include <string>

#include "platform/os.h"
#include "tests/fake_os.h"

namespace quorvel {

class World {
 public:
  virtual ~World() = default;
  virtual Os& os() = 0;
  virtual std::string base() = 0;  // Windows name, no trailing backslash
  virtual void MakeFile(const std::string& leaf, const std::string& content) = 0;
  virtual void MakeDirectory(const std::string& leaf) = 0;
  virtual std::string Content(const std::string& leaf) = 0;  // "" when missing
};

class FakeWorld : public World {
 public:
  FakeWorld() { fake_.AddDirectory(base()); }
  Os& os() override { return fake_; }
  std::string base() override { return "C:\\base"; }
  void MakeFile(const std::string& leaf, const std::string& content) override {
    fake_.AddFile(base() + "\\" + leaf, content);
  }
  void MakeDirectory(const std::string& leaf) override { fake_.AddDirectory(base() + "\\" + leaf); }
  std::string Content(const std::string& leaf) override {
    const auto it = fake_.files.find(base() + "\\" + leaf);
    return it == fake_.files.end() ? "" : it->second.content;
  }

 private:
  FakeOs fake_;
};

class RealWorld : public World {
 public:
  RealWorld();
  ~RealWorld() override;
  RealWorld(const RealWorld&) = delete;
  RealWorld& operator=(const RealWorld&) = delete;
  Os& os() override { return RealOs(0, nullptr); }
  std::string base() override;
  void MakeFile(const std::string& leaf, const std::string& content) override;
  void MakeDirectory(const std::string& leaf) override;
  std::string Content(const std::string& leaf) override;
  // The directory as the platform names it: "/tmp/quorvel-os-x" on POSIX,
  // the same as base() on Windows.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_OS_TEST_WORLD_H_
