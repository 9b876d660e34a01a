// The tool itself over the real Win32 layer, with one operating-system
// exception provoked where a test asks for it, since the tool's own code
// never faults. QUORVEL_PROBE_FAULT names the fault and its place:
//
//   KIND@PLACE   KIND:  access (write through a null pointer, in
//                       quorvel_probe_WriteThroughNull, which the linker's
//                       map beside the probe places), divide (integer
//                       division by zero), illegal (ud2), stack (endless
//                       recursion), handled (an access violation that the
//                       system function raising it handles itself:
//                       IsBadReadPtr on an unmapped address), raise (a
//                       software exception, E0000001, that nobody handles)
//                PLACE: link (inside CreateHardLinkA's call, the creation
//                       stage), check (in the first existence test, before
//                       it), or inside the route's handler, once, after an
//                       access violation in the first existence test took
//                       the run there: handler (on the handler's own fiber)
//                       or bare-handler (CreateFiberEx refused, so on what
//                       is left of the faulting stack, below the route's
//                       frame)
//
// With QUORVEL_PROBE_SHOW_FILTER set, a filter of the probe's own
// (SetUnhandledExceptionFilter), which the system's filter asks first,
// writes what it was shown on standard error and lets the system go on:
//
//   probe: shown C0000005 at 0041F7C8 (image at 00400000), 2 parameters 00000001 00000000,
//          context at 0041F7C8
//
// on one line: the code, the address, where the probe is loaded (the map's
// addresses are those of its preferred place), the first two parameters
// (zeros when there are fewer) and the context's instruction pointer.
//
// Without the variables it runs as quorvel.exe does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/link_command.h"
#include "platform/os.h"
#include "platform/os_exception.h"
#include "tests/forwarding_os.h"

// A function of its own, so that a test can tell the faulting instruction
// from the map: the system's report must name an address inside it.
extern "C" __attribute__((noinline)) void quorvel_probe_WriteThroughNull(int* volatile* null) {
  **null = 1;
}

// The probe's own slot for CreateFiberEx in its import table, through which
// the layer calls it.
#if defined(__i386__)
extern "C" decltype(&CreateFiberEx) quorvel_probe_CreateFiberEx __asm__("__imp__CreateFiberEx@20");
#else
extern "C" decltype(&CreateFiberEx) quorvel_probe_CreateFiberEx __asm__("__imp_CreateFiberEx");
#endif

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
  if (kind == "access") quorvel_probe_WriteThroughNull(&g_null);
  if (kind == "divide") g_zero = g_one / g_zero;
  if (kind == "illegal") __builtin_trap();
  if (kind == "stack") g_zero = Recurse(0);
  if (kind == "handled" && !IsBadReadPtr(reinterpret_cast<const void*>(16), 1)) std::abort();
  if (kind == "raise") RaiseException(0xE0000001, 0, 0, nullptr);
}

// CreateFiberEx as it answers when there is no memory for another stack.
LPVOID WINAPI NoFiber(SIZE_T, SIZE_T, DWORD, LPFIBER_START_ROUTINE, LPVOID) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// From here on the layer's CreateFiberEx calls get NoFiber.
void RefuseFibers() {
  DWORD protection;
  VirtualProtect(&quorvel_probe_CreateFiberEx, sizeof quorvel_probe_CreateFiberEx, PAGE_READWRITE,
                 &protection);
  quorvel_probe_CreateFiberEx = NoFiber;
}

LONG WINAPI ShowFilter(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
#if defined(__i386__)
  const DWORD_PTR pc = pointers->ContextRecord->Eip;
#else
  const DWORD_PTR pc = pointers->ContextRecord->Rip;
#endif
  const bool two = record.NumberParameters >= 2;
  char line[256];
  const int size = std::snprintf(
      line, sizeof line,
      "probe: shown %08lX at %p (image at %p), %lu parameters %p %p, context at %p\r\n",
      record.ExceptionCode, record.ExceptionAddress, static_cast<void*>(GetModuleHandleW(nullptr)),
      record.NumberParameters, reinterpret_cast<void*>(two ? record.ExceptionInformation[0] : 0),
      reinterpret_cast<void*>(two ? record.ExceptionInformation[1] : 0),
      reinterpret_cast<void*>(pc));
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(size), &written, nullptr);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The route's handler with the fault inside it, the first time it runs; a
// second time, which only a route that takes a fault of its own handler
// gives, it goes on as the handler would.
class FaultingHandler final : public OsExceptionHandler {
 public:
  FaultingHandler(OsExceptionHandler& next, const std::string& kind) : next_(next), kind_(kind) {}

  [[noreturn]] void OnOsException(const OsException& exception) override {
    if (!faulted_) {
      faulted_ = true;
      Fault(kind_);
    }
    next_.OnOsException(exception);
    std::abort();  // not reached; a virtual call does not carry [[noreturn]]
  }

 private:
  OsExceptionHandler& next_;
  const std::string& kind_;
  bool faulted_ = false;
};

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

  void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) override {
    if (!InHandler()) return ForwardingOs::RunRouted(handler, body, context);
    if (place_ == "bare-handler") RefuseFibers();
    FaultingHandler faulting(handler, kind_);
    ForwardingOs::RunRouted(faulting, body, context);
  }
  LookupAnswer Lookup(std::string_view name) override {
    if (place_ == "check") Fault(kind_);
    if (InHandler()) Fault("access");
    return ForwardingOs::Lookup(name);
  }
  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    if (place_ == "link") Fault(kind_);
    return ForwardingOs::CreateLink(new_link, org_link);
  }

 private:
  bool InHandler() const { return place_ == "handler" || place_ == "bare-handler"; }

  std::string kind_, place_;
};

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  if (std::getenv("QUORVEL_PROBE_SHOW_FILTER") != nullptr) {
    SetUnhandledExceptionFilter(quorvel::ShowFilter);
  }
  quorvel::FaultingOs os(quorvel::RealOs(argc, argv), std::getenv("QUORVEL_PROBE_FAULT"));
  os.Exit(quorvel::RunProcess(os));
}
