#include "tests/tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace quorvel::tests {
namespace {

[[noreturn]] void Fail(const std::string& what, int error = errno) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// A descriptor closed when the object goes.
class Descriptor {
 public:
  Descriptor() = default;
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

void MakePipe(Descriptor& read_end, Descriptor& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  read_end.Reset(fds[0]);
  write_end.Reset(fds[1]);
}

// What the child sends back, through a pipe that its exec closes, when it
// cannot get as far as running the command.
struct SetupFailure {
  enum Step : int { kChdir, kStdin, kStdout, kStderr, kExec } step;
  std::size_t index;  // the cwd element, for kChdir
  int error;
};

// Reads what is there now into `into`; true at end of file.
bool Drain(int fd, std::string& into) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n == 0;  // end of file, or nothing more for now
  }
}

// Removes everything under the open directory `fd`, by names relative to
// it, so that no path grows past PATH_MAX.
void RemoveContents(int fd) {
  DIR* dir = fdopendir(dup(fd));
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    if (unlinkat(fd, name.c_str(), 0) == 0) continue;
    const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    RemoveContents(sub);
    close(sub);
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

namespace {

std::vector<std::string> Words(const char* text) {
  std::istringstream stream(text);
  return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

}  // namespace

std::vector<std::string> ToolCommand() {
  std::vector<std::string> words = Words(QUORVEL_EMULATOR);
  const char* binary = std::getenv("QUORVEL_BINARY");
  words.push_back(binary != nullptr && *binary != '\0' ? binary : QUORVEL_BINARY_PATH);
  return words;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
  std::vector<std::string> command = ToolCommand();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCommand(command, options);
}

ToolRun RunCommand(const std::vector<std::string>& command, const ToolOptions& options) {
  if (command.empty()) throw std::invalid_argument("RunCommand: no command");
  std::vector<std::string> words;
  if (!options.trace_file.empty()) {
    // Every call that writes or changes something, and the end.
    const std::string traced =
        "trace=write,writev,pwrite64,pwritev,sendto,sendmsg,open,openat,creat,"
        "link,linkat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,pipe,pipe2,close,"
        "exit_group";
    words = {"strace", "-f", "-qq", "-o", options.trace_file, "-e", traced};
  }
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The child's environment: the test's own, with the settings replacing
  // the entries they name.
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                                      [&](const auto& setting) { return setting.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Everything the child needs is opened here, so that after the fork it
  // only moves descriptors: nothing that could allocate or lock.
  Descriptor stdin_file, stdout_file;
  stdin_file.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (stdin_file.get() < 0) Fail("open /dev/null");
  if (options.stdout_to == Stdout::kDevFull) {
    stdout_file.Reset(open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (stdout_file.get() < 0) Fail("open /dev/full");
  }
  Descriptor out_read, out_write, err_read, err_write, setup_read, setup_write;
  MakePipe(out_read, out_write);
  MakePipe(err_read, err_write);
  MakePipe(setup_read, setup_write);

  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    // Async-signal-safe calls only, from here to the exec.
    const auto fail = [&](SetupFailure::Step step, std::size_t index) {
      const SetupFailure failure{step, index, errno};
      if (write(setup_write.get(), &failure, sizeof failure) < 0) {
      }
      _exit(127);
    };
    for (std::size_t i = 0; i < options.cwd.size(); ++i) {
      if (chdir(options.cwd[i].c_str()) != 0) fail(SetupFailure::kChdir, i);
    }
    if (dup2(stdin_file.get(), STDIN_FILENO) < 0) fail(SetupFailure::kStdin, 0);
    switch (options.stdout_to) {
      case Stdout::kPipe:
        if (dup2(out_write.get(), STDOUT_FILENO) < 0) fail(SetupFailure::kStdout, 0);
        break;
      case Stdout::kDevFull:
        if (dup2(stdout_file.get(), STDOUT_FILENO) < 0) fail(SetupFailure::kStdout, 0);
        break;
      case Stdout::kClosed: close(STDOUT_FILENO); break;
    }
    if (options.close_stderr) {
      close(STDERR_FILENO);
    } else if (dup2(err_write.get(), STDERR_FILENO) < 0) {
      fail(SetupFailure::kStderr, 0);
    }
    execvpe(argv[0], argv.data(), envp.data());
    fail(SetupFailure::kExec, 0);
  }
  out_write.Reset();
  err_write.Reset();
  setup_write.Reset();
  stdin_file.Reset();
  stdout_file.Reset();

  // End of file here means the exec went through.
  SetupFailure failure;
  ssize_t got;
  do {
    got = read(setup_read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    static const char* const kSteps[] = {"chdir ", "standard input", "standard output",
                                         "standard error", "exec "};
    std::string step = kSteps[failure.step];
    if (failure.step == SetupFailure::kChdir) step += options.cwd[failure.index];
    if (failure.step == SetupFailure::kExec) step += words[0];
    Fail("cannot start the child: " + step, failure.error);
  }

  // Both pipes are read until the child has exited: end of file is not the
  // sign, since a daemon it started (the wineserver) may hold them open.
  ToolRun run;
  const int fds[2] = {out_read.get(), err_read.get()};
  std::string* sinks[2] = {&run.out, &run.err};
  bool at_end[2] = {false, false};
  for (int fd : fds) fcntl(fd, F_SETFL, O_NONBLOCK);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(options.timeout_seconds);
  const auto drain = [&] {
    for (int i = 0; i < 2; ++i) {
      if (!at_end[i]) at_end[i] = Drain(fds[i], *sinks[i]);
    }
  };
  // The child's exit wakes the poll through a pidfd where the kernel gives
  // one; elsewhere the poll wakes now and then to look.
  Descriptor exit_watch;
  exit_watch.Reset(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  int wait_status = 0;
  for (;;) {
    pollfd polls[3];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
      if (!at_end[i]) polls[count++] = {fds[i], POLLIN, 0};
    }
    const bool pipes_open = count > 0;
    if (exit_watch.get() >= 0) polls[count++] = {exit_watch.get(), POLLIN, 0};
    // Without a pidfd and with both pipes at end of file, only the exit is
    // left to see, and it follows at once.
    const int wait_ms = exit_watch.get() >= 0 ? 1000 : pipes_open ? 50 : 1;
    poll(polls, count, wait_ms);
    drain();
    const pid_t waited = waitpid(child, &wait_status, WNOHANG);
    if (waited == child) break;
    if (waited < 0 && errno != EINTR) Fail("waitpid");
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
      }
      run.timed_out = true;
      break;
    }
  }
  drain();  // what the child wrote just before it exited

  if (WIFSIGNALED(wait_status)) {
    run.signal = WTERMSIG(wait_status);
    run.status = 128 + run.signal;
  } else {
    run.status = WEXITSTATUS(wait_status);
  }
  return run;
}

bool CanTrace() {
  static const bool can = [] {
    return std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
  }();
  return can;
}

TempDirectory::TempDirectory(const std::string& stem, const std::string& parent) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string pattern = base + "/" + stem + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp " + pattern);
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  if (keep_) return;
  const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    RemoveContents(fd);
    close(fd);
  }
  rmdir(path_.c_str());
}

std::string WindowsName(const std::string& posix_path) {
  std::string name = "Z:" + posix_path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::string ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string content;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return content;
}

void WriteFile(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path);
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    const int error = errno;
    close(fd);
    Fail("write " + path, error);
  }
  close(fd);
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Tree Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    const bool directory = S_ISDIR(st.st_mode);
    tree[entry.path().lexically_relative(root).generic_string()] =
        TreeNode{directory, st.st_ino, directory ? "" : ReadFile(entry.path())};
  }
  return tree;
}

}  // namespace quorvel::tests
