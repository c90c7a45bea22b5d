/*
 * Runs the newsreader tool as a child process, with its standard output and standard error on two
 * pipes, and collects what it writes. The constructor spawns the child; WaitForLine and Wait both
 * read through ReadSome, which drains both streams, so a child busy on one is not held up by a
 * full pipe on the other. A descriptor of -1 marks a stream that has ended, and a pid_ of -1 a
 * child that did not start or has been reaped; the destructor goes by these.
 */
#include "feed_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace pixmere::testing {

FeedProcess::FeedProcess(const std::vector<std::string>& arguments) {
  int out[2], err[2];
  // Close-on-exec leaves the child just the copies made as 1 and 2; a write end inherited by
  // another process would hold off the end of the stream.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return;
  }
  std::vector<char*> argv;
  std::string program = PIXMERE_NEWSFEED_TOOL;
  argv.push_back(program.data());
  // argv needs writable char pointers, so they point into these copies, which live until after the
  // spawn.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

FeedProcess::~FeedProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

bool FeedProcess::ReadSome(int timeoutMs) {
  pollfd waits[2];
  nfds_t count = 0;
  if (outFd_ >= 0) waits[count++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) waits[count++] = {errFd_, POLLIN, 0};
  if (count == 0) return false;
  // A timeout or an interrupted poll also gives true: false means solely that both streams have
  // ended, and the callers watch the clock.
  if (::poll(waits, count, timeoutMs) <= 0) return true;
  for (nfds_t i = 0; i < count; ++i) {
    if (waits[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(waits[i].fd, buffer, sizeof buffer);
    const bool isOut = waits[i].fd == outFd_;
    if (n > 0) {
      (isOut ? out_ : err_).append(buffer, static_cast<size_t>(n));
    } else {
      ::close(waits[i].fd);
      (isOut ? outFd_ : errFd_) = -1;
    }
  }
  return true;
}

bool FeedProcess::WaitForLine(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t found = out_.find(text, searched_);
    if (found != std::string::npos) {
      // The next call searches past this match, so waiting twice for the same text needs it to
      // come twice.
      searched_ = found + text.size();
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
  }
}

int FeedProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) break;
    if (!ReadSome(static_cast<int>(std::min<long long>(left, 200)))) {
      // Both streams ended: the process is ending, or has.
      int status = 0;
      if (::waitpid(pid_, &status, 0) != pid_) break;
      // Reaped: the number may go to another process, so the destructor must not signal it.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

int RunFeed(const std::vector<std::string>& arguments, std::string* out, std::string* err) {
  FeedProcess feed(arguments);
  const int status = feed.Wait();
  if (out) *out = feed.out();
  if (err) *err = feed.err();
  return status;
}

}  // namespace pixmere::testing
