#include "runtime/process.h"

#include <cstdlib>

namespace quorvel {

Process::Process(Os& os) : os_(os), out_(os) {}

Process::Stage::Stage(Process& process) : process_(process), outer_(process.stage_) {
  process.stage_ = this;
}

Process::Stage::~Stage() { process_.stage_ = outer_; }

void Process::OnOsException(const OsException& exception) {
  const RunTimeFailure failure(exception);
  const ProcessEnd end =
      stage_ != nullptr ? stage_->End(failure) : HandleUnhandledFailure(os_, out_, failure);
  os_.Exit(ShutDown(os_, out_, end));
  std::abort();  // Exit does not return; the compiler cannot see that through the call
}

}  // namespace quorvel
