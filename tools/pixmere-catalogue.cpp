// pixmere-catalogue: the catalogue's command line, for people with large catalogues and for
// scripts. It works on the files of the program directory exactly as the browser does.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "catalogue/line_format.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// The exit statuses that kUsage promises to scripts; a change here has to be made there too.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

const char kUsage[] =
    "Usage: pixmere-catalogue refresh [--session-start SECONDS] DIR\n"
    "       pixmere-catalogue stats\n"
    "       pixmere-catalogue --help\n"
    "\n"
    "Works on images.txt and add.txt in the program directory ($PIXMERE_HOME, else\n"
    "$XDG_DATA_HOME/Zembrant/Image Pixmere/).\n"
    "\n"
    "refresh  does what the browser's Refresh and the list of DIR do to the files: reads\n"
    "         images.txt, takes the records of add.txt, scans DIR for files the catalogue does\n"
    "         not know, marks the catalogued files of DIR that are gone as dead (none when DIR\n"
    "         cannot be read or reads as empty, as a drive not mounted does), and writes\n"
    "         images.txt when anything changed; add.txt is emptied only once images.txt holds\n"
    "         its records. As in the browser, with the setting \"This Session Only\" on only\n"
    "         entries decoded at or after \"Session Start Time\" are checked; --session-start\n"
    "         SECONDS sets that rule for this run.\n"
    "stats    prints the number of entries, of directories and of dead entries (catalogued\n"
    "         files that are gone).\n"
    "\n"
    "Exit status: 0 done, 1 failed (a file locked or not writable), 2 bad usage.\n";

// Ends the process with the catalogue still in memory: a process that ends gives its memory back
// whole, and freeing a million entries one by one would take longer than loading them.
[[noreturn]] void Finish(int status) {
  // _Exit neither runs destructors nor flushes stdio. Without this flush, output sent to a pipe or
  // file would still sit in the buffer and be lost.
  std::fflush(nullptr);
  std::_Exit(status);
}

// Prints to stderr, so a script reading stdout gets no usage text, and returns the status for the
// caller to pass on.
int BadUsage(const char* why) {
  std::fprintf(stderr, "pixmere-catalogue: %s\n%s", why, kUsage);
  return kBadUsage;
}

struct SessionRule {
  bool thisSessionOnly = false;
  int32_t sessionStartTime = 0;
};

// The list's "This Session Only" rule from the user's settings. A user without a settings file
// has the defaults; none is made for them.
SessionRule SessionRuleFromSettings() {
  // The rule starts as "off". A missing settings file returns it silently, an unreadable one with
  // a warning; neither stops the refresh.
  SessionRule rule;
  const std::string hivePath = RegistryHive::UserHivePath();
  if (!FileExists(hivePath)) return rule;
  std::string error;
  const std::unique_ptr<RegistryHive> hive = RegistryHive::Open(hivePath, &error);
  if (!hive) {
    std::fprintf(stderr, "pixmere-catalogue: %s: %s (the settings' defaults are used)\n", hivePath.c_str(),
                 error.c_str());
    return rule;
  }
  // The store works on the hive through a plain pointer. Declared after it, the store is destroyed
  // first.
  const SettingsStore settings(hive.get());
  rule.thisSessionOnly = settings.Get(settings::kThisSessionOnly) != 0;
  rule.sessionStartTime = settings.Get(settings::kSessionStartTime);
  return rule;
}

// Why a file of the program directory could not be read, for the messages below.
const char* WhyNotRead(LockedFile::Error error) {
  // Any error other than kNotRegular is put as a question, since a lock held elsewhere is only the
  // likely cause.
  return error == LockedFile::Error::kNotRegular ? "is not a regular file" : "in use by another program?";
}

// Runs one refresh and prints its report. The directory is set first because Refresh works on it,
// and the process ends in Finish, so no caller sees a return.
int Refresh(const std::string& directory, const SessionRule& rule) {
  Catalogue catalogue;
  catalogue.SetDirectory(directory, false);
  const Catalogue::RefreshReport report = catalogue.Refresh();
  // These are indices into entries(), so they are taken after Refresh, which can add entries. Only
  // the entries they name are checked for missing files.
  const std::vector<int> visible =
      VisibleEntries(catalogue.entries(), catalogue.directory(), rule.thisSessionOnly, rule.sessionStartTime);
  bool offline = false;
  const std::vector<int> dead = catalogue.MarkMissingEntries(catalogue.directory(), visible, &offline);

  int status = kDone;
  const char* saved = "no";
  // Saving comes after the marking, so new records and dead marks go out in one write. A failed
  // save does not cut the report short: it is printed in full and the exit status tells of the
  // failure.
  if (catalogue.dirty()) {
    if (catalogue.SaveCatalogue() == 0) {
      catalogue.SetDirty(false);
      saved = "yes";
    } else {
      saved = "failed";
      status = kFailed;
    }
  }
  std::printf("loaded: %d\n", report.loadedLines);
  std::printf("from add.txt: %zu\n", static_cast<size_t>(report.addedFromAddFile.size()));
  std::printf("scanned: %d\n", report.scanned);
  std::printf("marked dead: %zu\n", dead.size());
  std::printf("saved: %s\n", saved);
  if (offline)
    std::fprintf(stderr,
                 "pixmere-catalogue: %s reads as empty (a drive not mounted?): its %zu entries are kept\n",
                 catalogue.directory().c_str(), visible.size());
  if (!catalogue.loadedWhole())
    std::fprintf(stderr, "pixmere-catalogue: %s could not be read whole (%s)\n",
                 catalogue.cataloguePath().c_str(), WhyNotRead(catalogue.loadError()));
  // Failing to read add.txt makes the run fail even when images.txt was saved, so "saved: yes" can
  // come with exit status 1.
  if (report.addFileStatus == kAddFileFailed) {
    std::fprintf(
        stderr, "pixmere-catalogue: %s could not be read (%s)\n", catalogue.addFilePath().c_str(),
        WhyNotRead(report.addFileNotRegular ? LockedFile::Error::kNotRegular : LockedFile::Error::kConflict));
    status = kFailed;
  }
  // The failure above sets the same status, so saved is what tells whether images.txt itself could
  // not be written.
  if (status != kDone && std::strcmp(saved, "failed") == 0)
    std::fprintf(stderr, "pixmere-catalogue: %s could not be written\n", catalogue.cataloguePath().c_str());
  Finish(status);
}

