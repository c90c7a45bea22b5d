#include "settings/registry_hive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/ascii_case.h"
#include "settings/registry_hive_sql.h"

// Layout of a hive file. A key row holds its written name and its whole path lower-cased, so that
// finding a key is one index lookup however deep it lies; a value row holds its written name, its
// lower-cased name (the identity) and its kind and bytes. Rows enumerate in the order of their ids,
// which is the order of creation. The application id marks the file as ours: a database of any
// other program is refused rather than taken over.

namespace pixmere {
namespace {

constexpr int kApplicationId = 0x5A484956;  // "ZHIV"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL,"
    " path BLOB NOT NULL UNIQUE, class BLOB NOT NULL);"
    "CREATE INDEX keys_by_parent ON keys(parent, id);"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
    " lname BLOB NOT NULL, kind INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, lname));"
    "CREATE TRIGGER keys_take_values AFTER DELETE ON keys BEGIN DELETE FROM vals WHERE key = OLD.id; END;";

// A key path split at its backslashes. Empty components (a leading, trailing or doubled
// backslash, or an empty path) and NUL bytes are refused, so every accepted path names exactly
// one key of the tree; so is a path deeper than the registry allows. A key of a hive made before
// that limit which lies deeper cannot be reached: it reads as missing, and no walk goes there.
struct KeyPath {
  std::vector<std::string_view> parts;
  std::string lower;  // components lower-cased, joined by backslashes: the key's identity
};

std::optional<KeyPath> ParseKeyPath(std::string_view key) {
  if (key.empty() || key.find('\0') != std::string_view::npos) return std::nullopt;
  KeyPath path;
  size_t start = 0;
  for (;;) {
    const size_t slash = key.find('\\', start);
    const std::string_view part = key.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || path.parts.size() == RegistryHive::kMaxKeyDepth) return std::nullopt;
    path.parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  path.lower = LowerAscii(key);
  return path;
}

// SQLite's integrity report spans lines and starts with a banner; the reason is one line.
std::string OneLine(std::string text) {
  const std::string banner = "*** in database main ***";
  if (const size_t at = text.find(banner); at != std::string::npos) text.erase(at, banner.size());
  std::string line;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
  return line.substr(0, 200);
}

bool ValidValueName(std::string_view name) {
  return name.find('\0') == std::string_view::npos;
}

void MakeDirectories(const std::string& dir, mode_t mode) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at == dir.size() || dir[at] == '/') {
      const std::string part = dir.substr(0, at);
      if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return;
    }
  }
}

// SQLite makes a new database file with mode 0644 less the umask, and its journal files with the
// database file's mode. Making the file first, empty, gives both the mode wanted; an empty file
// is what SQLite takes for a new database.
void MakeFileIfMissing(const std::string& file, mode_t mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return;  // there already, or not allowed: SQLite says which
  ::fchmod(fd, mode);  // the umask may have taken bits that readers of the machine hive need
  ::close(fd);
}

std::string ConfigHome() {
  // XDG: a relative XDG_CONFIG_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return ".config";
}

}  // namespace

namespace {
// Closes the connection after the statements, which are declared after it and so go first.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};
}  // namespace

struct RegistryHive::Impl {
  Connection connection;
  sqlite3*& db = connection.db;
  hive_sql::Statement keyId, keyClass, insertKey, query, set, deleteValue, enumValue, enumKey, deleteKey;
  hive_sql::Statement begin, commit, rollback;

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // One integer from a statement that gives one row; nothing on any error.
  std::optional<int64_t> QueryInt(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<int64_t> result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      result = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return result;
  }

  std::optional<std::string> QueryText(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return result;
  }

  std::string LastError() const { return sqlite3_errmsg(db); }

  // Checks that the file is a sound hive of ours, making the tables when the file is new.
  bool CheckOrInitialise(const std::string& file, std::string* error);
  bool PrepareStatements();

