// Asks the real GetFullPathNameA about every name in a file, so that the
// text-only full-name service can be checked against it.
//
//   probe.exe CURRENT_DIRECTORY NAMES ANSWERS
//
// NAMES holds one name a line, as raw bytes ending in LF. ANSWERS gets one
// line a name: the answer in decimal, a tab, and when the answer is 1..259
// the first that many bytes of the buffer, then LF. The files are opened
// before the current directory is set, so relative file names work.
// Exit status: 0 done, 2 usage, 3 a file, 4 the directory.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: probe CURRENT_DIRECTORY NAMES ANSWERS\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[2], "rb");
  std::FILE* out = std::fopen(argv[3], "wb");
  if (in == nullptr || out == nullptr) return 3;
  if (!SetCurrentDirectoryA(argv[1])) return 4;

  std::string names;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) names.append(chunk, got);
  std::fclose(in);

  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find('\n', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    start = end + 1;

    char buffer[MAX_PATH];
    const DWORD answer = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
    std::fprintf(out, "%lu\t", static_cast<unsigned long>(answer));
    if (answer >= 1 && answer < MAX_PATH) std::fwrite(buffer, 1, answer, out);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0 ? 0 : 3;
}