// Only loads and counts; neither file is changed. A catalogue read in part ends it with an error,
// because its totals would be too low.
int Stats() {
  Catalogue catalogue;
  catalogue.LoadCatalogue();
  if (!catalogue.loadedWhole()) {
    std::fprintf(stderr, "pixmere-catalogue: %s could not be read (%s)\n", catalogue.cataloguePath().c_str(),
                 WhyNotRead(catalogue.loadError()));
    return kFailed;
  }
  // One directory read per directory rather than one status query per entry.
  std::unordered_map<std::string, std::vector<int>> byDirectory;
  // Grouped by the directory in lower case: /Pics/a.jpg and /pics/b.jpg fall under one key and
  // count as one directory.
  for (int i = 0; i < catalogue.count(); ++i)
    byDirectory[LowerAscii(DirectoryOf(catalogue.entry(i).path, false))].push_back(i);
  size_t dead = 0;
  size_t unreadable = 0;
  for (const auto& [key, indices] : byDirectory) {
    // The key is in lower case and may not be a name on disk, so the directory is read as its
    // first entry spells it. An empty name stands for the root.
    const std::string& directory = DirectoryOf(catalogue.entry(indices.front()).path, false);
    const auto names = DirectoryNameSet(directory.empty() ? "/" : directory);
    if (!names) {
      // A directory that cannot be read counts all its entries as dead: 40 entries there add 40.
      // This differs from refresh, which marks none in that case, so the two can give different
      // numbers.
      ++unreadable;
      dead += indices.size();
      continue;
    }
    for (const int i : indices)
      if (IsMissingFrom(*names, catalogue.entry(i))) ++dead;
  }
  std::printf("lines: %d\n", catalogue.lastLoadLines());
  std::printf("entries: %d\n", catalogue.count());
  std::printf("directories: %zu\n", byDirectory.size());
  std::printf("dead: %zu\n", dead);
  std::printf("missing directories: %zu\n", unreadable);
  Finish(kDone);
}

// Picks the command from the first argument and returns the exit status. Stats and Refresh mostly
// end the process themselves, so nothing that must always run may be placed after them.
int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return BadUsage("no command given");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return kDone;
  }
  if (args[0] == "stats") {
    // args still holds the command itself, so a size of 1 means nothing follows it.
    if (args.size() != 1) return BadUsage("stats takes no arguments");
    return Stats();
  }
  if (args[0] == "refresh") {
    // Stays unset unless --session-start is given, which lets the call at the end tell "not given"
    // from a rule that happens to equal the defaults. Given twice, the last one wins.
    std::optional<SessionRule> rule;
    std::string directory;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--session-start") {
        // Steps on to the number before comparing, so the option as last word is caught before
        // args[i] is read.
        if (++i == args.size()) return BadUsage("--session-start needs a number of seconds");
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(args[i].c_str(), &end, 10);
        // The empty text is tested by itself because strtoll would read it as 0 without an error.
        // The range test has to come before the cast to 32 bits, which would otherwise change a
        // larger number; negative seconds are allowed.
        if (args[i].empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
          return BadUsage("--session-start needs a number of seconds");
        rule = SessionRule{true, static_cast<int32_t>(value)};
      } else if (!directory.empty()) {
        return BadUsage("refresh takes one directory");
      } else {
        directory = args[i];
      }
    }
    // Also catches an empty argument, which leaves directory as it was.
    if (directory.empty()) return BadUsage("refresh needs a directory");
    // As the catalogue holds paths: ./d, d/. and a//d are all the same directory.
    const std::string absolute = AbsoluteNormalPath(directory);
    if (absolute.empty()) {
      std::fprintf(stderr, "pixmere-catalogue: %s: the current directory cannot be had\n", directory.c_str());
      return kFailed;
    }
    // The settings are read only when no rule was given, so with --session-start the settings file
    // is not opened here.
    return Refresh(absolute, rule ? *rule : SessionRuleFromSettings());
  }
  return BadUsage(("unknown command: " + args[0]).c_str());
}

}  // namespace
}  // namespace pixmere

// Main sits in an unnamed namespace, which keeps it local to this source but lets it be called
// through pixmere here.
int main(int argc, char** argv) {
  return pixmere::Main(argc, argv);
}