  std::optional<int64_t> FindKey(const std::string& lowerPath) {
    hive_sql::Use use(keyId);
    use.Blob(1, lowerPath);
    if (use.Step() != SQLITE_ROW) return std::nullopt;
    return use.ColumnInt(0);
  }
};

bool RegistryHive::Impl::CheckOrInitialise(const std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "settings hive " + file + ": " + why;
    return false;
  };
  auto failAndEnd = [&](const std::string& why) {
    Exec("ROLLBACK");
    return fail(why);
  };
  // Only reads until the file is known to be ours: a file that is not a hive, or a damaged one,
  // stays exactly as it was. The application id and the tables are read in one transaction:
  // read apart, another process making the hive in between shows an empty header beside its
  // tables, which looks like a database of another program.
  if (!Exec("BEGIN")) return fail(LastError());
  const auto appId = QueryInt("PRAGMA application_id");
  const auto objects = appId ? QueryInt("SELECT count(*) FROM sqlite_master") : std::nullopt;
  if (!objects) return failAndEnd(LastError());

  if (*appId == kApplicationId) {
    const auto check = QueryText("PRAGMA quick_check(1)");
    if (!check) return failAndEnd(LastError());
    if (*check != "ok") return failAndEnd("the file is damaged (" + OneLine(*check) + ")");
    const auto version = QueryInt("PRAGMA user_version");
    if (!version) return failAndEnd(LastError());
    if (*version > kSchemaVersion) return failAndEnd("written by a newer version of the program");
    if (QueryInt("SELECT count(*) FROM sqlite_master WHERE name IN ('keys','vals')").value_or(0) != 2)
      return failAndEnd("the file is damaged (tables missing)");
    Exec("COMMIT");
    return true;
  }
  Exec("COMMIT");
  if (*appId != 0 || *objects != 0) return fail("not a settings hive (a database of another program)");

  // A new, empty file. Another process may be making it at the same moment: the check is
  // repeated under the write lock, and the tables are made in the same transaction.
  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is new and cannot be written");
  if (!Exec("BEGIN IMMEDIATE")) return fail(LastError());
  const auto idNow = QueryInt("PRAGMA application_id");
  const auto objectsNow = idNow ? QueryInt("SELECT count(*) FROM sqlite_master") : std::nullopt;
  if (!objectsNow) return failAndEnd(LastError());
  if (*idNow == 0 && *objectsNow == 0) {
    const std::string init = std::string(kSchema) +
                             "PRAGMA application_id=" + std::to_string(kApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
    if (!Exec(init.c_str())) return failAndEnd(LastError());
  } else if (*idNow != kApplicationId) {
    return failAndEnd("not a settings hive (a database of another program)");
  }
  if (!Exec("COMMIT")) return failAndEnd(LastError());
  return true;
}

bool RegistryHive::Impl::PrepareStatements() {
  return keyId.Prepare(db, "SELECT id FROM keys WHERE path = ?1") &&
         keyClass.Prepare(db, "SELECT class FROM keys WHERE path = ?1") &&
         insertKey.Prepare(db, "INSERT INTO keys(parent, name, path, class) VALUES(?1, ?2, ?3, ?4)") &&
         query.Prepare(db,
                       "SELECT v.name, v.kind, v.data FROM vals v JOIN keys k ON v.key = k.id"
                       " WHERE k.path = ?1 AND v.lname = ?2") &&
         // The key must exist: the SELECT gives no row otherwise, and nothing is written.
         set.Prepare(db,
                     "INSERT INTO vals(key, name, lname, kind, data) SELECT id, ?2, ?3, ?4, ?5 FROM keys"
                     " WHERE path = ?1 ON CONFLICT(key, lname) DO UPDATE SET kind = excluded.kind,"
                     " data = excluded.data") &&
         deleteValue.Prepare(
             db, "DELETE FROM vals WHERE key = (SELECT id FROM keys WHERE path = ?1) AND lname = ?2") &&
         enumValue.Prepare(db,
                           "SELECT v.name, v.kind, v.data FROM vals v JOIN keys k ON v.key = k.id"
                           " WHERE k.path = ?1 ORDER BY v.id LIMIT 1 OFFSET ?2") &&
         enumKey.Prepare(db,
                         "SELECT c.name FROM keys c JOIN keys k ON c.parent = k.id WHERE k.path = ?1"
                         " ORDER BY c.id LIMIT 1 OFFSET ?2") &&
         deleteKey.Prepare(db,
                           "DELETE FROM keys WHERE path = ?1 AND"
                           " NOT EXISTS(SELECT 1 FROM keys c WHERE c.parent = keys.id)") &&
         begin.Prepare(db, "BEGIN IMMEDIATE") && commit.Prepare(db, "COMMIT") &&
         rollback.Prepare(db, "ROLLBACK");
}

