#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The directory bar's rules without the widget: the order of the remembered directories, their
// settings and the first-run choice. Directories are bytes (Linux paths), compared ignoring ASCII
// case as every directory comparison of the program is.

namespace pixmere {

class SettingsStore;

// What catalogue loading and the picture list need of the directory bar. CDirectoryBar implements
// it; a core caller holds this interface so that it runs without a window. GUI thread only.
class DirectoryChoices {
 public:
  virtual ~DirectoryChoices() = default;
  // Items including the final "More...": the directory count + 1.
  virtual int ItemCount() const = 0;
  // Index of the directory equal to path ignoring ASCII case, or -1.
  virtual int FindDirectory(std::string_view path) const = 0;
  // The directory at index; "" for the "More..." item or an index out of range.
  virtual std::string DirectoryAt(int index) const = 0;
  // Puts path at the top unless the list already holds it (then nothing changes); the tenth
  // directory drops off a full list. The selection stays on the item it was on.
  virtual void AddDirectory(const std::string& path) = 0;
  // The list holds remembered entries; while false, catalogue loading adds the directory of every
  // record it reads.
  virtual bool seeded() const = 0;
  virtual void setSeeded(bool seeded) = 0;
};

// Up to ten directories, most recently chosen first. GUI thread only (owned by the bar).
class DirectoryList {
 public:
  static constexpr int kMaxDirectories = 10;

  int size() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const std::vector<std::string>& entries() const { return entries_; }
  // "" when index is out of range.
  std::string At(int index) const;

  // -1 when no directory equals path ignoring ASCII case.
  int Find(std::string_view path) const;
  // At the top unless already listed or empty (true when added); a full list loses its last
  // directory.
  bool Add(const std::string& path);
  // The directory at index becomes the first; the others keep their order.
  void MoveToTop(int index);
  // Replaces the spelling of a listed directory (the folder browser chose it in other letter case).
  void Respell(int index, const std::string& path);

  // Fills the list from "DirMRU0".."DirMRU9" in that order, skipping empty values and repeats.
  void Load(const SettingsStore& settings);
  // Writes "DirMRU0".."DirMRU<n-1>" for the n listed directories; the keys from n on keep their
  // old values.
  void Save(SettingsStore& settings) const;

 private:
  std::vector<std::string> entries_;
};

// The first candidate that exists, or "" when none does. The bar asks this on a first run (no
// remembered directory) with the newsreader's "download" folder in the program directory first.
std::string FirstExistingDirectory(const std::vector<std::string>& candidates,
                                   const std::function<bool(const std::string&)>& exists);

}  // namespace pixmere
