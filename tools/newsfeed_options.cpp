/*
 * Turns the command line into a FeedOptions whose numbers are already within range.
 * ParseFeedOptions walks the arguments once from left to right, takes a value from behind "=" or
 * from the next argument, and hands numbers to two strict parsers that refuse a text read only in
 * part. The first mistake ends the walk with a message in error. Fields filled before it stay
 * changed, so options are meant for use only on kRun. Nothing is printed here: the message and
 * kFeedUsage are left to the caller.
 */
#include "newsfeed_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pixmere::newsfeed {

const char kFeedUsage[] =
    "usage: pixmere-newsfeed [OPTION]...\n"
    "A sample newsreader to try Image Pixmere with, in Tidewell's place: it \"decodes\" pictures\n"
    "into a download directory (drawn anew, or copied from a folder), announces each to the\n"
    "browser through add.txt and command 1001, keeps its decode queue in counts.txt and\n"
    "progress.txt (commands 1003 and 1004), now and then asks for a picture to be shown\n"
    "(view.txt and command 1002), and answers the browser's request for its Fabrivex window.\n"
    "\n"
    "  -n, --count N           deliver N pictures, then end (default: run until stopped)\n"
    "  -r, --rate R            R pictures a second (default 0.5)\n"
    "  -i, --interval SECONDS  seconds from one picture to the next, instead of a rate;\n"
    "                          0 delivers them as fast as they can be made\n"
    "  -d, --download DIR      where the pictures go (default: downloads/ in the program\n"
    "                          directory); made when missing\n"
    "      --from DIR          copy the pictures (JPEG, GIF, BMP) of DIR, in name order and\n"
    "                          round again, instead of drawing them\n"
    "      --seed N            the same pictures, names and subjects as another run with N\n"
    "      --view-every N      ask for every Nth picture to be shown; 0 never (default 5)\n"
    "      --program-dir DIR   the browser's program directory (default: its own, as\n"
    "                          pixmere-link --where prints it)\n"
    "  -h, --help              show this text\n"
    "\n"
    "SIGINT or SIGTERM stop it cleanly: the picture being written is removed, and so is its\n"
    "socket.\n"
    "Exit status: 0 done or stopped, 1 failed (cannot write a file, cannot listen), 2 bad usage.\n";

namespace {

// Sets value only on success, so a default survives a refusal; low and high are themselves
// allowed. Empty text needs its own test, because strtol would stop at its end without an error
// and give a 0 that looks good. "12x" stops at the x and is refused.
bool ParseWhole(const char* text, long& value, long low, long high) {
  if (!*text) return false;
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so an error left by an earlier call
  // would spoil a good number.
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseSeconds(const char* text, double& value) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text, &end);
  // strtod also reads "inf" and "nan". NaN has to be stopped here: every comparison with it is
  // false, so the callers' range tests would let it through.
  if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

ParseOutcome ParseFeedOptions(int argc, char** argv, FeedOptions& options, std::string& error) {
  bool rateGiven = false, intervalGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    std::string inlineValue;
    bool hasInline = false;
    // Only long options are cut at "=": "--rate=2" gives "--rate" and "2", while "-r=2" stays
    // whole and ends as an unknown argument. The first "=" divides, so a directory name may hold
    // more of them.
    if (name.substr(0, 2) == "--") {
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        inlineValue = std::string(name.substr(equals + 1));
        name = name.substr(0, equals);
        hasInline = true;
      }
    }
    if (name == "-h" || name == "--help") return ParseOutcome::kHelp;

    // Every other option takes a value, inline or as the next argument.
    const char* value = nullptr;
    // Moves i on to the value, so it may run only once per option; the loop's own step then passes
    // the value. The next argument is taken whatever it looks like: "-d -n" names a directory
    // "-n".
    const auto takeValue = [&]() -> bool {
      if (hasInline) {
        value = inlineValue.c_str();
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    // Reads value, which is null until takeValue has succeeded.
    const auto bad = [&](const char* what) {
      error = "bad value for " + std::string(name) + ": '" + value + "' (" + what + ")";
      return ParseOutcome::kBadUsage;
    };

    if (name == "-n" || name == "--count") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      if (!ParseWhole(value, options.count, 0, 1000000000)) return bad("a whole number, 0 or more");
    } else if (name == "-r" || name == "--rate") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      double rate = 0;
      if (!ParseSeconds(value, rate) || rate <= 0 || rate > 1000)
        return bad("pictures a second, above 0 up to 1000");
      // A rate is kept as its interval: 0.5 a second becomes 2 seconds, 1000 becomes 0.001.
      options.interval = 1.0 / rate;
      rateGiven = true;
    } else if (name == "-i" || name == "--interval") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      if (!ParseSeconds(value, options.interval) || options.interval < 0 || options.interval > 86400)
        return bad("seconds, 0 up to 86400");
      intervalGiven = true;
    } else if (name == "-d" || name == "--download") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      if (!*value) return bad("a directory");
      options.downloadDirectory = value;
    } else if (name == "--from") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      if (!*value) return bad("a directory");
      options.sourceDirectory = value;
    } else if (name == "--program-dir") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      if (!*value) return bad("a directory");
      options.programDirectory = value;
    } else if (name == "--seed") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      long seed = 0;
      if (!ParseWhole(value, seed, 0, 4294967295L)) return bad("a whole number from 0 to 4294967295");
      options.seed = static_cast<uint32_t>(seed);
    } else if (name == "--view-every") {
      if (!takeValue()) return ParseOutcome::kBadUsage;
      long every = 0;
      if (!ParseWhole(value, every, 0, 1000000)) return bad("a whole number, 0 or more");
      options.viewEvery = static_cast<int>(every);
    } else {
      // Quotes argv[i], since name has lost anything from "=" on.
      error = "unknown argument '" + std::string(argv[i]) + "'";
      return ParseOutcome::kBadUsage;
    }
  }
  // Both options write options.interval, so the later one would silently win. Testing after the
  // loop catches them in either order.
  if (rateGiven && intervalGiven) {
    error = "give either --rate or --interval, not both";
    return ParseOutcome::kBadUsage;
  }
  return ParseOutcome::kRun;
}

}  // namespace pixmere::newsfeed