std::unique_ptr<RegistryHive> RegistryHive::Open(const std::string& file, std::string* error,
                                                 HiveAccess access) {
  const bool shared = access == HiveAccess::kReadableByAll;
  if (const size_t slash = file.rfind('/'); slash != std::string::npos && slash > 0)
    MakeDirectories(file.substr(0, slash), shared ? 0755 : 0700);
  MakeFileIfMissing(file, shared ? 0644 : 0600);

  auto impl = std::make_unique<Impl>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &impl->db, flags, nullptr) != SQLITE_OK) {
    if (error) *error = "settings hive " + file + ": " + (impl->db ? impl->LastError() : "cannot open");
    return nullptr;
  }
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
  if (!impl->CheckOrInitialise(file, error)) return nullptr;
  // The statements name every column the program uses: a file whose tables lack one is refused
  // here, before anything below could change it.
  if (!impl->PrepareStatements()) {
    if (error) *error = "settings hive " + file + ": " + OneLine(impl->LastError());
    return nullptr;
  }
  // WAL lets readers go on while another process writes. It stays in the file once set; asking
  // at every open also covers a hive whose maker could not switch it (another process was reading).
  if (sqlite3_db_readonly(impl->db, "main") == 0) impl->QueryText("PRAGMA journal_mode=WAL");
  // In WAL mode NORMAL survives any crash of the program; a power cut may lose the last writes
  // but never damages the file.
  impl->Exec("PRAGMA synchronous=NORMAL");
  return std::unique_ptr<RegistryHive>(new RegistryHive(std::move(impl)));
}

std::string RegistryHive::UserHivePath() {
  return ConfigHome() + "/Zembrant/user.hive";
}

std::string RegistryHive::MachineHivePath() {
  if (const char* path = std::getenv("ZEMBRANT_MACHINE_HIVE"); path && *path) return path;
  return "/etc/Zembrant/machine.hive";
}

bool RegistryHive::IsValidKeyPath(std::string_view key) {
  return ParseKeyPath(key).has_value();
}

RegistryHive::RegistryHive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryHive::~RegistryHive() = default;

bool RegistryHive::KeyExists(std::string_view key) {
  const auto path = ParseKeyPath(key);
  return path && impl_->FindKey(path->lower).has_value();
}

int RegistryHive::CreateKey(std::string_view key, std::string_view className) {
  const auto path = ParseKeyPath(key);
  if (!path) return 1;
  if (impl_->FindKey(path->lower)) return 0;  // the usual case costs one lookup and no write lock

  {
    hive_sql::Use begin(impl_->begin);
    if (begin.Step() != SQLITE_DONE) return 1;
  }
  int64_t parent = 0;
  std::string lower;
  bool ok = true;
  for (const std::string_view part : path->parts) {
    if (!lower.empty()) lower += '\\';
    lower += LowerAscii(part);
    if (const auto id = impl_->FindKey(lower)) {
      parent = *id;
      continue;
    }
    hive_sql::Use insert(impl_->insertKey);
    insert.Int(1, parent).Blob(2, part).Blob(3, lower).Blob(4, className);
    if (insert.Step() != SQLITE_DONE) {
      ok = false;
      break;
    }
    parent = sqlite3_last_insert_rowid(impl_->db);
  }
  if (ok) {
    hive_sql::Use commit(impl_->commit);
    ok = commit.Step() == SQLITE_DONE;
  }
  if (!ok && !sqlite3_get_autocommit(impl_->db)) {
    hive_sql::Use rollback(impl_->rollback);
    rollback.Step();
  }
  return ok ? 0 : 1;
}

