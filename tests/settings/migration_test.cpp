/*
 * Tests the move of the settings tree from one registry path to another by way of a text dump, and
 * how the dump's writer and reader cope with odd input. Put and Get seed and read hive_, which the
 * HiveTest base supplies; DumpKey turns a subtree into records, Load feeds records back in, and
 * CopyTree joins the two. MigrateSettings does the whole move within that one hive, so its tests
 * plant the former tree first and then look at both paths. Some tests also list the temporary
 * directory before and after, or change TMPDIR, and so depend on state shared by the whole
 * process.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "settings/registry_hive.h"
#include "settings/settings_dump.h"
#include "settings/settings_migration.h"
#include "settings_test_support.h"

namespace pixmere {
namespace {

using testing_support::ReadFileBytes;
using testing_support::TempPath;
using testing_support::WriteFileBytes;

// MigrateSettings is handed just the hive, so these two must match the paths it uses on its own.
const std::string kOld = "Software\\Pellowin\\Image Pixmere";
const std::string kNew = "Software\\Zembrant\\Image Pixmere";

// The length comes from the view, so embedded NULs are kept. A bare literal would end at its first
// NUL, which is why callers wrap such data in a std::string of explicit length.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// What the temporary directory holds beside the tests' own hives.
std::set<std::string> LeftInTmp() {
  std::set<std::string> names;
  if (DIR* d = opendir(std::getenv("TMPDIR"))) {
    // A name with .hive anywhere in it is passed over. The entries "." and ".." are kept, which
    // cancels out because one listing is compared with another.
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name).find(".hive") == std::string::npos) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Runs work on a thread whose stack is far smaller than a process's, so that a walk which
// recursed once per level of a deep tree would overflow it.
void RunOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Spread over 3,000 levels, 256 KiB leaves about 87 bytes a level, less than a stack frame that
  // handles a key path needs.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  // The thread entry takes a single void pointer, so the work travels as a heap copy; the
  // unique_ptr in the entry function owns it from there and frees it when the thread ends.
  auto* task = new std::function<void()>(work);
  // ASSERT returns from this helper on failure, so the join below is never reached with a thread
  // handle that was not set.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* arg) -> void* {
                  std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(arg));
                  (*run)();
                  return nullptr;
                },
                task),
            0);
  // The attributes matter during creation alone and may go while the thread still runs.
  pthread_attr_destroy(&attributes);
  // Waiting here is what lets callers pass a lambda that captures their locals by reference.
  pthread_join(thread, nullptr);
}

class MigrationTest : public testing_support::HiveTest {
 protected:
  // A value needs its key, so the key comes first. CreateKey has to return 0 for a key that is
  // already there too, since tests put several values under one key. A failed ASSERT ends Put but
  // not the test that called it.
  void Put(const std::string& key, std::string_view name, uint32_t kind, std::string_view data) {
    ASSERT_EQ(hive_->CreateKey(key, ""), 0);
    ASSERT_EQ(hive_->SetValue(key, name, kind, data.data(), data.size()), 0);
  }
  // A missing value gives an empty optional, which is what the EXPECT_FALSE(Get(...)) checks look
  // for.
  std::optional<RegistryValue> Get(const std::string& key, std::string_view name) {
    return hive_->QueryValue(key, name);
  }
  // The callback chooses a hive by the flag in the second field of a record's header: 0 gives the
  // test's hive, 1 gives null. A record for the machine hive therefore has nowhere to go, and the
  // load returns 1.
  int Load(std::string_view dump) {
    return LoadDumpBytes(dump, [&](bool machine) { return machine ? nullptr : hive_.get(); });
  }
  // Dumps the tree at from as the tree at to and loads it back.
  int CopyTree(const std::string& from, const std::string& to) {
    // Passing true to DumpKey writes 0 in the second header field, so Load brings the records back
    // into hive_.
    std::string dump;
    DumpKey(*hive_, true, from, to, dump);
    return Load(dump);
  }
};

// A record opens with its kind, the hive flag and the key path. Kind 0 makes a key, 1 carries a
// dword in decimal, 2 a text without its NUL, and 3 raw bytes after a count; the value's name
// stands on the line after the header.
TEST_F(MigrationTest, DumpIsWrittenInTheTransferFormat) {
  const std::string general = kOld + "\\General";
  // The bytes are little-endian: 2c 01 0a 01 is 0x010a012c, which the dump gives as 17432876.
  Put(kOld, "Build", kRegDword, std::string("\x2c\x01\x0a\x01", 4));
  Put(general, "Thumb Width", kRegDword, std::string("\x50\0\0\0", 4));
  Put(general, "Last Directory", kRegSz, std::string("/home/u/dl\0", 11));
  // The count 3 tells the reader where raw data ends, so no line feed follows it and the next
  // header begins straight after the backslash.
  Put(general, "Layout", kRegBinary, std::string("\x01\n\\", 3));
  // Expandable texts are not written by DumpKey, so the expected dump has no record for this one.
  Put(general, "Expands", kRegExpandSz, std::string("%HOME%\0", 7));
  // The line feed inside the text is written with a backslash before it, to tell it from the one
  // that ends the record.
  Put(general, "Two Lines", kRegSz, std::string("a\nb\0", 4));
  // There is no NUL among these bytes, so a plain literal keeps its full length. Dwords are
  // written signed, hence -1.
  Put(general, "Minus One", kRegDword, "\xff\xff\xff\xff");

  std::string dump;
  DumpKey(*hive_, true, kOld, kNew, dump);
  const std::string g = "Software\\Zembrant\\Image Pixmere\\General";
  EXPECT_EQ(dump,
            "0 0 Software\\Zembrant\\Image Pixmere\n"
            "1 0 Software\\Zembrant\\Image Pixmere\nBuild\n17432876\n"
            "0 0 " +
                g +
                "\n"
                "1 0 " +
                g +
                "\nThumb Width\n80\n"
                "2 0 " +
                g +
                "\nLast Directory\n/home/u/dl\n"
                "3 0 " +
                g +
                "\nLayout\n3\n\x01\n\\"
                "2 0 " +
                g +
                "\nTwo Lines\na\\\nb\n"
                "1 0 " +
                g + "\nMinus One\n-1\n");

  // A key that does not exist still gives the record that creates its target, and false shows up
  // as the 1 in the second field.
  std::string machine;
  DumpKey(*hive_, false, "No\\Such\\Key", "Target", machine);
  EXPECT_EQ(machine, "0 1 Target\n");
}

TEST_F(MigrationTest, MovesTheFormerTreeAndDeletesIt) {
  Put(kOld + "\\General", "Thumb Width", kRegDword, std::string("\x50\0\0\0", 4));
  Put(kOld + "\\General", "Last Directory", kRegSz, std::string("/home/u/Pictures\0", 17));
  Put(kOld + "\\General", "Expands", kRegExpandSz, std::string("%HOME%\0", 7));
  // NUL, line feed, backslash and carriage return are bytes that a reader working line by line
  // could mangle.
  Put(kOld + "\\ControlBars-Bar0", "State", kRegBinary, std::string("\0\n\\\r", 4));
  // This value is in the new tree before the move and has to survive it: the move adds to what is
  // there and does not replace it.
  Put(kNew + "\\General", "Frame Seconds", kRegDword, std::string("\x07\0\0\0", 4));
  const auto tmpBefore = LeftInTmp();

  MigrateSettings(*hive_);

  const std::string general = kNew + "\\General";
  ASSERT_TRUE(Get(general, "Thumb Width"));
  EXPECT_EQ(Get(general, "Thumb Width")->kind, kRegDword);
  EXPECT_EQ(Get(general, "Thumb Width")->data, Bytes(std::string("\x50\0\0\0", 4)));
  EXPECT_EQ(Get(general, "Last Directory")->kind, kRegSz);
  EXPECT_EQ(Get(general, "Last Directory")->data, Bytes(std::string("/home/u/Pictures\0", 17)));
  EXPECT_EQ(Get(kNew + "\\ControlBars-Bar0", "State")->data, Bytes(std::string("\0\n\\\r", 4)));
  EXPECT_EQ(Get(general, "Frame Seconds")->data, Bytes(std::string("\x07\0\0\0", 4)));
  EXPECT_FALSE(Get(general, "Expands"));  // not a kind the move carries: lost with the former tree
  EXPECT_FALSE(hive_->KeyExists(kOld));
  // Deletion ends at the former root; its parent stays, though nothing is left below it.
  EXPECT_TRUE(hive_->KeyExists("Software\\Pellowin"));
  EXPECT_EQ(LeftInTmp(), tmpBefore);  // the dump and its directory are gone
}

TEST_F(MigrationTest, NoFormerTreeOnlyMakesTheNewRoot) {
  const auto tmpBefore = LeftInTmp();
  MigrateSettings(*hive_);
  EXPECT_TRUE(hive_->KeyExists(kNew));
  // Enumeration starts at 0, so an empty answer there shows that the new root has no values, and
  // likewise no subkeys.
  EXPECT_FALSE(hive_->EnumValue(kNew, 0));
  EXPECT_FALSE(hive_->EnumKey(kNew, 0));
  // Looking for the former tree must not create the keys on the way to it.
  EXPECT_FALSE(hive_->KeyExists("Software\\Pellowin"));
  EXPECT_EQ(LeftInTmp(), tmpBefore);
}

// Every value the dump carries arrives with its kind and bytes, whatever they hold; the texts
// that end with a backslash, long data and long names among them.
TEST_F(MigrationTest, ValuesArriveByteForByte) {
  // Lengths are given where the data has a NUL, so that the terminator is stored too: "C:\\dl\\\0"
  // counts 7, six characters and the NUL.
  struct Case {
    const char* what;
    uint32_t kind;
    std::string name;
    std::string data;
  } cases[] = {
      {"two lines", kRegSz, "Text", std::string("a\nb\0", 4)},
      {"backslash then line feed", kRegSz, "Text", std::string("a\\\nb\0", 5)},
      {"ends with a backslash", kRegSz, "Last Directory", std::string("C:\\dl\\\0", 7)},
      {"only backslashes", kRegSz, "Text", std::string("\\\\\0", 3)},
      {"ends with backslash and line feed", kRegSz, "Text", std::string("x\\\n\0", 4)},
      {"name ends with a backslash", kRegDword, "odd\\", std::string("\x01\x02\x03\x04", 4)},
      {"name with a line feed", kRegBinary, "two\nlines", "\n"},
      {"20 raw bytes", kRegBinary, "Raw", std::string("\0\n\\\n\\\\\r\xff\x80 abcdefghijk", 20)},
      {"empty raw", kRegBinary, "Raw", ""},
      {"unsigned 4294967295", kRegDword, "Number", "\xff\xff\xff\xff"},
      {"dword of two bytes", kRegDword, "Number", "\x01\x02"},
      {"20000 raw bytes", kRegBinary, "Big", std::string(20000, '\n')},
      {"20000-character text", kRegSz, "Big", std::string(20000, 'y') + '\0'},
      {"300-character name", kRegSz, std::string(300, 'n'), std::string("v\0", 2)},
      {"unnamed value", kRegSz, "", std::string("default\0", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("From\\Sub", c.name, c.kind, c.data);
    // The dump starts at From, one level above the value, so the walk has to find Sub and carry
    // its name over below To.
    ASSERT_EQ(CopyTree("From", "To"), 0);
    const auto copied = Get("To\\Sub", c.name);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->name, c.name);
    EXPECT_EQ(copied->kind, c.kind);
    EXPECT_EQ(copied->data, Bytes(c.data));
    // Clearing the source keeps the next dump to one value. The copies under To\\Sub stay, so
    // cases that share a name also check overwriting: Big arrives first as raw bytes and then as
    // text, and its kind has to change with it.
    ASSERT_EQ(hive_->DeleteValue("From\\Sub", c.name), 0);
  }
}

TEST_F(MigrationTest, StorageSubkeysStayInTheFormerTree) {
  Put(kOld, "Root Value", kRegDword, std::string(4, '\0'));
  Put(kOld + "\\X", "X Value", kRegSz, std::string("x\0", 2));
  Put(kOld + "\\X\\Storage", "Kept", kRegSz, std::string("k\0", 2));
  Put(kOld + "\\Y", "Y Value", kRegSz, std::string("y\0", 2));

  MigrateSettings(*hive_);

  // Storage is copied like the rest; what sets it apart is that the original stays behind as well.
  EXPECT_EQ(Get(kNew + "\\X\\Storage", "Kept")->data, Bytes(std::string("k\0", 2)));
  EXPECT_EQ(Get(kNew + "\\Y", "Y Value")->data, Bytes(std::string("y\0", 2)));
  // The former tree keeps storage and the keys above it, emptied of their values; the subkey
  // after the kept one is deleted all the same.
  EXPECT_EQ(Get(kOld + "\\X\\Storage", "Kept")->data, Bytes(std::string("k\0", 2)));
  EXPECT_FALSE(hive_->EnumValue(kOld, 0));
  EXPECT_FALSE(hive_->EnumValue(kOld + "\\X", 0));
  // X remains because Storage lies below it. With Y gone there is nothing at index 1.
  EXPECT_EQ(hive_->EnumKey(kOld, 0), "X");
  EXPECT_FALSE(hive_->EnumKey(kOld, 1));
}

// Status 1 means that a record could not be applied. Reading ends at that record, and what the
// earlier ones did is not undone.
TEST_F(MigrationTest, ReadingStopsAtTheFirstRecordThatFails) {
  struct Case {
    const char* what;
    std::string dump;
    int status;
  } cases[] = {
      {"byte count past the end", "3 0 K\nRaw\n100\nabc", 1},
      {"byte count not a number", "3 0 K\nRaw\nmany\nabc", 1},
      {"negative byte count", "3 0 K\nRaw\n-3\nabc", 1},
      {"name line missing", "1 0 K\n", 1},
      {"number line missing", "1 0 K\nNumber\n", 1},
      {"header cut short", "0 0 K", 1},
      {"empty path component", "0 0 A\\\\B\n", 1},
      {"leading backslash", "0 0 \\A\n", 1},
      {"NUL in the path", std::string("0 0 A\0B\n", 8), 1},
      {"machine hive", "2 1 K\nName\ntext\n", 1},
      {"kind-4 data count past the end", "4 0 K\n1\n1\nN9\nab", 1},
      {"value at the hive itself", "1 0 \nNumber\n5\n", 1},
      {"unknown kind is passed over", "9 0 K\n", 0},
      {"empty key line names the hive", "0 0 \n", 0},
      {"nothing at all", "", 0},
      {"text without its last line feed", "2 0 K\nName\ntext", 0},
      {"blanks around the fields", "  1   0   K\nNumber\n  -12abc\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The good record in front gives a failing dump something to apply before it breaks.
    EXPECT_EQ(Load("0 0 Before\n" + c.dump), c.status);
    EXPECT_TRUE(hive_->KeyExists("Before"));
    // Raw data that falls short must not be stored in part: the first case promises 100 bytes and
    // holds 3.
    EXPECT_FALSE(Get("K", "Raw"));
  }
  EXPECT_EQ(Load("0 0 First\n0 0 Bad\\\\Path\n0 0 After\n"), 1);
  EXPECT_TRUE(hive_->KeyExists("First"));
  EXPECT_FALSE(hive_->KeyExists("After"));
  // Passing cases left these values. The text without a last line feed still got its NUL, and "
  // -12abc" was read as -12, which is f4 ff ff ff in little-endian order.
  EXPECT_EQ(Get("K", "Name")->data, Bytes(std::string("text\0", 5)));
  EXPECT_EQ(Get("K", "Number")->data, Bytes(std::string("\xf4\xff\xff\xff", 4)));
  // A path with an empty component, a leading backslash or a NUL is refused whole, so its valid
  // first part creates no key.
  EXPECT_FALSE(hive_->KeyExists("A"));
}

TEST_F(MigrationTest, GarbageDumpsNeverCrash) {
  std::string garbage;
  // Because 131 is odd, 256 steps run through every byte value once; 4096 bytes repeat that
  // sequence sixteen times.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  const std::string longLine = "2 0 K\nName\n" + std::string(3 << 20, 'z') + "\n";
  for (const std::string& dump : {garbage, longLine, std::string(1000, '\n'), std::string(1000, '\\')}) {
    // The status is left unchecked, as garbage may load or fail; what counts is that the call
    // returns.
    Load(dump);
  }
  // The long line holds 3 << 20, or 3,145,728, characters, and the stored text has a NUL after
  // them.
  EXPECT_EQ(Get("K", "Name")->data.size(), (3u << 20) + 1);
}

TEST_F(MigrationTest, LoadDumpOfAMissingFileHasNothingToDo) {
  // A missing file counts as success, so status 0 does not tell that anything was read.
  EXPECT_EQ(LoadDump(TempPath("missing"), *hive_), 0);
  const std::string file = TempPath("dump");
  WriteFileBytes(file, "2 0 K\nName\nfrom file\n");
  EXPECT_EQ(LoadDump(file, *hive_), 0);
  // The file holds no NUL; the reader adds it, which turns nine characters into ten bytes.
  EXPECT_EQ(Get("K", "Name")->data, Bytes(std::string("from file\0", 10)));
}

// No temporary directory to make the dump in: start-up goes on, nothing moves, nothing is lost.
TEST_F(MigrationTest, NoPlaceForTheDumpLeavesTheFormerTreeForLater) {
  Put(kOld + "\\General", "Thumb Width", kRegDword, std::string("\x50\0\0\0", 4));
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string saved = std::getenv("TMPDIR");
  setenv("TMPDIR", (saved + "/does/not/exist").c_str(), 1);
  MigrateSettings(*hive_);
  setenv("TMPDIR", saved.c_str(), 1);

  EXPECT_TRUE(Get(kOld + "\\General", "Thumb Width"));
  // Not even an empty new root appears, unlike in a start that finds no former tree.
  EXPECT_FALSE(hive_->KeyExists(kNew));
}

// The dump never goes to the working directory: a link planted there under the dump's name is
// left alone, and so is what it points to.
TEST_F(MigrationTest, DumpIsNotWrittenThroughALinkInTheWorkingDirectory) {
  const std::string target = TempPath("target");
  WriteFileBytes(target, "precious");
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  const std::string link = std::string(cwd) + "/pixmeretransfer.tmp";
  // symlink fails when the name is taken, so the working directory must not hold one already; the
  // unlink at the end clears the way for the next run.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  Put(kOld + "\\General", "Thumb Width", kRegDword, std::string("\x50\0\0\0", 4));

  MigrateSettings(*hive_);

  // The move itself has to succeed, or an untouched target would prove nothing.
  EXPECT_TRUE(Get(kNew + "\\General", "Thumb Width"));
  EXPECT_EQ(ReadFileBytes(target), "precious");
  struct stat st;
  // lstat reports on the link itself, where stat would follow it to the target.
  EXPECT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  unlink(link.c_str());
}

// A former tree of 3,000 levels, as a hive made before the depth limit may hold: the move neither
// recurses through it nor stops at it. What lies within 512 levels comes across with the keys
// after the deep chain, and the former values are gone; the unreachable rest is left.
TEST_F(MigrationTest, AnOverDeepFormerTreeMovesAsFarAsKeysMayGo) {
  testing_support::PlantDeepChain(path_, kOld, 3000);
  Put(kOld + "\\General", "Thumb Width", kRegDword, std::string("\x50\0\0\0", 4));

  RunOnSmallStack([&] { MigrateSettings(*hive_); });

  EXPECT_EQ(Get(kNew + "\\General", "Thumb Width")->data, Bytes(std::string("\x50\0\0\0", 4)));
  // In the planted chain the value v holds the number of its level as text, so the copy at level
  // 500 must read "500".
  const std::string at500 = testing_support::DeepKey(kNew, 500);
  ASSERT_TRUE(Get(at500, "v"));
  EXPECT_EQ(Get(at500, "v")->data, Bytes(std::string("500\0", 4)));
  // The deepest key allowed is there and has no child, which pins the cut at kMaxKeyDepth, neither
  // a level early nor a level late.
  EXPECT_TRUE(hive_->KeyExists(testing_support::DeepKey(kNew, RegistryHive::kMaxKeyDepth)));
  EXPECT_FALSE(hive_->EnumKey(testing_support::DeepKey(kNew, RegistryHive::kMaxKeyDepth), 0));
  EXPECT_FALSE(hive_->KeyExists(kOld + "\\General"));
  EXPECT_FALSE(Get(testing_support::DeepKey(kOld, 500), "v"));
}

}  // namespace
}  // namespace pixmere
