#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The sample newsreader run as a process by the tests, its output read with bounded waits.

namespace pixmere::testing {

class FeedProcess {
 public:
  explicit FeedProcess(const std::vector<std::string>& arguments);
  ~FeedProcess();  // a process still running is killed
  FeedProcess(const FeedProcess&) = delete;
  FeedProcess& operator=(const FeedProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads standard output until a line holding text has come (true), the output ends or
  // timeoutMs pass (false).
  bool WaitForLine(const std::string& text, int timeoutMs);
  // Waits for the end, reading the rest of the output; the exit status, or -1 when it did not
  // end in time (it is killed then) or was ended by a signal.
  int Wait(int timeoutMs = 120000);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // One round of reading, up to timeoutMs; false when both streams have ended.
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  size_t searched_ = 0;
};

// Runs the newsreader to its end: its exit status.
int RunFeed(const std::vector<std::string>& arguments, std::string* out = nullptr,
            std::string* err = nullptr);

}  // namespace pixmere::testing
