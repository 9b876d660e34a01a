// The real world of the contract tests on Windows: a fresh directory under
// the temporary directory, made and removed through the Win32 API.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       &wide[0], static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return wide;
}

// A whole name of any length, as the wide calls take it past MAX_PATH.
std::wstring Long(const std::wstring& name) { return L"\\\\?\\" + name; }

void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW(Long(dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(dir + L"\\" + name);
      } else {
        DeleteFileW(Long(dir + L"\\" + name).c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(Long(dir).c_str());
}

}  // namespace

RealWorld::~RealWorld() {
  RestoreStandardOutput();
  for (Handle handle : handles_) CloseHandle(reinterpret_cast<HANDLE>(handle));
  if (!saved_cwd_.empty()) SetCurrentDirectoryW(saved_cwd_.c_str());
  RemoveTree(Wide(dir_));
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
  if (kind == FileType::kUnknown) SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  handles_.push_back(reinterpret_cast<Handle>(handle));
  SetStdHandle(STD_OUTPUT_HANDLE, handle);
}

void RealWorld::SetStandardOutputToSocket() { SetStandardOutput(FileType::kPipe); }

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

// Made by the wide calls, which take a name past MAX_PATH; Wine makes any
// directory current, Windows none of more than MAX_PATH - 2 characters.
std::optional<std::string> RealWorld::EnterDirectoryOf(std::size_t length,
                                                       std::string_view character) {
  if (saved_cwd_.empty()) {
    std::wstring saved(32768, L'\0');
    const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), &saved[0]);
    if (size == 0 || size >= saved.size()) return std::nullopt;
    saved_cwd_ = saved.substr(0, size);
  }
  if (length < dir_.size()) return std::nullopt;
  const std::optional<std::vector<std::string>> elements =
      DirectoryElements(length - dir_.size(), character);
  if (!elements) return std::nullopt;
  std::string name = dir_;
  for (const std::string& element : *elements) {
    name += "\\" + element;
    CreateDirectoryW(Long(Wide(name)).c_str(), nullptr);
  }
  if (!SetCurrentDirectoryW(Wide(name).c_str())) return std::nullopt;
  return name;
}

}  // namespace quorvel
