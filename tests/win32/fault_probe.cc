// The tool itself over the real Win32 layer, with one operating-system
// exception provoked where a test asks for it, since the tool's own code
// never faults. QUORVEL_PROBE_FAULT names the fault and its place:
//
//   KIND@PLACE   KIND:  access (write through a null pointer), divide
//                       (integer division by zero), illegal (ud2), stack
//                       (endless recursion)
//                PLACE: link (inside CreateHardLinkA's call, the creation
//                       stage) or check (in the first existence test,
//                       before it)
//
// Without the variable it runs as quorvel.exe does.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/link_command.h"
#include "platform/os.h"

namespace quorvel {
namespace {

int* volatile g_null = nullptr;
volatile int g_zero = 0;
volatile int g_one = 1;

int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (g_null != nullptr) return frame[0];  // never: g_null stays null
  return Recurse(depth + 1) + frame[0];
}

void Fault(const std::string& kind) {
  if (kind == "access") *g_null = 1;
  if (kind == "divide") g_zero = g_one / g_zero;
  if (kind == "illegal") __builtin_trap();
  if (kind == "stack") g_zero = Recurse(0);
}

// Everything forwarded to the real layer, with the fault on the way.
class FaultingOs final : public Os {
 public:
  FaultingOs(Os& real, const char* fault) : real_(real) {
    const std::string spec = fault == nullptr ? "" : fault;
    const std::size_t at = spec.find('@');
    if (at != std::string::npos) {
      kind_ = spec.substr(0, at);
      place_ = spec.substr(at + 1);
    }
  }

  std::vector<std::string> CommandLineArguments(const CodePage& page) override {
    return real_.CommandLineArguments(page);
  }
  bool DbcsEnabled() override { return real_.DbcsEnabled(); }
  bool LeadByteBounds(uint8_t (&bounds)[12]) override { return real_.LeadByteBounds(bounds); }
  uint32_t CurrentDirectory(char (&buffer)[261]) override {
    return real_.CurrentDirectory(buffer);
  }
  uint32_t FullPathName(std::string_view name, const CodePage& page,
                        char (&buffer)[260]) override {
    return real_.FullPathName(name, page, buffer);
  }
  uint32_t FileAttributes(std::string_view name, const CodePage& page) override {
    if (place_ == "check") Fault(kind_);
    return real_.FileAttributes(name, page);
  }
  bool CreateLink(std::string_view new_link, std::string_view org_link,
                  const CodePage& page) override {
    if (place_ == "link") Fault(kind_);
    return real_.CreateLink(new_link, org_link, page);
  }
  Handle StdHandle(StdStream stream) override { return real_.StdHandle(stream); }
  FileType FileTypeOf(Handle handle) override { return real_.FileTypeOf(handle); }
  bool Write(Handle handle, const char* data, std::size_t size, std::size_t& written) override {
    return real_.Write(handle, data, size, written);
  }
  uint32_t LastError() override { return real_.LastError(); }
  void Close(Handle handle) override { real_.Close(handle); }
  std::string ErrorText(uint32_t code) override { return real_.ErrorText(code); }
  OsExceptionRoute RouteOsExceptions(OsExceptionRoute route) override {
    return real_.RouteOsExceptions(route);
  }
  int ExceptionFilter(const RunTimeFailure& failure) override {
    return real_.ExceptionFilter(failure);
  }
  std::string ToOem(std::string_view text) override { return real_.ToOem(text); }
  [[noreturn]] void Exit(uint32_t status) override { ExitProcess(status); }

 private:
  Os& real_;
  std::string kind_, place_;
};

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  quorvel::FaultingOs os(quorvel::RealOs(argc, argv), std::getenv("QUORVEL_PROBE_FAULT"));
  os.Exit(quorvel::RunProcess(os));
}
