// The POSIX fault path allocates nothing: from the signal handler to the
// exit, the report of an operating-system exception is made in storage of
// its own and written with write(2), so that a fault raised while the
// allocator holds its lock cannot deadlock there.
//
// Each case runs in a child over the real POSIX layer. Just before the fault
// the child forbids allocation: this program's operator new, and (without
// AddressSanitizer, which owns them) malloc, calloc and realloc, end the
// child with kAllocated when called after that.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/link_command.h"
#include "names/outcome.h"
#include "platform/os.h"
#include "runtime/process.h"
#include "tests/forwarding_os.h"
#include "tests/tool_runner.h"

namespace {

// How a child ends short of the tool's own exit. None may be a status of the
// tool's or one a sanitizer ends a process with (the exitcode of
// ASAN_OPTIONS and UBSAN_OPTIONS, set by the sanitize preset): a finding
// would pass for the fault path's own end.
enum ChildEnding : int { kAllocated = 70, kNoSetUp = 100, kRouteReturned = 101 };
volatile sig_atomic_t g_allocation_forbidden = 0;

void CheckAllocationAllowed() {
  if (!g_allocation_forbidden) return;
  static const char kMessage[] = "allocation on the fault path\n";
  // The report so far is in standard error; this line follows it.
  if (write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0) {
  }
  _exit(kAllocated);
}

}  // namespace

