// pixmere-thumbs: makes the ".thu" thumbnail files of whole directories ahead of time, by the
// same rules and settings as the picture list, so that a large download directory opens in
// thumbnail mode without decoding a picture. Runs on every core.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/file_helpers.h"
#include "pictures/thumbnail_batch.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// Builds thumbnail files for whole directories and reports how many were made, reused or failed.
// Main parses the arguments, reads the thumbnail settings and gives up early if they leave nothing
// to do or hold an unusable box. It then gathers the files of all directories into one list and
// passes that to BuildThumbnails, whose tallies feed a progress line on stderr. The final tally
// goes to stdout, and any failed file or directory makes the exit status 1.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

const char kUsage[] =
    "Usage: pixmere-thumbs [-j N] DIR...\n"
    "       pixmere-thumbs --help\n"
    "\n"
    "Makes the thumbnail file (NAME.thu, beside it) of every file the picture list shows in\n"
    "each DIR: pictures are drawn into the thumbnail box, other files get their icon. A\n"
    "thumbnail file that is of the box size and newer than its picture is kept. The box size\n"
    "(\"Thumb Width\", \"Thumb Height\"), \"Save Thumbnails\" and \"Apply Orientation\" come from\n"
    "the user's settings.\n"
    "\n"
    "  -j N, --jobs N   use N threads (default: one per processor)\n"
    "\n"
    "Exit status: 0 all done, 1 some thumbnails or directories failed, 2 bad usage.\n";

int BadUsage(const std::string& why) {
  std::fprintf(stderr, "pixmere-thumbs: %s\n%s", why.c_str(), kUsage);
  return kBadUsage;
}

struct Arguments {
  unsigned jobs = 0;  // 0: one per processor
  std::vector<std::string> directories;
  bool help = false;
};

bool ParseJobs(std::string_view text, unsigned& jobs) {
  // Four digits at most, so value cannot pass 9999 and the sum below cannot overflow.
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Zero is refused because jobs == 0 already stands for one thread per processor. jobs is written
  // only on success.
  if (value == 0) return false;
  jobs = value;
  return true;
}

// An empty text when the arguments are fine, else why not.
std::string Parse(int argc, char** argv, Arguments& args) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as directories, as does everything after "--".
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      args.directories.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "-j" || arg == "--jobs") {
      // The bound is tested first, so "-j" as the last argument is reported and nothing is read
      // past the end.
      if (i + 1 >= argc || !ParseJobs(argv[i + 1], args.jobs))
        return "-j needs a number of threads from 1 to 9999";
      // Steps over the number just used, which would otherwise be taken for a directory.
      ++i;
    } else if (arg.starts_with("--jobs=") || (arg.starts_with("-j") && !arg.starts_with("--"))) {
      // Drops 7 characters from "--jobs=8" and 2 from "-j8", leaving "8" in both cases. "-j=8"
      // leaves "=8" and is refused.
      const std::string_view value = arg.substr(arg.starts_with("--jobs=") ? 7 : 2);
      if (!ParseJobs(value, args.jobs)) return "-j needs a number of threads from 1 to 9999";
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  // Checked after the whole line is read, so --help needs no directory, but an unknown option
  // beside it is still an error.
  if (!args.help && args.directories.empty()) return "no directory given";
  return {};
}

// The settings as the list reads them. A missing hive is not created just to read defaults.
ThumbnailOptions ReadOptions() {
  std::unique_ptr<RegistryHive> hive;
  const std::string hivePath = RegistryHive::UserHivePath();
  if (FileExists(hivePath)) {
    std::string error;
    hive = RegistryHive::Open(hivePath, &error);
    if (!hive)
      std::fprintf(stderr, "pixmere-thumbs: settings not readable (%s); using the defaults\n", error.c_str());
  }
  // The store gets a plain pointer, so hive must outlive it. The pointer is null when there is no
  // hive file or it could not be opened, and the defaults then apply.
  const SettingsStore store(hive.get());
  ThumbnailOptions options;
  options.boxWidth = store.Get(settings::kThumbWidth);
  options.boxHeight = store.Get(settings::kThumbHeight);
  options.saveThumbnails = store.Get(settings::kSaveThumbnails) != 0;
  options.applyOrientation = store.Get(settings::kApplyOrientation) != 0;
  return options;
}

