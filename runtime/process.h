// The run-time process of one run: it owns standard output, the
// route of operating-system exceptions and the shut-down, so that a failure,
// caught or raised by the system, ends the run one way:
//
//   Process process(os);
//   return process.Run([&] { ... });         the body's end, with exceptions
//                                            routed to the process; a
//                                            run-time failure it lets
//                                            through goes to the default
//                                            failure handler; then the
//                                            shut-down
//
// An operating-system exception ends the run where it is raised: through
// the End of the innermost Stage that lives, else the default failure
// handler, then the shut-down and Os::Exit. That path allocates nothing and
// takes no lock (on POSIX it runs inside the signal handler).
#ifndef QUORVEL_RUNTIME_PROCESS_H_
#define QUORVEL_RUNTIME_PROCESS_H_

#include "names/exit_status.h"
#include "platform/os.h"
#include "platform/os_exception.h"
#include "runtime/default_failure.h"
#include "runtime/run_time_failure.h"
#include "runtime/standard_output.h"

namespace quorvel {

class Process final : private OsExceptionHandler {
 public:
  explicit Process(Os& os);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  Os& os() { return os_; }
  StandardOutput& out() { return out_; }

  // A part of the run that ends in a way of its own after a failure. While
  // it lives, an operating-system exception ends the run through End.
  class Stage {
   public:
    explicit Stage(Process& process);
    virtual ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // How `failure` ends the run. Runs where the exception handler runs:
    // it may neither allocate nor raise.
    virtual ProcessEnd End(const RunTimeFailure& failure) = 0;

   protected:
    Process& process() { return process_; }

   private:
    Process& process_;
    Stage* outer_;
  };

  template <typename Body>
  ExitStatus Run(Body&& body) {
    struct Call {
      Process& process;
      Body& body;
      ExitStatus status;
    } call{*this, body, ExitStatus{}};
    os_.RunRouted(
        *this,
        [](void* context) {
          Call& routed = *static_cast<Call*>(context);
          ProcessEnd end;
          try {
            end = routed.body();
          } catch (const RunTimeFailure& failure) {
            end = HandleUnhandledFailure(routed.process.os_, routed.process.out_, failure);
          }
          routed.status = ShutDown(routed.process.os_, routed.process.out_, end);
        },
        &call);
    return call.status;
  }

 private:
  [[noreturn]] void OnOsException(const OsException& exception) override;

  Os& os_;
  StandardOutput out_;
  Stage* stage_ = nullptr;
};

}  // namespace quorvel

#endif  // QUORVEL_RUNTIME_PROCESS_H_
