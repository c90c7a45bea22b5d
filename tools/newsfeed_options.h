#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The sample newsreader's command line.

namespace pixmere::newsfeed {

struct FeedOptions {
  std::string programDirectory;   // empty: the browser's own (ProgramDirectory)
  std::string downloadDirectory;  // empty: "downloads/" in the program directory
  std::string sourceDirectory;    // empty: draw the pictures
  long count = 0;                 // pictures to deliver; 0 for no end
  double interval = 2.0;          // seconds from one picture to the next; 0 for no waiting
  std::optional<uint32_t> seed;   // unset: a new one, printed at the start
  int viewEvery = 5;              // every Nth picture is asked to be shown; 0 never
};

enum class ParseOutcome { kRun, kHelp, kBadUsage };

// Fills options from the arguments; on kBadUsage, error says what was wrong.
ParseOutcome ParseFeedOptions(int argc, char** argv, FeedOptions& options, std::string& error);

extern const char kFeedUsage[];

}  // namespace pixmere::newsfeed