// One line on the terminal, rewritten in place.
class ProgressLine {
 public:
  // Drawn only when stderr is a terminal, so that a log or pipe does not fill with carriage
  // returns and partial lines.
  explicit ProgressLine(size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}

  void Show(const ThumbnailTally& tally) {
    if (!shown_) return;
    std::fprintf(stderr, "\r%zu/%zu files (made %zu, reused %zu, failed %zu)", tally.done(), total_,
                 tally.made, tally.reused, tally.failed);
    std::fflush(stderr);
    written_ = true;
  }
  void End() {
    // Goes back to the first column and erases to the end of the line. Skipped when nothing was
    // drawn, so no escape codes reach redirected output.
    if (written_) std::fputs("\r\033[K", stderr);
  }

 private:
  size_t total_;
  bool shown_;
  bool written_ = false;
};

int Main(int argc, char** argv) {
  Arguments args;
  if (const std::string why = Parse(argc, argv, args); !why.empty()) return BadUsage(why);
  if (args.help) {
    std::fputs(kUsage, stdout);
    return kDone;
  }

  const ThumbnailOptions options = ReadOptions();
  // Not an error: the status is 0, and the directories are not even looked at.
  if (!options.saveThumbnails) {
    std::puts(
        "pixmere-thumbs: \"Save Thumbnails\" is off, so thumbnail files are not kept: nothing to make.");
    return kDone;
  }
  // Each side must be from 1 to 4096. The values come from the user's settings, so they are
  // checked before any work starts.
  if (options.boxWidth < 1 || options.boxHeight < 1 || options.boxWidth > 4096 || options.boxHeight > 4096) {
    std::fprintf(stderr, "pixmere-thumbs: the thumbnail box %d x %d in the settings is not usable\n",
                 options.boxWidth, options.boxHeight);
    return kFailed;
  }

  // A directory that cannot be read does not stop the others; it is remembered here and turns the
  // exit status to 1 at the end.
  bool directoryFailed = false;
  std::vector<std::string> files;
  for (const std::string& directory : args.directories) {
    std::string error;
    auto listed = ListThumbnailFiles(directory, &error);
    if (!listed) {
      std::fprintf(stderr, "pixmere-thumbs: cannot read %s: %s\n", directory.c_str(), error.c_str());
      directoryFailed = true;
      continue;
    }
    files.insert(files.end(), std::make_move_iterator(listed->begin()),
                 std::make_move_iterator(listed->end()));
  }

  // hardware_concurrency may return 0 when the number of processors is not known; the max then
  // gives one thread.
  const unsigned jobs = args.jobs ? args.jobs : std::max(1u, std::thread::hardware_concurrency());
  const ThumbnailCache cache;
  ProgressLine line(files.size());
  // A steady clock, so that setting the system time during a long run does not distort the seconds
  // reported.
  const auto started = std::chrono::steady_clock::now();
  const ThumbnailTally tally = BuildThumbnails(
      files, cache, options, jobs, [&](const ThumbnailTally& now) { line.Show(now); },
      std::chrono::milliseconds(100));
  // Clears the progress line before the summary is printed, as both usually share one terminal.
  line.End();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("%zu files: made %zu, reused %zu, failed %zu (%.2f s, %d x %d box, %u threads)\n", files.size(),
              tally.made, tally.reused, tally.failed, seconds, options.boxWidth, options.boxHeight, jobs);
  // Directories without any files to handle still count as success; the summary then shows zeros.
  return (tally.failed > 0 || directoryFailed) ? kFailed : kDone;
}

}  // namespace
}  // namespace pixmere

int main(int argc, char** argv) {
  return pixmere::Main(argc, argv);
}
