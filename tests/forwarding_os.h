// An Os that hands every call on to another, for tests that change one or
// two answers of a real layer (a fault raised in a chosen call, say) and
// keep the rest as the layer gives them.
#ifndef QUORVEL_TESTS_FORWARDING_OS_H_
#define QUORVEL_TESTS_FORWARDING_OS_H_

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace quorvel {

class ForwardingOs : public Os {
 public:
  explicit ForwardingOs(Os& next) : next_(next) {}

  std::vector<std::string> CommandLineArguments() override { return next_.CommandLineArguments(); }
  CodePageReport ReportCodePage() override { return next_.ReportCodePage(); }
  NameAnswer CurrentDirectory() override { return next_.CurrentDirectory(); }
  NameAnswer FullPathName(std::string_view name) override { return next_.FullPathName(name); }
  SystemTexts TakeUnheldTexts() override { return next_.TakeUnheldTexts(); }
  LookupAnswer Lookup(std::string_view name) override { return next_.Lookup(name); }
  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    return next_.CreateLink(new_link, org_link);
  }
  std::optional<Handle> StdHandle(StdStream stream) override { return next_.StdHandle(stream); }
  FileType FileTypeOf(Handle handle) override { return next_.FileTypeOf(handle); }
  WriteAnswer Write(Handle handle, std::string_view bytes) override {
    return next_.Write(handle, bytes);
  }
  bool IsConsole(Handle handle) override { return next_.IsConsole(handle); }
  WriteAnswer WriteToConsole(Handle handle, std::string_view text) override {
    return next_.WriteToConsole(handle, text);
  }
  void Close(Handle handle) override { next_.Close(handle); }
  std::string ErrorText(uint32_t code) override { return next_.ErrorText(code); }
  void RunRouted(OsExceptionHandler& handler, RoutedBody body, void* context) override {
    next_.RunRouted(handler, body, context);
  }
  bool FilterLetsReportRun() override { return next_.FilterLetsReportRun(); }
  void ToOem(char* text) override { next_.ToOem(text); }
  [[noreturn]] void Exit(ExitStatus status) override {
    next_.Exit(status);
    std::abort();  // not reached; a virtual call does not carry [[noreturn]]
  }

 private:
  Os& next_;
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_FORWARDING_OS_H_
