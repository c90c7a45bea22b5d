#include "settings/settings_migration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "settings/registry_hive.h"
#include "settings/settings_dump.h"

namespace pixmere {
namespace {

// The loops below give up after this many steps, so that a key that will not go away cannot
// keep them turning.
constexpr int kDeleteStepLimit = 1000;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReadAll(const std::string& file, std::string& bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// A fresh directory only this user can enter, so no one can put a link or a file of theirs
// where the dump goes.
std::string MakePrivateDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-migration.XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

void MigrateSettings(RegistryHive& hive) {
  std::string dump;
  DumpKey(hive, true, kFormerSettingsRoot, kSettingsRoot, dump);

  const std::string dir = MakePrivateDirectory();
  if (dir.empty()) return;
  const std::string file = dir + "/" + kTransferFileName;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && WriteAll(fd, dump);
  if (fd >= 0 && ::close(fd) != 0) written = false;

  // The dump is read back from the file itself; a file that cannot be read back moves nothing
  // and so must not let the former tree be deleted.
  std::string readBack;
  if (written && ReadAll(file, readBack) &&
      LoadDumpBytes(readBack, [&](bool machine) { return machine ? nullptr : &hive; }) == 0)
    DeleteKeyTree(hive, kFormerSettingsRoot);
  ::unlink(file.c_str());
  ::rmdir(dir.c_str());
}

void DeleteKeyTree(RegistryHive& hive, std::string_view path) {
  if (!hive.KeyExists(path)) return;
  // Depth first with a stack of its own, so that no tree can exhaust the call stack. Each key
  // counts its own steps, values and subkeys together, as a call of its own would.
  struct OpenKey {
    std::string path;
    size_t index = 0;  // the subkey to look at next
    int steps = 0;
  };
  std::vector<OpenKey> open;
  auto enter = [&](std::string key) {
    OpenKey entered{std::move(key)};
    for (;;) {
      const auto value = hive.EnumValue(entered.path, 0);
      if (!value) break;
      hive.DeleteValue(entered.path, value->name);
      if (entered.steps++ > kDeleteStepLimit) break;
    }
    open.push_back(std::move(entered));
  };

  enter(std::string(path));
  while (!open.empty()) {
    OpenKey& key = open.back();
    const auto name = hive.EnumKey(key.path, key.index);
    if (!name || key.steps > kDeleteStepLimit) {
      hive.DeleteKey(key.path);
      const std::string done = std::move(key.path);
      open.pop_back();
      // A subkey kept for a "storage" key below it is passed over; trying it again would never
      // remove it and would leave the subkeys after it undeleted.
      if (!open.empty() && hive.KeyExists(done)) ++open.back().index;
      continue;
    }
    ++key.steps;
    std::string subkey = key.path + '\\' + *name;
    // "storage" stays, and so does a subkey deeper than any path may reach.
    if (EqualsNoCase(*name, "storage") || !RegistryHive::IsValidKeyPath(subkey)) {
      ++key.index;
      continue;
    }
    enter(std::move(subkey));
  }
}

}  // namespace pixmere
