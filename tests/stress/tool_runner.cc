/*
 * Runs a command-line tool as a real child process and gives the tests the scratch files around
 * it. A run forks, sets up directory and streams in the child, then collects both output pipes to
 * end of file before reaping it. Temporary directories are created on construction and emptied
 * recursively on destruction. System call failures in the parent's run path surface as exceptions,
 * while the child can only report its own through exit codes.
 */
#include "tests/stress/tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quorvel::stress {
namespace {

// The reason comes from errno, so call this before anything else can overwrite it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Removes everything under the open directory `fd`, by names relative to
// it, so that no path grows past PATH_MAX.
void RemoveContents(int fd) {
  // closedir also closes the descriptor it was given, so the stream gets a duplicate and `fd`
  // stays usable for the unlinkat and openat calls below.
  DIR* dir = fdopendir(dup(fd));
  if (dir == nullptr) return;
  // Names are gathered first because removing entries while readdir is still walking them may skip
  // some.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    if (unlinkat(fd, name.c_str(), 0) == 0) continue;
    // Reached when a plain unlink failed, as it does for a directory. O_NOFOLLOW keeps the
    // recursion from leaving the tree through a symbolic link.
    const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    RemoveContents(sub);
    close(sub);
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::string ToolBinary() {
  const char* from_environment = std::getenv("QUORVEL_BINARY");
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return QUORVEL_BINARY_PATH;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) Fail("pipe");

  std::vector<std::string> words;
  if (!options.trace_file.empty()) {
    words = {"strace", "-f", "-qq", "-o", options.trace_file,
             "-e", "trace=write,writev,pwrite64,pwritev,sendto,sendmsg,open,openat,creat,"
                   "link,linkat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,pipe,pipe2,close,"
                   "exit_group"};
  }
  const std::string binary = ToolBinary();
  words.push_back(binary);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer into `words`, which must not change from here until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    for (const std::string& element : options.cwd) {
      // Each element is resolved from the one before, so {"/tmp/x", "d"} ends in /tmp/x/d.
      // Relative output and trace paths then resolve from there too. Exit codes 120 to 122 mark
      // setup steps that failed.
      if (chdir(element.c_str()) != 0) _exit(120);
    }
    if (options.close_stdout) {
      close(STDOUT_FILENO);
    } else if (!options.stdout_path.empty()) {
      const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(122);
    } else {
      // The duplicate does not inherit close-on-exec, so it survives the exec while the original
      // pipe ends vanish.
      dup2(out[1], STDOUT_FILENO);
    }
    if (options.close_stderr) {
      close(STDERR_FILENO);
    } else {
      dup2(err[1], STDERR_FILENO);
    }
    if (options.trace_file.empty()) {
      execv(binary.c_str(), argv.data());
    } else {
      execvp("strace", argv.data());
    }
    _exit(121);
  }
  // While the parent held a write end, its reads would never see end of file.
  close(out[1]);
  close(err[1]);

  ToolRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    // Both pipes are watched together, so a child filling one cannot block while the parent waits
    // on the other.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores negative descriptors, which retires this slot while the other pipe
        // continues.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid");
  }
  // A child killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool CanTrace() {
  // Probed once per process, then remembered.
  static const bool can = [] {
    return std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
  }();
  return can;
}

TempDirectory::TempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/quorvel-stress-XXXXXX";
  // mkdtemp replaces the X characters in place, so `pattern` then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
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
  while ((n = read(fd, chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return content;
}

void WriteFile(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path);
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    Fail("write " + path);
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
  // readdir promises no order; sorting lets tests compare whole lists. A directory that cannot be
  // opened gives an empty one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvel::stress