std::optional<std::string> RegistryHive::KeyClass(std::string_view key) {
  const auto path = ParseKeyPath(key);
  if (!path) return std::nullopt;
  hive_sql::Use use(impl_->keyClass);
  use.Blob(1, path->lower);
  if (use.Step() != SQLITE_ROW) return std::nullopt;
  return use.ColumnText(0);
}

std::optional<RegistryValue> RegistryHive::QueryValue(std::string_view key, std::string_view name) {
  const auto path = ParseKeyPath(key);
  if (!path || !ValidValueName(name)) return std::nullopt;
  hive_sql::Use use(impl_->query);
  const std::string lname = LowerAscii(name);
  use.Blob(1, path->lower).Blob(2, lname);
  if (use.Step() != SQLITE_ROW) return std::nullopt;
  return RegistryValue{use.ColumnText(0), static_cast<uint32_t>(use.ColumnInt(1)), use.ColumnBytes(2)};
}

int RegistryHive::SetValue(std::string_view key, std::string_view name, uint32_t kind, const void* data,
                           size_t size) {
  const auto path = ParseKeyPath(key);
  if (!path || !ValidValueName(name) || (size && !data)) return 1;
  hive_sql::Use use(impl_->set);
  const std::string lname = LowerAscii(name);
  use.Blob(1, path->lower).Blob(2, name).Blob(3, lname).Int(4, kind).Blob(5, data, size);
  if (use.Step() != SQLITE_DONE) return 1;
  return sqlite3_changes(impl_->db) > 0 ? 0 : 1;
}

int RegistryHive::DeleteValue(std::string_view key, std::string_view name) {
  const auto path = ParseKeyPath(key);
  if (!path || !ValidValueName(name)) return 1;
  hive_sql::Use use(impl_->deleteValue);
  const std::string lname = LowerAscii(name);
  use.Blob(1, path->lower).Blob(2, lname);
  if (use.Step() != SQLITE_DONE) return 1;
  return sqlite3_changes(impl_->db) > 0 ? 0 : 1;
}

std::optional<RegistryValue> RegistryHive::EnumValue(std::string_view key, size_t index) {
  const auto path = ParseKeyPath(key);
  if (!path) return std::nullopt;
  hive_sql::Use use(impl_->enumValue);
  use.Blob(1, path->lower).Int(2, static_cast<int64_t>(index));
  if (use.Step() != SQLITE_ROW) return std::nullopt;
  return RegistryValue{use.ColumnText(0), static_cast<uint32_t>(use.ColumnInt(1)), use.ColumnBytes(2)};
}

std::optional<std::string> RegistryHive::EnumKey(std::string_view key, size_t index) {
  const auto path = ParseKeyPath(key);
  if (!path) return std::nullopt;
  hive_sql::Use use(impl_->enumKey);
  use.Blob(1, path->lower).Int(2, static_cast<int64_t>(index));
  if (use.Step() != SQLITE_ROW) return std::nullopt;
  return use.ColumnText(0);
}

int RegistryHive::DeleteKey(std::string_view key) {
  const auto path = ParseKeyPath(key);
  if (!path) return 1;
  // One statement: the key goes only when it has no subkeys, its values with it (trigger).
  hive_sql::Use use(impl_->deleteKey);
  use.Blob(1, path->lower);
  if (use.Step() != SQLITE_DONE) return 1;
  return sqlite3_changes(impl_->db) > 0 ? 0 : 1;
}

}  // namespace pixmere
