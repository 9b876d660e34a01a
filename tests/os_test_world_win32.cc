// The real world of the contract tests on Windows: a fresh directory under
// the temporary directory, made and removed through the Win32 API.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/os_test_world.h"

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

RealWorld::~RealWorld() {
  RestoreStandardOutput();
  for (Handle handle : handles_) CloseHandle(reinterpret_cast<HANDLE>(handle));
  RemoveTree(dir_);
}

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

void RealWorld::RestoreStandardOutput() {
  if (!saved_stdout_) return;
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(*saved_stdout_));
  saved_stdout_.reset();
}

void RealWorld::SetStandardOutput(FileType kind) {
  if (!saved_stdout_) saved_stdout_ = reinterpret_cast<Handle>(GetStdHandle(STD_OUTPUT_HANDLE));
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (kind == FileType::kChar || kind == FileType::kDisk) {
    const std::string name = kind == FileType::kChar ? "NUL" : dir_ + "\\stdout";
    handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (kind == FileType::kPipe) {
    HANDLE read_end;
    if (CreatePipe(&read_end, &handle, nullptr, 0)) {
      handles_.push_back(reinterpret_cast<Handle>(read_end));  // the reader stays
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return;
  handles_.push_back(reinterpret_cast<Handle>(handle));
  SetStdHandle(STD_OUTPUT_HANDLE, handle);
}

// Wine shows the Unix root as drive Z:, so its full device is there.
std::optional<Handle> RealWorld::FullDevice() {
  const HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) return std::nullopt;
  handles_.push_back(reinterpret_cast<Handle>(full));
  return reinterpret_cast<Handle>(full);
}

Handle RealWorld::PipeWithoutReader() {
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return -1;
  CloseHandle(read_end);
  handles_.push_back(reinterpret_cast<Handle>(write_end));
  return reinterpret_cast<Handle>(write_end);
}

// WriteFile on a file or a blocking pipe takes every byte: no short write
// can be made to happen here.
std::optional<Handle> RealWorld::ShortWriter(std::size_t) { return std::nullopt; }

}  // namespace quorvel
