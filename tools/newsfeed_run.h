#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "link/add_file_appender.h"
#include "link/download_file.h"
#include "link/newsreader_listener.h"
#include "newsfeed_articles.h"
#include "newsfeed_options.h"

// One run of the sample newsreader: the road of each picture from its "decoding" into the
// download directory to its announcement, with the queue counts and progress along the way and
// the browser's requests answered in between. Single-threaded: every wait is a wait on the
// listener, during which the stop signals are let through.

namespace pixmere::newsfeed {

class NewsFeed {
 public:
  // stopRequested is set by the signal handlers; waitMask is the signal mask to wait with (the
  // stop signals are blocked everywhere else, so that none is lost between a check and a wait).
  NewsFeed(FeedOptions options, volatile sig_atomic_t& stopRequested, const sigset_t& waitMask);
  ~NewsFeed();

  // The exit status: 0 done or stopped, 1 failed.
  int Run();

 private:
  using Clock = std::chrono::steady_clock;
  enum class Step { kDone, kStopped, kFailed };

  bool Prepare();
  bool ListSources();
  Step DeliverOne(long index, Clock::time_point start);
  // Opens the bytes of the next picture: drawn and saved into the staging folder, or a source.
  int OpenNextPicture(SampleArticle& article);
  // Waits until the time while answering requests; false when asked to stop.
  bool WaitUntil(Clock::time_point until);
  // Writes one link file: false when it cannot be written; written false when the browser held
  // it through every attempt (the value is skipped, and its command with it).
  bool WriteLinkFile(const char* name, const std::string& line, bool& written);
  bool ReportCounts(int waiting);
  bool ReportProgress(int percent);
  void Send(int command);
  void OnLine(std::string_view line);
  bool Fail(const std::string& what, int error);

  FeedOptions options_;
  volatile sig_atomic_t& stop_;
  sigset_t waitMask_;
  NewsreaderListener listener_;
  std::unique_ptr<AddFileAppender> appender_;
  std::unique_ptr<ArticleMaker> articles_;
  std::string browserSocket_;
  std::string stagingDirectory_;
  std::vector<std::string> sources_;
  size_t nextSource_ = 0;
  int done_ = 0;
  int queued_ = 0;  // waiting in an endless run
  std::mt19937 queueRandom_;
  int browserReached_ = -1;  // -1 not yet tried, else whether the last command arrived
};

}  // namespace pixmere::newsfeed
