#include "runtime/default_failure.h"

#include "platform/os.h"
#include "runtime/console_text_file.h"
#include "runtime/run_time_failure.h"

namespace quorvel {

void WriteErrorLine(Os& os, std::string_view text) {
  std::string line = os.ToOem("quorvel: " + std::string(text));
  line += "\r\n";
  const Handle error = os.StdHandle(StdStream::kError);
  if (error != kInvalidHandle) WriteAll(os, error, line);
}

ProcessEnd HandleUnhandledFailure(Os& os, ConsoleTextFile& out, const RunTimeFailure& failure) {
  if (os.ExceptionFilter(failure) == kExceptionContinueSearch) {
    return {failure.ExceptionCode(), false};
  }
  std::string described;
  try {
    out.Flush();
    out.OutputTest();
    described = failure.Describe();
  } catch (const EInOutError& flush_failure) {
    described = flush_failure.Describe();
  }
  WriteErrorLine(os, described);
  return {1, true};
}

uint32_t ShutDown(Os& os, ConsoleTextFile& out, ProcessEnd end) {
  if (end.write_out) {
    if (const uint32_t error = out.WriteOutAtShutdown()) {
      WriteErrorLine(os, "the report is incomplete: " + EInOutError(error).Describe());
    }
  }
  return end.status;
}

void ShutDownAndExit(Os& os, ConsoleTextFile& out, ProcessEnd end) {
  os.Exit(ShutDown(os, out, end));
}

}  // namespace quorvel
