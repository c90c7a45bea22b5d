#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "settings/registry_hive.h"

// A hive of its own for each test, in the private temporary directory the test runner gives.
namespace pixmere::testing_support {

inline std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : unique)
    if (c == '/') c = '_';
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + unique + "." + name;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A key path of the given number of levels: root, then "k" for every level below it.
inline std::string DeepKey(const std::string& root, size_t levels) {
  std::string key = root;
  for (size_t level = 1 + static_cast<size_t>(std::count(root.begin(), root.end(), '\\')); level < levels;
       ++level)
    key += "\\k";
  return key;
}

// Gives a hive a chain of keys "k" below root, down to the given depth, and a value "v" = the
// depth as text in the key at each depth a multiple of 100 and in the deepest one, as a hive made
// before the depth limit may hold them: written into the file directly, as the hive itself now
// refuses them.
inline void PlantDeepChain(const std::string& file, const std::string& root, size_t depth) {
  {
    std::string error;
    auto hive = RegistryHive::Open(file, &error);
    ASSERT_TRUE(hive) << error;
    ASSERT_EQ(hive->CreateKey(root, ""), 0);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  auto exec = [&](const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  exec("BEGIN");
  std::string path;
  for (const char c : root) path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE path = ?1", -1, &find, nullptr);
  sqlite3_bind_blob(find, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
  sqlite3_int64 parent = sqlite3_column_int64(find, 0);
  sqlite3_finalize(find);
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* value = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO keys(parent, name, path, class) VALUES(?1, 'k', ?2, '')", -1, &key,
                     nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO vals(key, name, lname, kind, data) VALUES(?1, 'v', 'v', 1, ?2)", -1,
                     &value, nullptr);
  for (size_t level = 1 + static_cast<size_t>(std::count(root.begin(), root.end(), '\\')); level < depth;
       ++level) {
    path += "\\k";
    sqlite3_bind_int64(key, 1, parent);
    sqlite3_bind_blob(key, 2, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(key), SQLITE_DONE);
    sqlite3_reset(key);
    parent = sqlite3_last_insert_rowid(db);
    if ((level + 1) % 100 == 0 || level + 1 == depth) {
      const std::string text = std::to_string(level + 1) + std::string(1, '\0');
      sqlite3_bind_int64(value, 1, parent);
      sqlite3_bind_blob(value, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(value), SQLITE_DONE);
      sqlite3_reset(value);
    }
  }
  sqlite3_finalize(key);
  sqlite3_finalize(value);
  exec("COMMIT");
  sqlite3_close(db);
}

class HiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = TempPath("hive");
    std::string error;
    hive_ = RegistryHive::Open(path_, &error);
    ASSERT_TRUE(hive_) << error;
  }

  std::string path_;
  std::unique_ptr<RegistryHive> hive_;
};

}  // namespace pixmere::testing_support
