#include "frame/directory_list.h"

#include "base/ascii_case.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {

std::string DirectoryList::At(int index) const {
  if (index < 0 || index >= size()) return {};
  return entries_[static_cast<size_t>(index)];
}

int DirectoryList::Find(std::string_view path) const {
  for (int i = 0; i < size(); ++i)
    if (EqualsNoCase(entries_[static_cast<size_t>(i)], path)) return i;
  return -1;
}

bool DirectoryList::Add(const std::string& path) {
  // An empty text names no directory (a record without one); listing it would offer a blank item.
  if (path.empty() || Find(path) >= 0) return false;
  if (size() >= kMaxDirectories) entries_.resize(kMaxDirectories - 1);
  entries_.insert(entries_.begin(), path);
  return true;
}

void DirectoryList::MoveToTop(int index) {
  if (index <= 0 || index >= size()) return;
  std::string moved = std::move(entries_[static_cast<size_t>(index)]);
  entries_.erase(entries_.begin() + index);
  entries_.insert(entries_.begin(), std::move(moved));
}

void DirectoryList::Respell(int index, const std::string& path) {
  if (index >= 0 && index < size()) entries_[static_cast<size_t>(index)] = path;
}

void DirectoryList::Load(const SettingsStore& settings) {
  entries_.clear();
  for (int i = 0; i < settings::kRecentDirectoryCount; ++i) {
    std::string directory = settings.GetSettingString(kGeneral, settings::DirMruName(i));
    // A repeat can only come from a hand-edited hive; keeping it would let it spread into the
    // keys below it at every save.
    if (!directory.empty() && Find(directory) < 0) entries_.push_back(std::move(directory));
  }
}

void DirectoryList::Save(SettingsStore& settings) const {
  for (int i = 0; i < size() && i < settings::kRecentDirectoryCount; ++i)
    settings.SetSettingString(kGeneral, settings::DirMruName(i), entries_[static_cast<size_t>(i)]);
}

std::string FirstExistingDirectory(const std::vector<std::string>& candidates,
                                   const std::function<bool(const std::string&)>& exists) {
  for (const std::string& candidate : candidates)
    if (!candidate.empty() && exists(candidate)) return candidate;
  return {};
}

}  // namespace pixmere
