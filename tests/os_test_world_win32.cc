// The real world of the contract tests on Windows: a fresh directory under
// the temporary directory, made and removed through the Win32 API.
#include "tests/os_test_world.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace quorvel {

RealWorld::RealWorld() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  for (unsigned n = GetTickCount();; ++n) {
    dir_ = std::string(temp) + "quorvel-os-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(n);
    if (CreateDirectoryA(dir_.c_str(), nullptr)) break;
  }
}

namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(dir + "\\" + name);
      } else {
        DeleteFileA((dir + "\\" + name).c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

RealWorld::~RealWorld() { RemoveTree(dir_); }

std::string RealWorld::base() { return dir_; }

void RealWorld::MakeFile(const std::string& leaf, const std::string& content) {
  std::ofstream(dir_ + "\\" + leaf, std::ios::binary) << content;
}

void RealWorld::MakeDirectory(const std::string& leaf) {
  CreateDirectoryA((dir_ + "\\" + leaf).c_str(), nullptr);
}

std::string RealWorld::Content(const std::string& leaf) {
  std::ifstream in(dir_ + "\\" + leaf, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quorvel
