// pixmere-newsfeed: a sample newsreader that plays Tidewell's side of the link, so that the
// browser can be tried (and tested) without Tidewell. See --help.

#include <signal.h>

#include <cstdio>
#include <string>

#include "newsfeed_options.h"
#include "newsfeed_run.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pixmere::newsfeed;
  FeedOptions options;
  std::string error;
  switch (ParseFeedOptions(argc, argv, options, error)) {
    case ParseOutcome::kHelp:
      std::fputs(kFeedUsage, stdout);
      return 0;
    case ParseOutcome::kBadUsage:
      std::fprintf(stderr, "pixmere-newsfeed: %s\nTry 'pixmere-newsfeed --help'.\n", error.c_str());
      return 2;
    case ParseOutcome::kRun:
      break;
  }
  // Each line as it happens, also into a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // The stop signals are held back except while the feed waits, where they end the wait.
  sigset_t stopSignals, waitMask;
  sigemptyset(&stopSignals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, signal);
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, signal);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  NewsFeed feed(options, stopRequested, waitMask);
  return feed.Run();
}
