// A world to work in, for the tests that hold the fake and the real layer
// to one contract: FakeWorld over FakeOs (FakeCp932World, the same in code
// page 932), RealWorld over RealOs in a fresh temporary directory, with the
// handles the contract writes to (made through the platform's own API, in
// os_test_world_posix.cc or os_test_world_win32.cc).
#ifndef QUORVEL_TESTS_OS_TEST_WORLD_H_
#define QUORVEL_TESTS_OS_TEST_WORLD_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  // Standard output made a character device, a disk file in the directory
  // or a pipe with a reader (FileType::kChar, kDisk, kPipe), or none at all
  // (kUnknown: closed on POSIX, NULL on Windows, as for a process started
  // without it), until the next call, RestoreStandardOutput or the world's
  // end.
  virtual void SetStandardOutput(FileType kind) = 0;
  // The same, a stream socket with a reader (a socketpair's end, as a
  // service manager's journal or a parent gives it), which the layer must
  // tell a pipe (FileType::kPipe, as GetFileType answers for a socket).
  // The fake and the Windows world have no other, and make it their pipe.
  virtual void SetStandardOutputToSocket() = 0;
  virtual void RestoreStandardOutput() = 0;
  // A device that refuses every write for want of room; none where the
  // system has none (Windows itself: Wine maps /dev/full as Z:\dev\full).
  virtual std::optional<Handle> FullDevice() = 0;
  // The write end of a pipe whose reader has gone.
  virtual Handle PipeWithoutReader() = 0;
  // A handle that takes some, but not all, of a write of `size` bytes; none
  // where the system cannot be made to.
  virtual std::optional<Handle> ShortWriter(std::size_t size) = 0;
  // A directory under base() whose Windows name has `length` bytes, its
  // elements DirectoryElements of `character`, made and made current for
  // the layer's answers until the world's end; its name, or none where the
  // layer cannot be put there (the POSIX layer reads its current directory
  // once a process).
  virtual std::optional<std::string> EnterDirectoryOf(std::size_t length,
                                                      std::string_view character) = 0;
};

// The elements, each after a backslash, that make `bytes` bytes of a
// directory's name: up to 100 of `character` each, and a letter where a byte
// is left that no character fills; none for 1 byte, a backslash alone:
//   (5, "d") => {"dddd"}   (6, "\x95\\") => {"\x95\\\x95\\d"}   (2, "\x95\\") => {"d"}
inline std::optional<std::vector<std::string>> DirectoryElements(std::size_t bytes,
                                                                 std::string_view character) {
  std::vector<std::string> elements;
  while (bytes > 0) {
    if (bytes < 2) return std::nullopt;
    std::string element;
    for (int n = 0; n < 100 && 1 + element.size() + character.size() <= bytes; ++n) {
      element += character;
    }
    if (element.empty() || bytes - 1 - element.size() == 1) element += 'd';
    bytes -= 1 + element.size();
    elements.push_back(std::move(element));
  }
  return elements;
}

// `bytes` bytes of `character`, after a letter for what no whole character
// fills, and how many characters they are:
//   ("\x95\\", 5) => {"y\x95\\\x95\\", 3}   ("y", 2) => {"yy", 2}
struct Text {
  std::string bytes;
  std::size_t characters;
};
inline Text Repeated(std::string_view character, std::size_t bytes) {
  Text text{std::string(bytes % character.size(), 'y'), bytes % character.size()};
  for (std::size_t i = 0; i < bytes / character.size(); ++i) text.bytes += character;
  text.characters += bytes / character.size();
  return text;
}

class FakeWorld : public World {
 public:
  static constexpr char kName[] = "Fake";  // in the names of typed tests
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
  void SetStandardOutput(FileType kind) override {
    fake_.stdout_type = kind;
    fake_.stdout_handle =
        kind == FileType::kUnknown ? std::nullopt : std::optional(FakeOs::kStdout);
  }
  void SetStandardOutputToSocket() override { SetStandardOutput(FileType::kPipe); }
  void RestoreStandardOutput() override { SetStandardOutput(FileType::kDisk); }
  std::optional<Handle> FullDevice() override { return FakeOs::kFullDevice; }
  Handle PipeWithoutReader() override { return FakeOs::kPipeWithoutReader; }
  std::optional<Handle> ShortWriter(std::size_t size) override {
    fake_.stdout_write_limit = size / 2;
    return FakeOs::kStdout;
  }
  std::optional<std::string> EnterDirectoryOf(std::size_t length,
                                              std::string_view character) override {
    if (length < base().size()) return std::nullopt;
    const std::optional<std::vector<std::string>> elements =
        DirectoryElements(length - base().size(), character);
    if (!elements) return std::nullopt;
    std::string name = base();
    for (const std::string& element : *elements) name += "\\" + element;
    fake_.cwd = name;
    fake_.AddDirectory(fake_.cwd);
    return fake_.cwd;
  }

 protected:
  FakeOs fake_;
};

// The fake reading names in code page 932, where a character may be two
// bytes.
class FakeCp932World : public FakeWorld {
 public:
  static constexpr char kName[] = "FakeCp932";
  FakeCp932World() { fake_.code_page = kCp932Report; }
};

class RealWorld : public World {
 public:
  static constexpr char kName[] = "Real";  // in the names of typed tests
  RealWorld();
  ~RealWorld() override;
  RealWorld(const RealWorld&) = delete;
  RealWorld& operator=(const RealWorld&) = delete;
  Os& os() override { return RealOs(0, nullptr); }
  std::string base() override;
  void MakeFile(const std::string& leaf, const std::string& content) override;
  void MakeDirectory(const std::string& leaf) override;
  std::string Content(const std::string& leaf) override;
  void SetStandardOutput(FileType kind) override;
  void SetStandardOutputToSocket() override;
  void RestoreStandardOutput() override;
  std::optional<Handle> FullDevice() override;
  Handle PipeWithoutReader() override;
  std::optional<Handle> ShortWriter(std::size_t size) override;
  std::optional<std::string> EnterDirectoryOf(std::size_t length,
                                              std::string_view character) override;
  // The directory as the platform names it: "/tmp/quorvel-os-x" on POSIX,
  // the same as base() on Windows.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::optional<Handle> saved_stdout_;  // while standard output is set
  std::vector<Handle> handles_;         // closed at the end
  std::wstring saved_cwd_;              // Windows: before EnterDirectoryOf
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_OS_TEST_WORLD_H_
