#include "catalogue/seen_state.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/ascii_case.h"

namespace pixmere {
namespace {

constexpr int kApplicationId = 0x5A534545;  // "ZSEE"
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

SeenState::SeenState(const std::string& path) {
  if (path.empty()) return;
  lockFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    std::fprintf(stderr, "pixmere: cannot open %s: new pictures are remembered for this run only\n",
                 path.c_str());
    return;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    // Another browser has it: read what it holds, and write nothing over its work.
    ::close(lockFd_);
    lockFd_ = -1;
    const bool read = OpenFile(path, true);
    CloseFile();
    std::fprintf(
        stderr,
        "pixmere: %s is in use by another browser: %s; the pictures seen now are remembered for this "
        "run only\n",
        path.c_str(), read ? "what it holds is shown" : "it could not be read");
    return;
  }
  if (OpenFile(path, false)) return;
  // Not a file of ours, or damaged: it holds nothing that cannot be seen again, so it is made anew.
  CloseFile();
  if (::ftruncate(lockFd_, 0) == 0 && OpenFile(path, false)) return;
  CloseFile();
  std::fprintf(stderr, "pixmere: %s cannot be used: new pictures are remembered for this run only\n",
               path.c_str());
}

SeenState::~SeenState() {
  // The database first: closing the lock's descriptor would drop SQLite's own locks of the file.
  CloseFile();
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SeenState::OpenFile(const std::string& path, bool readOnly) {
  seen_.clear();
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A picture shown is one row written from the window's thread: no wait for the disk at each
  // one (a power cut may forget the last few, which are then new once more).
  if (!readOnly) {
    Run("PRAGMA journal_mode=WAL");
    Run("PRAGMA synchronous=NORMAL");
  }
  sqlite3_stmt* statement = nullptr;
  int id = -1;
  if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    id = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  if (id == 0 && !readOnly) {
    // A new, empty file.
    if (!Run("CREATE TABLE IF NOT EXISTS seen(path BLOB PRIMARY KEY) WITHOUT ROWID") ||
        !Run(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()))
      return false;
    id = kApplicationId;
  }
  if (id != kApplicationId) return false;
  if (sqlite3_prepare_v2(db_, "SELECT path FROM seen", -1, &statement, nullptr) != SQLITE_OK) return false;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    seen_.emplace(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) return false;
  if (readOnly) CloseFile();
  return true;
}

void SeenState::CloseFile() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SeenState::Run(const char* sql, std::string_view first, std::string_view second) {
  if (!db_) return false;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  const int parameters = sqlite3_bind_parameter_count(statement);
  if (parameters >= 1)
    sqlite3_bind_blob(statement, 1, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
  if (parameters >= 2)
    sqlite3_bind_blob(statement, 2, second.data(), static_cast<int>(second.size()), SQLITE_TRANSIENT);
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
  return step == SQLITE_DONE;
}

bool SeenState::IsSeen(std::string_view path) const {
  return seen_.count(LowerAscii(path)) != 0;
}

bool SeenState::MarkSeen(std::string_view path) {
  std::string key = LowerAscii(path);
  if (!seen_.insert(key).second) return false;
  Run("INSERT OR IGNORE INTO seen(path) VALUES(?1)", key);
  return true;
}

void SeenState::MarkAllSeen(const std::vector<std::string>& paths) {
  Run("BEGIN");
  for (const std::string& path : paths) MarkSeen(path);
  Run("COMMIT");
}

void SeenState::Moved(std::string_view oldPath, std::string_view newPath) {
  const std::string from = LowerAscii(oldPath);
  const std::string to = LowerAscii(newPath);
  if (from == to) return;
  if (seen_.erase(from) == 0) {
    // A new picture stays new where it went, whatever was seen there before.
    Forget(to);
    return;
  }
  seen_.insert(to);
  Run("BEGIN");
  Run("DELETE FROM seen WHERE path = ?1", from);
  Run("INSERT OR IGNORE INTO seen(path) VALUES(?1)", to);
  Run("COMMIT");
}

void SeenState::Forget(std::string_view path) {
  const std::string key = LowerAscii(path);
  if (seen_.erase(key) == 0) return;
  Run("DELETE FROM seen WHERE path = ?1", key);
}

}  // namespace pixmere
