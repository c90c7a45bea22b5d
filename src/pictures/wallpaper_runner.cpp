/*
 * Starts a program directly from an argument list, waits for it and returns its exit status, or
 * finds out whether a program is on PATH. Run blocks until the child has ended, with the child's
 * input taken from /dev/null and its output collected through a pipe when the caller asks for it.
 * A result of -1 stands for a program that could not be started or did not exit normally.
 */
#include "pictures/wallpaper_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace pixmere {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Execute permission alone is not enough, since directories usually have it too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A signal arriving in this process only interrupts the wait, so it is taken up again; a child
// killed by a signal gives -1.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int SystemProgramRunner::Run(const std::vector<std::string>& argv, std::string* output) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to argv's own strings, which have to stay unchanged until the spawn; the
  // cast only meets posix_spawnp's parameter type.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes as its
  // standard output does not inherit the flag.
  if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;

  SpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output) ::posix_spawn_file_actions_adddup2(actions.get(), pipeFds[1], STDOUT_FILENO);

  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
  // While this process held the write end open, the read loop below would never see the end of the
  // output.
  if (output) ::close(pipeFds[1]);
  if (spawned != 0) {
    if (output) ::close(pipeFds[0]);
    return -1;
  }
  // The pipe is drained before the wait: a child with more output than the pipe holds would block
  // in its write and never exit.
  if (output) {
    output->clear();
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output->append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
  }
  return WaitForExit(pid);
}

bool SystemProgramRunner::IsOnPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string_view dirs = (path && *path) ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string candidate;
    // An empty entry in PATH means the current directory.
    candidate.append(dir.empty() ? std::string_view(".") : dir).append("/").append(program);
    if (IsExecutableFile(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

}  // namespace pixmere
