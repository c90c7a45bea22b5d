#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct sqlite3;

// Which pictures have been looked at: a picture nobody has seen painted in the image view is
// new, and the list draws it so. Kept beside the catalogue (never in images.txt) in a small
// SQLite file of the program directory, one row per seen picture keyed by its lower-cased path,
// and in memory as a set, so that a list of a hundred thousand items asks it without touching
// the file. The file is held with an exclusive advisory lock for the whole run: a second browser
// that finds it held reads what it holds, keeps what it sees for its own run only and says so
// once on stderr. A file that cannot be read as ours is made again, empty.
// Owned by the document; GUI thread only (or a tool's single thread).

namespace pixmere {

class SeenState {
 public:
  // The file's name in the program directory.
  static constexpr const char* kFileName = "seen.db";

  // path: the file, made when missing; "" keeps everything in memory.
  explicit SeenState(const std::string& path);
  ~SeenState();
  SeenState(const SeenState&) = delete;
  SeenState& operator=(const SeenState&) = delete;

  bool IsSeen(std::string_view path) const;
  // True when the picture was new until now.
  bool MarkSeen(std::string_view path);
  // Every one of the paths, in one transaction.
  void MarkAllSeen(const std::vector<std::string>& paths);
  // A picture moved or renamed: what was seen stays seen.
  void Moved(std::string_view oldPath, std::string_view newPath);
  // The picture's entry is gone: so is its row.
  void Forget(std::string_view path);

  // What is seen is kept for this run only (the file is another browser's, or unusable).
  bool memoryOnly() const { return db_ == nullptr; }
  size_t seenCount() const { return seen_.size(); }

 private:
  bool OpenFile(const std::string& path, bool readOnly);
  void CloseFile();
  bool Run(const char* sql, std::string_view first = {}, std::string_view second = {});

  std::unordered_set<std::string> seen_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
};

}  // namespace pixmere
