/*
 * Exercises RegistryHive, a tree of keys and typed values kept in an SQLite file, from single
 * calls up to competing processes. The fixture tests work on the open hive_; the process tests
 * fork, and each side opens the hive for itself; the damage tests build a bad file, try to open it
 * and compare its bytes with those from before. Writes and deletes report 0 or 1, while lookups
 * and enumerations give an empty result when there is nothing to find, which also ends the
 * counting loops.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "base/ascii_case.h"
#include "settings/registry_hive.h"
#include "settings_test_support.h"

namespace pixmere {
namespace {

using testing_support::HiveTest;
using testing_support::ReadFileBytes;
using testing_support::TempPath;
using testing_support::WriteFileBytes;

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Passes pointer and length, so NULs inside the data are stored too; the kind can be overridden,
// which the tests use for binary and unnamed kinds as well.
int SetText(RegistryHive& hive, std::string_view key, std::string_view name, std::string_view data,
            uint32_t kind = kRegSz) {
  return hive.SetValue(key, name, kind, data.data(), data.size());
}

// One call makes all three levels. Lookups ignore case, while EnumKey gives back the spelling used
// when the key was made.
TEST_F(HiveTest, CreateKeyMakesParentsWithClassAndKeepsWrittenCase) {
  ASSERT_EQ(hive_->CreateKey("Software\\Zembrant\\Image Pixmere", "prefdata"), 0);
  EXPECT_TRUE(hive_->KeyExists("software\\ZEMBRANT"));
  EXPECT_EQ(hive_->KeyClass("SOFTWARE\\zembrant\\image pixmere"), "prefdata");
  EXPECT_EQ(hive_->EnumKey("software\\zembrant", 0), "Image Pixmere");

  // An existing key keeps its class and case; creating it again in another case is no new key.
  ASSERT_EQ(hive_->CreateKey("SOFTWARE\\ZEMBRANT\\IMAGE PIXMERE", "other"), 0);
  EXPECT_EQ(hive_->KeyClass("Software\\Zembrant\\Image Pixmere"), "prefdata");
  EXPECT_EQ(hive_->EnumKey("Software\\Zembrant", 0), "Image Pixmere");
  EXPECT_FALSE(hive_->EnumKey("Software\\Zembrant", 1));
  // "Image" is only the start of a component's name, so it must not match: paths are compared by
  // whole components.
  EXPECT_FALSE(hive_->KeyExists("Software\\Zembrant\\Image"));
}

TEST_F(HiveTest, PathsWithEmptyComponentsOrNulAreRefused) {
  ASSERT_EQ(hive_->CreateKey("A\\B", ""), 0);
  ASSERT_EQ(SetText(*hive_, "A\\B", "v", "x"), 0);
  // The length 3 keeps the NUL and the B after it; without it the string would end at "A". The
  // list below holds a view into this string, so it has to outlive the loop.
  const std::string withNul("A\0B", 3);
  // Three of these would name the existing key A\B if empty components were skipped, so its value
  // "x" would be found, or replaced by "y". They must be refused, not tidied up.
  for (const std::string_view bad :
       {std::string_view(""), std::string_view("\\"), std::string_view("\\A\\B"), std::string_view("A\\B\\"),
        std::string_view("A\\\\B"), std::string_view(withNul)}) {
    SCOPED_TRACE(std::string(bad));
    EXPECT_EQ(hive_->CreateKey(bad, ""), 1);
    EXPECT_FALSE(hive_->KeyExists(bad));
    EXPECT_EQ(SetText(*hive_, bad, "v", "y"), 1);
    EXPECT_FALSE(hive_->QueryValue(bad, "v"));
    EXPECT_EQ(hive_->DeleteKey(bad), 1);
  }
  // Nothing was made beside the two good keys.
  EXPECT_EQ(hive_->EnumKey("A", 0), "B");
  EXPECT_FALSE(hive_->EnumKey("A", 1));
  EXPECT_FALSE(hive_->EnumKey("A\\B", 0));
  EXPECT_EQ(hive_->QueryValue("A\\B", "v")->data, Bytes("x"));
}

TEST_F(HiveTest, AKeyMayBe512LevelsDeepAndNoDeeper) {
  const std::string deepest = testing_support::DeepKey("Root", RegistryHive::kMaxKeyDepth);
  ASSERT_EQ(hive_->CreateKey(deepest, ""), 0);
  EXPECT_EQ(SetText(*hive_, deepest, "v", "x"), 0);
  EXPECT_TRUE(RegistryHive::IsValidKeyPath(deepest));

  const std::string tooDeep = deepest + "\\k";
  EXPECT_FALSE(RegistryHive::IsValidKeyPath(tooDeep));
  EXPECT_EQ(hive_->CreateKey(tooDeep, ""), 1);
  EXPECT_EQ(SetText(*hive_, tooDeep, "v", "x"), 1);
  // The refused calls must not have left a child under the deepest key.
  EXPECT_FALSE(hive_->EnumKey(deepest, 0));
}

TEST_F(HiveTest, ValuesKeepKindAndBytesAndCreationOrder) {
  ASSERT_EQ(hive_->CreateKey("K", ""), 0);
  const uint8_t dword[4] = {0xff, 0xff, 0xff, 0xff};
  // Holds a NUL, a line feed, a backslash and a byte above 0x7f, which would be lost or altered if
  // the data were handled as C text; the length is given because the first byte is NUL.
  const std::string binary("\0\n\\\xff", 4);
  ASSERT_EQ(SetText(*hive_, "K", "Text", std::string("abc\0", 4)), 0);
  ASSERT_EQ(hive_->SetValue("K", "Number", kRegDword, dword, 4), 0);
  ASSERT_EQ(SetText(*hive_, "K", "Raw", binary, kRegBinary), 0);
  // A kind without a named constant is stored as it is given.
  ASSERT_EQ(SetText(*hive_, "K", "Odd", "z", 0x12345), 0);
  ASSERT_EQ(hive_->SetValue("K", "", kRegNone, nullptr, 0), 0);  // the unnamed value, no data

  // Overwriting in another case changes kind and data, not the name or the place in the order.
  ASSERT_EQ(SetText(*hive_, "k", "TEXT", "new", kRegExpandSz), 0);

  // The position in this list is the index EnumValue must use: "Text" stays at 0 although it was
  // written again last.
  const std::vector<RegistryValue> expected = {{"Text", kRegExpandSz, Bytes("new")},
                                               {"Number", kRegDword, {0xff, 0xff, 0xff, 0xff}},
                                               {"Raw", kRegBinary, Bytes(binary)},
                                               {"Odd", 0x12345, Bytes("z")},
                                               {"", kRegNone, {}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto byIndex = hive_->EnumValue("K", i);
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(byIndex->name, expected[i].name);
    EXPECT_EQ(byIndex->kind, expected[i].kind);
    EXPECT_EQ(byIndex->data, expected[i].data);
    // The lower-case name shows that lookup ignores case. For the last entry the name is empty,
    // which addresses the unnamed value.
    const auto byName = hive_->QueryValue("K", LowerAscii(expected[i].name));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->data, expected[i].data);
  }
  EXPECT_FALSE(hive_->EnumValue("K", expected.size()));

  EXPECT_EQ(hive_->DeleteValue("K", "raw"), 0);
  EXPECT_EQ(hive_->DeleteValue("K", "raw"), 1);
  // Indexes close up after a deletion: "Odd" moves from 3 to 2. Code that deletes while
  // enumerating cannot go on counting upwards without skipping a value.
  EXPECT_EQ(hive_->EnumValue("K", 2)->name, "Odd");
}

TEST_F(HiveTest, ValueOperationsOnAMissingKeyFail) {
  EXPECT_EQ(SetText(*hive_, "Missing", "v", "x"), 1);
  // SetValue does not make the key it is given; CreateKey has to come first.
  EXPECT_FALSE(hive_->KeyExists("Missing"));
  EXPECT_FALSE(hive_->QueryValue("Missing", "v"));
  EXPECT_EQ(hive_->DeleteValue("Missing", "v"), 1);
  EXPECT_FALSE(hive_->EnumValue("Missing", 0));
  EXPECT_FALSE(hive_->EnumKey("Missing", 0));
  EXPECT_FALSE(hive_->KeyClass("Missing"));
}

TEST_F(HiveTest, DeleteKeyFailsWhileSubkeysExistAndTakesItsValues) {
  ASSERT_EQ(hive_->CreateKey("P\\C", ""), 0);
  ASSERT_EQ(SetText(*hive_, "P", "v", "x"), 0);
  ASSERT_EQ(SetText(*hive_, "P\\C", "w", "y"), 0);

  // P still has the subkey C, so the call is refused and must change nothing; the value is read
  // back to show it. Subkeys have to be deleted before their parent.
  EXPECT_EQ(hive_->DeleteKey("P"), 1);
  EXPECT_EQ(hive_->QueryValue("P", "v")->data, Bytes("x"));
  EXPECT_EQ(hive_->DeleteKey("p\\c"), 0);
  EXPECT_EQ(hive_->DeleteKey("P\\C"), 1);
  EXPECT_EQ(hive_->DeleteKey("P"), 0);
  EXPECT_FALSE(hive_->KeyExists("P"));

  // A key made again under the same name starts empty.
  ASSERT_EQ(hive_->CreateKey("P\\C", ""), 0);
  // Finding "v" or "w" here would mean that DeleteKey had left the old values behind.
  EXPECT_FALSE(hive_->EnumValue("P", 0));
  EXPECT_FALSE(hive_->EnumValue("P\\C", 0));
}

TEST_F(HiveTest, SubkeysEnumerateInCreationOrder) {
  for (const char* name : {"Zeta", "alpha", "Mid"})
    ASSERT_EQ(hive_->CreateKey(std::string("R\\") + name, ""), 0);
  ASSERT_EQ(hive_->DeleteKey("R\\alpha"), 0);
  // A new key goes to the end and does not take the place freed by "alpha".
  ASSERT_EQ(hive_->CreateKey("R\\Beta", ""), 0);
  std::vector<std::string> names;
  for (size_t i = 0; auto name = hive_->EnumKey("R", i); ++i) names.push_back(*name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "Mid", "Beta"}));
}

// Writes go both ways between two open connections and are read back straight away, so a hive that
// answered from its own cached copy of keys or values would fail here.
TEST_F(HiveTest, AnotherConnectionSeesEveryWriteAtOnce) {
  std::string error;
  auto other = RegistryHive::Open(path_, &error);
  ASSERT_TRUE(other) << error;
  ASSERT_EQ(hive_->CreateKey("S", ""), 0);
  ASSERT_EQ(SetText(*hive_, "S", "v", "one"), 0);
  EXPECT_EQ(other->QueryValue("S", "v")->data, Bytes("one"));
  ASSERT_EQ(SetText(*other, "S", "v", "two"), 0);
  EXPECT_EQ(hive_->QueryValue("S", "v")->data, Bytes("two"));
  ASSERT_EQ(other->DeleteKey("S"), 0);
  EXPECT_FALSE(hive_->KeyExists("S"));
}

// Two processes write into the same fresh file at once, each making keys and values; every write
// of both must be there afterwards.
TEST(HiveProcesses, TwoWritersAtOnceLoseNothing) {
  const std::string path = TempPath("hive");
  constexpr int kWrites = 300;
  // Opens the hive inside the function, so after the fork each process has a connection of its
  // own; an SQLite connection must not be carried across a fork.
  auto writeMany = [&](const std::string& who) {
    std::string error;
    auto hive = RegistryHive::Open(path, &error);
    if (!hive) return false;
    for (int i = 0; i < kWrites; ++i) {
      // The remainder gives seven keys per writer, such as child0 to child6, so from i = 7 on
      // CreateKey meets a key that exists and must still return 0. The values all go into the key
      // ending in 0.
      const std::string key = "Shared\\" + who + std::to_string(i % 7);
      if (hive->CreateKey(key, "") != 0) return false;
      const std::string data = std::to_string(i);
      if (hive->SetValue("Shared\\" + who + "0", "v" + std::to_string(i), kRegSz, data.data(), data.size()) !=
          0)
        return false;
    }
    return true;
  };

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the test framework's remaining code or flushing output
  // buffers copied from the parent; the result travels in the exit status alone.
  if (child == 0) _exit(writeMany("child") ? 0 : 1);
  const bool parentOk = writeMany("parent");
  int status = 0;
  // The child is waited for before the parent's own result is checked, so it is reaped even when
  // the parent's writes failed.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(parentOk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string error;
  auto hive = RegistryHive::Open(path, &error);
  ASSERT_TRUE(hive) << error;
  for (const char* who : {"child", "parent"}) {
    SCOPED_TRACE(who);
    size_t values = 0;
    while (hive->EnumValue(std::string("Shared\\") + who + "0", values)) ++values;
    EXPECT_EQ(values, static_cast<size_t>(kWrites));
    EXPECT_EQ(hive->QueryValue(std::string("Shared\\") + who + "0", "V299")->data, Bytes("299"));
  }
  size_t keys = 0;
  while (hive->EnumKey("Shared", keys)) ++keys;
  // Seven keys from each of the two writers.
  EXPECT_EQ(keys, 14u);
}

// Two processes open a file that does not exist yet at the same moment, as two pixmere-reg runs
// or the browser and the newsreader do; both must get the hive, and both writes must be kept.
// Repeated over many fresh files, as the window in which the two meet is small.
TEST(HiveProcesses, TwoProcessesMakingTheSameNewHiveBothGetIt) {
  constexpr int kRounds = 150;
  int failures = 0;
  std::string lastError;
  for (int round = 0; round < kRounds && failures == 0; ++round) {
    const std::string path = TempPath("new" + std::to_string(round) + ".hive");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    auto openAndWrite = [&](const char* who, std::string* error) {
      // Both processes make the same key K, so whichever comes second must get 0 for a key that is
      // already there. The value names differ, so each write can be looked for on its own.
      auto hive = RegistryHive::Open(path, error);
      return hive && hive->CreateKey("K", "") == 0 && SetText(*hive, "K", who, who) == 0;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // With its copy of the write end closed, the child's read returns 0 if the parent goes away
      // before writing, and the child exits with 2 instead of waiting for ever.
      close(gate[1]);
      char go;
      if (read(gate[0], &go, 1) != 1) _exit(2);
      std::string error;
      _exit(openAndWrite("child", &error) ? 0 : 1);
    }
    close(gate[0]);
    // Both start from the same moment: the child is released as the parent begins.
    EXPECT_EQ(write(gate[1], "g", 1), 1);
    close(gate[1]);
    std::string error;
    const bool parentOk = openAndWrite("parent", &error);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool childOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!parentOk || !childOk) {
      ++failures;
      lastError = "round " + std::to_string(round) + ": parent " + (parentOk ? "ok" : error) + ", child " +
                  (childOk ? "ok" : "failed");
      // Skips the check of the stored values; the loop then ends, as its condition allows no
      // failures, and lastError still describes this round.
      continue;
    }
    auto hive = RegistryHive::Open(path, &error);
    ASSERT_TRUE(hive) << error;
    EXPECT_TRUE(hive->QueryValue("K", "parent"));
    EXPECT_TRUE(hive->QueryValue("K", "child"));
  }
  EXPECT_EQ(failures, 0) << lastError;
}

// Builds a sound hive with some content and closes it, so that its whole content is in the file.
std::string MakeFilledHive(const std::string& path) {
  std::string error;
  auto hive = RegistryHive::Open(path, &error);
  EXPECT_TRUE(hive) << error;
  // Twenty keys with five values of 3000 bytes make 300,000 bytes of data, so the damage done by
  // the cases below falls well inside the file.
  const std::string big(3000, 'x');
  for (int k = 0; k < 20; ++k) {
    const std::string key = "Fill\\Key" + std::to_string(k);
    hive->CreateKey(key, "");
    for (int v = 0; v < 5; ++v) hive->SetValue(key, "v" + std::to_string(v), kRegSz, big.data(), big.size());
  }
  hive.reset();
  return ReadFileBytes(path);
}

// Makes a perfectly sound SQLite database that is no hive, so being readable by SQLite cannot be
// enough for Open to accept a file.
std::string OtherProgramsDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadFileBytes(path);
}

// A file that is not a hive, or a damaged one, gives no hive and a one-line reason, and is never
// written: its bytes stay as they were and no journal is left beside it.
TEST(HiveDamage, UnusableFilesAreRefusedAndLeftUntouched) {
  // make builds the file at the path and returns its exact bytes, against which the file is
  // compared after the refused open.
  struct Case {
    const char* what;
    std::string (*make)(const std::string& path);
  } cases[] = {
      {"text",
       [](const std::string& path) {
         const std::string text = "this is not a database\n" + std::string(5000, 'q');
         WriteFileBytes(path, text);
         return text;
       }},
      {"other program's database", &OtherProgramsDatabase},
      {"page overwritten",
       [](const std::string& path) {
         std::string bytes = MakeFilledHive(path);
         // Overwrites bytes 4196 to 12287. The first 4096 stay intact, and with them the SQLite
         // file header, so the damage cannot be noticed from the header alone.
         for (size_t i = 4096 + 100; i < 4096 * 3 && i < bytes.size(); ++i)
           bytes[i] = static_cast<char>(i * 7);
         WriteFileBytes(path, bytes);
         return bytes;
       }},
      {"our mark on tables of other columns",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         // The mark and version must be the ones Open expects; otherwise the file would be refused
         // for those and the check of the columns would not be reached.
         sqlite3_exec(db,
                      "CREATE TABLE keys(a); CREATE TABLE vals(b); PRAGMA application_id=1514686806;"
                      " PRAGMA user_version=1;",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return ReadFileBytes(path);
       }},
      {"cut short",
       [](const std::string& path) {
         std::string bytes = MakeFilledHive(path);
         bytes.resize(bytes.size() / 2);
         WriteFileBytes(path, bytes);
         return bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TempPath(std::string(c.what) + ".hive");
    const std::string before = c.make(path);
    // An empty file counts as a new hive, so a builder that produced nothing would test something
    // else.
    ASSERT_FALSE(before.empty());

    std::string error;
    EXPECT_FALSE(RegistryHive::Open(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(ReadFileBytes(path) == before) << "the file was changed";
    EXPECT_FALSE(std::ifstream(path + "-journal").good());
    // An empty -wal file is tolerated; one with content means that something was written.
    EXPECT_FALSE(std::ifstream(path + "-wal").good() && !ReadFileBytes(path + "-wal").empty());
  }
}

TEST(HiveFiles, NewHiveIsMadeWithItsDirectoriesAndAnEmptyFileIsTakenAsNew) {
  const std::string dir = TempPath("dir");
  std::string error;
  auto hive = RegistryHive::Open(dir + "/Zembrant/user.hive", &error);
  ASSERT_TRUE(hive) << error;
  EXPECT_EQ(hive->CreateKey("A", ""), 0);

  const std::string empty = TempPath("empty.hive");
  // Zero bytes are not damage: Open fills the file as a new hive, unlike the text file refused
  // above.
  WriteFileBytes(empty, "");
  auto fresh = RegistryHive::Open(empty, &error);
  ASSERT_TRUE(fresh) << error;
  EXPECT_EQ(fresh->CreateKey("A", ""), 0);
}

// Settings are the user's own: a new hive, and the journal beside it, are for the user alone,
// whatever the umask; the machine's hive is made readable by every user.
TEST(HiveFiles, ANewHiveIsTheUsersAloneAndTheMachineHiveReadableByAll) {
  // Under 022 a file made with the usual 0666 would come out as 0644, so the 0600 expected below
  // has to be asked for by the hive. The umask belongs to the whole process and is put back before
  // any assertion can leave the test.
  const mode_t oldMask = umask(022);
  const std::string dir = TempPath("modes");
  std::string error;
  auto user = RegistryHive::Open(dir + "/Zembrant/user.hive", &error);
  auto machine = RegistryHive::Open(dir + "/etc/Zembrant/machine.hive", &error, HiveAccess::kReadableByAll);
  umask(oldMask);
  ASSERT_TRUE(user && machine) << error;
  ASSERT_EQ(user->CreateKey("A", ""), 0);  // a write, so that the journal exists
  ASSERT_EQ(machine->CreateKey("A", ""), 0);
  auto mode = [](const std::string& path) {
    struct stat info {};
    // A failed stat gives 01000, which lies outside the 0777 mask and so equals none of the
    // expected modes; a missing file therefore fails the check.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
  };
  EXPECT_EQ(mode(dir + "/Zembrant/user.hive"), 0600u);
  EXPECT_EQ(mode(dir + "/Zembrant/user.hive-wal"), 0600u);
  EXPECT_EQ(mode(dir + "/Zembrant"), 0700u);
  EXPECT_EQ(mode(dir + "/etc/Zembrant/machine.hive"), 0644u);
  EXPECT_EQ(mode(dir + "/etc/Zembrant"), 0755u);
}

// The user's hive lies at a fixed place below XDG_CONFIG_HOME, while ZEMBRANT_MACHINE_HIVE holds
// the machine hive's whole path. Both variables have to be set for this test.
TEST(HiveFiles, PathsFollowTheEnvironment) {
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryHive::UserHivePath(), config + "/Zembrant/user.hive");
  EXPECT_EQ(RegistryHive::MachineHivePath(), std::getenv("ZEMBRANT_MACHINE_HIVE"));
}

}  // namespace
}  // namespace pixmere