void* operator new(std::size_t size) {
  CheckAllocationAllowed();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  CheckAllocationAllowed();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ASAN 1
#endif

#ifndef QUORVEL_ASAN
// The C library's allocator under its own names, which stay when malloc is
// replaced (glibc).
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's own names
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
// NOLINTEND(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
  CheckAllocationAllowed();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  CheckAllocationAllowed();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  CheckAllocationAllowed();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace quorvel {
namespace {

// The fault, as the hardware would raise it, at the moment allocation
// becomes forbidden.
void Fault(int signal_number = SIGSEGV) {
  g_allocation_forbidden = 1;
  raise(signal_number);
}

// The real layer, with the fault in a place of the test's choosing.
class FaultingOs final : public ForwardingOs {
 public:
  enum class Place { kLookup, kLink };
  FaultingOs(Place place, std::vector<std::string> arguments, int signal_number = SIGSEGV)
      : ForwardingOs(RealOs(0, nullptr)),
        place_(place),
        arguments_(std::move(arguments)),
        signal_number_(signal_number) {}

  std::vector<std::string> CommandLineArguments() override { return arguments_; }
  LookupAnswer Lookup(std::string_view name) override {
    if (place_ == Place::kLookup) Fault(signal_number_);
    return ForwardingOs::Lookup(name);
  }
  OsStatus CreateLink(std::string_view new_link, std::string_view org_link) override {
    if (place_ == Place::kLink) Fault(signal_number_);
    return ForwardingOs::CreateLink(new_link, org_link);
  }

 private:
  Place place_;
  std::vector<std::string> arguments_;
  int signal_number_;
};

// A stage whose ending allocates: what the check is there to catch.
class AllocatingStage final : public Process::Stage {
 public:
  using Stage::Stage;
  ProcessEnd End(const RunTimeFailure&) override {
    void* volatile block = ::operator new(64);
    ::operator delete(block);
    return StatusOf(Outcome::kCreationFailed);
  }
};

struct ChildEnd {
  int status = -1;  // the exit status; -1 when a signal ended the child
  std::string out;
  std::string err;
};

// Runs `body` in a child, in `directory`, with standard output to a file
// there and standard error to a pipe.
template <typename Body>
ChildEnd InChild(const std::string& directory, Body body) {
  const std::string out_path = directory + "/out";
  int err[2];
  if (pipe(err) != 0) ADD_FAILURE() << "pipe";
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0 ||
        chdir(directory.c_str()) != 0) {
      _exit(kNoSetUp);
    }
    close(err[0]);
    body();
    _exit(kRouteReturned);  // the fault's route did not end the run
  }
  close(err[1]);
  ChildEnd end;
  char chunk[512];
  ssize_t n;
  while ((n = read(err[0], chunk, sizeof chunk)) > 0)
    end.err.append(chunk, static_cast<std::size_t>(n));
  close(err[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status)) end.status = WEXITSTATUS(wait_status);
  end.out = tests::ReadFile(out_path);
  return end;
}

class FaultPathTest : public ::testing::Test {
 protected:
  tests::TempDirectory dir_{"quorvel-fault-path"};
  std::string Name(const std::string& leaf) { return tests::WindowsName(dir_.path() + "/" + leaf); }
};

TEST_F(FaultPathTest, TheDefaultHandlerReportsWithoutAllocating) {
  tests::WriteFile(dir_.path() + "/a.txt", "A");
  FaultingOs os(FaultingOs::Place::kLookup, {"a.txt", "b.txt"});
  const ChildEnd end = InChild(dir_.path(), [&] { os.Exit(RunProcess(os)); });
  EXPECT_EQ(end.err, "quorvel: access violation (exception C0000005)\r\n");
  EXPECT_EQ(end.status, StatusOf(Outcome::kFailure));
  // The names were still buffered: the report's flush wrote them out.
  EXPECT_EQ(end.out, "org: " + Name("a.txt") + "\r\nnew: " + Name("b.txt") + "\r\n\r\n");
}

// The other fault signals take the same route, each reported under the
// Windows code it stands for; one left to its default would kill the run.
TEST_F(FaultPathTest, EveryFaultSignalIsReportedUnderItsWindowsCode) {
  const std::pair<int, const char*> rows[] = {
      {SIGILL, "quorvel: illegal instruction (exception C000001D)\r\n"},
      {SIGFPE, "quorvel: division by zero (exception C0000094)\r\n"},
      {SIGBUS, "quorvel: in-page error (exception C0000006)\r\n"},
  };
  tests::WriteFile(dir_.path() + "/a.txt", "A");
  for (const auto& [signal_number, report] : rows) {
    SCOPED_TRACE(report);
    FaultingOs os(FaultingOs::Place::kLookup, {"a.txt", "b.txt"}, signal_number);
    const ChildEnd end = InChild(dir_.path(), [&] { os.Exit(RunProcess(os)); });
    EXPECT_EQ(end.err, report);
    EXPECT_EQ(end.status, StatusOf(Outcome::kFailure));
  }
}

TEST_F(FaultPathTest, TheCreationStageEndsWithoutAllocating) {
  tests::WriteFile(dir_.path() + "/a.txt", "A");
  FaultingOs os(FaultingOs::Place::kLink, {"a.txt", "b.txt"});
  const ChildEnd end = InChild(dir_.path(), [&] { os.Exit(RunProcess(os)); });
  EXPECT_EQ(end.err, "quorvel: access violation (exception C0000005); no link was made\r\n");
  EXPECT_EQ(end.status, StatusOf(Outcome::kCreationFailed));
  EXPECT_EQ(end.out,
            "org: " + Name("a.txt") + "\r\nnew: " + Name("b.txt") + "\r\n\r\ncreate... ng.\r\n");
}

TEST(ChildEndingTest, DiffersFromTheToolsStatusesAndWhatTheSanitizersExitWith) {
  for (const OutcomeRow& row : kOutcomes) {
    SCOPED_TRACE(row.name);
    for (const int ending : {kAllocated, kNoSetUp, kRouteReturned}) EXPECT_NE(ending, row.status);
  }
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* options = getenv(variable);
    if (options == nullptr) continue;
    std::cmatch exit_code;
    if (!std::regex_search(options, exit_code, std::regex("(^|:)exitcode=([0-9]+)"))) continue;
    SCOPED_TRACE(std::string(variable) + "=" + options);
    for (const int ending : {kAllocated, kNoSetUp, kRouteReturned}) {
      EXPECT_NE(ending, std::stoi(exit_code[2].str()));
    }
  }
}

// The check itself: an ending that allocates is caught.
TEST_F(FaultPathTest, AnAllocationOnTheFaultPathIsCaught) {
  const ChildEnd end = InChild(dir_.path(), [] {
    Os& os = RealOs(0, nullptr);
    Process process(os);
    process.Run([&]() -> ProcessEnd {
      AllocatingStage stage(process);
      Fault();
      return ExitStatus{};
    });
  });
  EXPECT_EQ(end.status, kAllocated);
  EXPECT_EQ(end.err, "allocation on the fault path\n");
}

}  // namespace
}  // namespace quorvel
