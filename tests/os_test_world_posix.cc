// The real world of the contract tests on POSIX: a fresh directory under
// /tmp, named to the layer as Wine would name it (drive Z:).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "tests/os_test_world.h"
#include "tests/tool_runner.h"

namespace quorvel {

RealWorld::RealWorld() {
  char templ[] = "/tmp/quorvel-os-XXXXXX";
  dir_ = mkdtemp(templ);
}

RealWorld::~RealWorld() {
  RestoreStandardOutput();
  for (Handle handle : handles_) close(static_cast<int>(handle));
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string RealWorld::base() { return tests::WindowsName(dir_); }

void RealWorld::MakeFile(const std::string& leaf, const std::string& content) {
  std::ofstream(dir_ + "/" + leaf, std::ios::binary) << content;
}

void RealWorld::MakeDirectory(const std::string& leaf) { mkdir((dir_ + "/" + leaf).c_str(), 0755); }

std::string RealWorld::Content(const std::string& leaf) {
  std::ifstream in(dir_ + "/" + leaf, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void RealWorld::RestoreStandardOutput() {
  if (!saved_stdout_) return;
  dup2(static_cast<int>(*saved_stdout_), STDOUT_FILENO);
  close(static_cast<int>(*saved_stdout_));
  saved_stdout_.reset();
}

void RealWorld::SetStandardOutput(FileType kind) {
  if (!saved_stdout_) saved_stdout_ = dup(STDOUT_FILENO);
  int fd = -1;
  if (kind == FileType::kChar) fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (kind == FileType::kDisk) {
    fd = open((dir_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  if (kind == FileType::kPipe) {
    int ends[2];
    if (pipe(ends) == 0) {
      handles_.push_back(ends[0]);  // the reader stays until the end
      fd = ends[1];
    }
  }
  if (kind == FileType::kUnknown) close(STDOUT_FILENO);
  if (fd >= 0) {
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
}

void RealWorld::SetStandardOutputToSocket() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  if (!saved_stdout_) saved_stdout_ = dup(STDOUT_FILENO);
  handles_.push_back(ends[0]);  // the reader stays until the end
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
}

std::optional<Handle> RealWorld::FullDevice() {
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  handles_.push_back(fd);
  return fd;
}

Handle RealWorld::PipeWithoutReader() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  handles_.push_back(ends[1]);
  return ends[1];
}

// A non-blocking pipe with one page of room: a larger write takes what fits
// (a write past PIPE_BUF may be split), the layer's wait comes only after.
std::optional<Handle> RealWorld::ShortWriter(std::size_t size) {
  int ends[2];
  if (size <= 4096 || pipe(ends) != 0) return std::nullopt;
  handles_.push_back(ends[0]);
  handles_.push_back(ends[1]);
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  while (write(ends[1], chunk.data(), chunk.size()) > 0) {
  }
  char room[4096];
  if (read(ends[0], room, sizeof room) != static_cast<ssize_t>(sizeof room)) return std::nullopt;
  return ends[1];
}

// The layer reads the current directory once a process, so no test can
// move it; tests/stress/deep_directory_test.cc starts the tool in such
// directories instead.
std::optional<std::string> RealWorld::EnterDirectoryOf(std::size_t, std::string_view) {
  return std::nullopt;
}

}  // namespace quorvel
