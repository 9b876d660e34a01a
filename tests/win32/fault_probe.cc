// The tool itself over the real Win32 layer, with one operating-system
// exception provoked where a test asks for it, since the tool's own code
// never faults. QUORVEL_PROBE_FAULT names the fault and its place:
//
//   KIND@PLACE   KIND:  access (write through a null pointer), divide
//                       (integer division by zero), illegal (ud2), stack
//                       (endless recursion), handled (an access violation
//                       that the system function raising it handles
//                       itself: IsBadReadPtr on an unmapped address),
//                       raise (a software exception, E0000001, that
//                       nobody handles)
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
#include "tests/forwarding_os.h"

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
  if (kind == "handled" && !IsBadReadPtr(reinterpret_cast<const void*>(16), 1)) std::abort();
  if (kind == "raise") RaiseException(0xE0000001, 0, 0, nullptr);
}

// Everything forwarded to the real layer, with the fault on the way.
class FaultingOs final : public ForwardingOs {
 public:
  FaultingOs(Os& real, const char* fault) : ForwardingOs(real) {
    const std::string wanted = fault == nullptr ? "" : fault;
    const std::size_t at = wanted.find('@');
    if (at != std::string::npos) {
      kind_ = wanted.substr(0, at);
      place_ = wanted.substr(at + 1);
    }
  }

  LookupAnswer Lookup(std::string_view name) override {
    if (place_ == "check") Fault(kind_);
    return ForwardingOs::Lookup(name);
  }
  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    if (place_ == "link") Fault(kind_);
    return ForwardingOs::CreateLink(new_link, org_link);
  }

 private:
  std::string kind_, place_;
};

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  quorvel::FaultingOs os(quorvel::RealOs(argc, argv), std::getenv("QUORVEL_PROBE_FAULT"));
  os.Exit(quorvel::RunProcess(os));
}
