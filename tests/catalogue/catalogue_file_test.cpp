#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::HeldLock;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

size_t FilesIn(const std::string& directory) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(directory)) ++n;
  return n;
}

TEST(CatalogueFile, LoadReadsLineEndsOfEitherKindAndTheLastLineWithout) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/a.jpg,s1,g,1,2,0\r\n/dl/b.jpg,s2,g,3,4,1\n/dl/c.jpg,s3\r,g,5,6,0");
  Catalogue c(home.dir());
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), 3);
  EXPECT_EQ(c.entry(0).subject, "s1");
  EXPECT_EQ(c.entry(1).subject, "s2");
  EXPECT_EQ(c.entry(2).subject, "s3\r");  // a CR not before LF is a byte of the text
  EXPECT_EQ(c.entry(2).decodeTime, 6);
  EXPECT_TRUE(c.loadedWhole());
  EXPECT_FALSE(c.dirty());
}

TEST(CatalogueFile, SaveWritesLiveUnscannedEntriesWithCrLfAndKeepsBytes) {
  TempDir home;
  const char bytes[] =
      "/dl/x\\,y.jpg,A subject\\, with comma,alt.pics,1234,900,1\r\n"
      "/DL/Mixed Case.JPG,caf\xc3\xa9 \xff\xfe bad utf-8,alt.b,1,2,0\r\n"
      "/dl/nul.jpg,a\0b,g,3,4,0\r\n";
  const std::string original(bytes, sizeof bytes - 1);
  WriteFile(home / "images.txt", original);
  Catalogue c(home.dir());
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), 3);
  EXPECT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), original);

  c.entry(1).isDeleted = true;
  ImageEntry scanned;
  scanned.path = "/dl/scanned.jpg";
  scanned.isScanned = true;
  c.AddEntry(scanned);
  ASSERT_EQ(c.SaveCatalogue(), 0);
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), 2);
  EXPECT_EQ(c.entry(1).subject, std::string("a\0b", 3));
  EXPECT_EQ(FilesIn(home.path()), 1u);  // no temporary file left behind
}

TEST(CatalogueFile, DuplicateLinesAreDroppedAtTheNextSave) {
  TempDir home;
  WriteFile(home / "images.txt", "/DL/A.JPG,s,g,1,2,0\r\n/dl/a.jpg,t,h,3,4,0\r\n");
  Catalogue c(home.dir());
  c.LoadCatalogue();
  EXPECT_EQ(c.count(), 1);
  EXPECT_TRUE(c.dirty());
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), "/DL/A.JPG,s,g,1,2,0\r\n");
}

TEST(CatalogueFile, ProgressEveryFiftyLines) {
  TempDir home;
  std::string content;
  for (int i = 0; i < 101; ++i) content += "/dl/" + std::to_string(i) + ".jpg\n";
  WriteFile(home / "images.txt", content);
  Catalogue c(home.dir());
  std::vector<std::string> texts;
  c.statusText = [&](const std::string& t) { texts.push_back(t); };
  c.LoadCatalogue();
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Reading database...", "Reading database... 0 lines",
                                      "Reading database... 50 lines", "Reading database... 100 lines", ""}));
}

TEST(CatalogueFile, MissingFileGivesAnEmptyCatalogue) {
  TempDir home;
  Catalogue c(home.dir());
  c.AddRecordLine("/dl/old.jpg");
  c.LoadCatalogue();
  EXPECT_EQ(c.count(), 0);
  EXPECT_TRUE(c.loadedWhole());
  EXPECT_FALSE(c.IsKnownPath("/dl/old.jpg"));
}

TEST(CatalogueFile, BadInputNeverLosesWhatWasReadable) {
  TempDir home;
  std::mt19937 random(20261218);
  std::string content = "/dl/first.jpg,s,g,1,2,0\r\n";
  std::string garbage(64 * 1024, '\0');
  for (char& b : garbage) b = static_cast<char>(random() & 0xff);
  content += garbage + "\n";
  const std::string longSubject(5 * 1024 * 1024, 'S');
  content += "/dl/long.jpg," + longSubject + ",g,7,8,0\r\n";
  content += "/dl/\xc0\xaf\xed\xa0\x80.jpg,,,,,\n";
  content += ",,a record without a path\n";
  content += "\\\\\\";  // nothing but backslashes, no line end
  WriteFile(home / "images.txt", content);

  Catalogue c(home.dir());
  c.LoadCatalogue();
  ASSERT_GE(c.count(), 4);
  EXPECT_EQ(c.FindByPath("/dl/first.jpg"), 0);
  const int longIndex = c.FindByPath("/dl/long.jpg");
  ASSERT_NE(longIndex, -1);
  EXPECT_EQ(c.entry(longIndex).subject.size(), longSubject.size());
  EXPECT_EQ(c.entry(longIndex).size, 7);
  EXPECT_NE(c.FindByPath("/dl/\xc0\xaf\xed\xa0\x80.jpg"), -1);
  EXPECT_NE(c.FindByPath("\\"), -1);

  // Whatever was read is written back and reads back the same, except a record with an empty
  // path (it names no file, and written out its subject would read back as the path) or one
  // whose path holds a CR (which a reader of the format may take for a line end).
  std::vector<ImageEntry> before;
  for (const ImageEntry& e : c.entries())
    if (!e.path.empty() && e.path.find('\r') == std::string::npos) before.push_back(e);
  ASSERT_LT(before.size(), c.entries().size());
  ASSERT_EQ(c.SaveCatalogue(), 0);
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), static_cast<int>(before.size()));
  for (int i = 0; i < c.count(); ++i) {
    EXPECT_EQ(c.entry(i).path, before[i].path) << i;
    EXPECT_EQ(c.entry(i).subject, before[i].subject) << i;
    EXPECT_EQ(c.entry(i).newsgroup, before[i].newsgroup) << i;
    EXPECT_EQ(c.entry(i).size, before[i].size) << i;
    EXPECT_EQ(c.entry(i).decodeTime, before[i].decodeTime) << i;
    EXPECT_EQ(c.entry(i).isProtected != 0, before[i].isProtected != 0) << i;
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsMeasured = false;  // the sanitizers' own memory swamps the catalogue's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryIsMeasured = false;
#else
constexpr bool kMemoryIsMeasured = true;
#endif
#else
constexpr bool kMemoryIsMeasured = true;
#endif

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

struct MeasuredLoad {
  int entries = -1;
  int lines = -1;
  long grownKilobytes = -1;  // peak resident memory over what there was before the load
};

// LoadCatalogue in a child process of its own, so that a load that runs out of memory or takes
// gigabytes harms nothing else.
MeasuredLoad LoadInAChild(const std::string& programDirectory) {
  int result[2];
  if (::pipe(result) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    MeasuredLoad measured;
    const long before = StatusKilobytes("VmRSS:");
    Catalogue c(programDirectory);
    c.LoadCatalogue();
    measured.grownKilobytes = StatusKilobytes("VmHWM:") - before;
    measured.entries = c.count();
    measured.lines = c.lastLoadLines();
    if (::write(result[1], &measured, sizeof measured) != sizeof measured) ::_exit(1);
    ::_exit(0);
  }
  ::close(result[1]);
  MeasuredLoad measured;
  if (::read(result[0], &measured, sizeof measured) != sizeof measured) measured = MeasuredLoad{};
  ::close(result[0]);
  ::waitpid(child, nullptr, 0);
  return measured;
}

// No images.txt may take the loader more than three times its size: blank lines cost nothing,
// the lines of a run of one short line cost nothing once refused, a line of tens of megabytes
// costs its length, and the room made ahead for the entries follows from lines that made one.
TEST(CatalogueFile, HostileCataloguesLoadWithinThreeTimesTheFile) {
  struct Case {
    const char* what;
    std::string content;
    int entries;
    int lines;
  };
  const std::string blank(size_t{16} << 20, '\n');
  std::string shortLines(size_t{16} << 20, '\n');
  std::string crlf(size_t{16} << 20, '\n');
  for (size_t i = 0; i < shortLines.size(); i += 2) {
    shortLines[i] = 'x';
    crlf[i] = '\r';
  }
  const Case cases[] = {
      {"32 MB of blank lines", blank + crlf, 0, (16 << 20) + (8 << 20)},
      {"8 MB of blank lines, then a 40 MB line",
       blank.substr(0, 8 << 20) + std::string(size_t{40} << 20, 'p'), 1, (8 << 20) + 1},
      {"16 MB of the same short line", shortLines, 1, 8 << 20},
      {"one 48 MB line without a line end", std::string(size_t{48} << 20, 'q'), 1, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TempDir home;
    WriteFile(home / "images.txt", test.content);
    const MeasuredLoad load = LoadInAChild(home.dir());
    EXPECT_EQ(load.entries, test.entries);
    EXPECT_EQ(load.lines, test.lines);
    if (kMemoryIsMeasured) {
      EXPECT_GE(load.grownKilobytes, 0);
      EXPECT_LE(load.grownKilobytes * 1024, 3 * static_cast<long>(test.content.size()));
    }
  }
}

// Large catalogues are read in blocks of several megabytes and parsed in parts: no line may be
// lost, split or doubled where blocks and parts meet, whatever its length.
TEST(CatalogueFile, LargeCatalogueReadsWholeAcrossBlocks) {
  TempDir home;
  std::string content;
  std::vector<std::string> paths;
  const std::string giant(20 * 1024 * 1024, 'g');  // longer than a block
  for (int i = 0; i < 300000; ++i) {
    paths.push_back("/dl/p" + std::to_string(i) + ".jpg");
    content += paths.back() + ",subject " + std::to_string(i) + ",group," + std::to_string(i) + ",1,0";
    content += i % 3 ? "\r\n" : "\n";
    if (i == 150000) {
      paths.push_back("/dl/giant.jpg");
      content += "/dl/giant.jpg," + giant + ",g,1,1,0\r\n";
    }
  }
  content += "/dl/last.jpg,no line end";
  paths.push_back("/dl/last.jpg");
  WriteFile(home / "images.txt", content);

  Catalogue c(home.dir());
  int progress = 0;
  c.statusText = [&](const std::string& text) { progress += !text.empty(); };
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), static_cast<int>(paths.size()));
  for (int i = 0; i < c.count(); ++i) ASSERT_EQ(c.entry(i).path, paths[i]) << i;
  EXPECT_EQ(c.entry(0).subject, "subject 0");
  EXPECT_EQ(c.entry(299999 + 1).size, 299999);
  EXPECT_EQ(c.entry(150001).subject.size(), giant.size());
  EXPECT_EQ(c.entry(c.count() - 1).subject, "no line end");
  EXPECT_EQ(c.lastLoadLines(), c.count());
  EXPECT_EQ(progress, 1 + (c.count() + 49) / 50);  // the title, then every 50th line
  EXPECT_FALSE(c.dirty());
}

// Lines of 64 bytes after a first line of another length: the ranges a large catalogue is read
// in are a power of two long, so every place where two meet falls at the same point of a line,
// here at its first byte, its second, its CR and its LF in turn.
TEST(CatalogueFile, RangesMeetingAnywhereInALineLoseNothing) {
  for (const size_t into : {size_t{0}, size_t{1}, size_t{62}, size_t{63}}) {
    SCOPED_TRACE(into);
    TempDir home;
    std::string content = std::string(126 - into, 'f') + "\r\n";
    std::vector<std::string> paths{content.substr(0, content.size() - 2)};
    char line[96];
    for (int i = 0; content.size() < (size_t{5} << 20); ++i) {
      std::snprintf(line, sizeof line, "/dl/%08d.jpg,%-34s,g,%04d,0,0\r\n", i % 100000000, "subject",
                    i % 10000);
      ASSERT_EQ(std::strlen(line), 64u);
      content += line;
      paths.push_back(std::string(line, 16));
    }
    WriteFile(home / "images.txt", content);
    Catalogue c(home.dir());
    c.LoadCatalogue();
    ASSERT_EQ(c.count(), static_cast<int>(paths.size()));
    for (int i = 0; i < c.count(); ++i) {
      ASSERT_EQ(c.entry(i).path, paths[static_cast<size_t>(i)]) << i;
      if (i > 0) {
        ASSERT_EQ(c.entry(i).size, (i - 1) % 10000) << i;
      }
    }
    EXPECT_TRUE(c.loadedWhole());
    EXPECT_FALSE(c.dirty());
  }
}

// A status hook that throws while a large catalogue is read ends the load: its reading threads
// stop rather than wait for rounds that are never added.
TEST(CatalogueFile, ThrowingStatusHookEndsALargeLoad) {
  TempDir home;
  std::string content;
  for (int i = 0; content.size() < (size_t{40} << 20); ++i)
    content += "/dl/" + std::to_string(i) + ".jpg,subject,group,1,2,0\r\n";
  WriteFile(home / "images.txt", content);
  Catalogue c(home.dir());
  c.statusText = [](const std::string& text) {
    if (text == "Reading database... 1000 lines") throw std::runtime_error("window gone");
  };
  EXPECT_THROW(c.LoadCatalogue(), std::runtime_error);
  c.statusText = nullptr;
  c.LoadCatalogue();
  EXPECT_EQ(c.FindByPath("/dl/0.jpg"), 0);
  EXPECT_TRUE(c.loadedWhole());
}

// A line end in a file name would split its line in two: a dead record and a bogus one that
// stays for good. Such a file is never written; the scan finds it again after every load.
TEST(CatalogueFile, APathHoldingALineEndIsNeverWritten) {
  TempDir home;
  TempDir pics;
  for (const char* name : {"two\nlines.jpg", "carriage\rreturn.jpg", "end\r", "plain.jpg"})
    WriteFile(pics / name, "x");
  Catalogue c(home.dir());
  c.SetDirectory(pics.path(), false);
  c.Refresh();
  ASSERT_EQ(c.count(), 4);
  // Protected (or moved, or edited), an entry is no longer a scanned one.
  for (int i = 0; i < c.count(); ++i) {
    c.entry(i).isScanned = false;
    c.entry(i).isProtected = 1;
  }
  c.SetDirty();
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"),
            pics / "plain.jpg" + ",,,1," +
                std::to_string(c.entry(c.FindByPath(pics / "plain.jpg")).decodeTime) + ",1\r\n");
  // While the program runs the files are still there, as scanned entries.
  c.Refresh();
  EXPECT_EQ(c.count(), 4);
  for (int i = 0; i < c.count(); ++i)
    EXPECT_EQ(c.entry(i).isScanned, FileNameOf(c.entry(i).path) != "plain.jpg") << c.entry(i).path;
}

TEST(CatalogueFile, LockedCatalogueIsNotOverwrittenWithThePartReadInstead) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/a.jpg,s,g,1,2,1\r\n/dl/b.jpg,s,g,3,4,0\r\n");
  Catalogue c(home.dir());
  {
    HeldLock newsreader(home / "images.txt");
    ASSERT_TRUE(newsreader.locked());
    c.LoadCatalogue();
    EXPECT_EQ(c.count(), 0);
    EXPECT_FALSE(c.loadedWhole());
    c.AddRecordLine("/dl/new.jpg,n,g,5,6,0");
    c.SetDirty();
    EXPECT_EQ(c.SaveCatalogue(), 1);  // still locked: nothing written
  }
  EXPECT_EQ(ReadFile(home / "images.txt"), "/dl/a.jpg,s,g,1,2,1\r\n/dl/b.jpg,s,g,3,4,0\r\n");
  // Once free, the file is read again and the new record goes on top of it.
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"),
            "/dl/a.jpg,s,g,1,2,1\r\n/dl/b.jpg,s,g,3,4,0\r\n/dl/new.jpg,n,g,5,6,0\r\n");
}

TEST(CatalogueFile, MergeKeepsChangesMadeWhileTheFileWasLocked) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/a.jpg,s,g,1,2,0\r\n/dl/b.jpg,s,g,3,4,0\r\n");
  Catalogue c(home.dir());
  {
    HeldLock newsreader(home / "images.txt");
    c.LoadCatalogue();
    // The list met a.jpg (a scanned entry, since the catalogue seemed empty), the user
    // protected it, and deleted b.jpg.
    ImageEntry a{"/dl/a.jpg", "", "", 1, 2, 1, false, false};
    c.AddEntry(a);
    c.DeleteEntryFile(c.AddEntry(ImageEntry{"/dl/b.jpg", "", "", 3, 4, 0, false, false}));
  }
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), "/dl/a.jpg,s,g,1,2,1\r\n");
  EXPECT_FALSE(c.IsKnownPath("/dl/b.jpg"));
}

TEST(CatalogueFile, LockedByTheNewsreaderTheSaveFailsAndTheFileStays) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/a.jpg\r\n");
  Catalogue c(home.dir());
  c.LoadCatalogue();
  c.AddRecordLine("/dl/b.jpg");
  HeldLock newsreader(home / "images.txt");
  EXPECT_EQ(c.SaveCatalogue(), 1);
  EXPECT_EQ(ReadFile(home / "images.txt"), "/dl/a.jpg\r\n");
}

// A planted link must not turn a save into a write of another file (~/.bashrc, /etc/passwd): the
// link itself is replaced by the new catalogue, and what it pointed to stays as it was.
TEST(CatalogueFile, ALinkedCatalogueIsReplacedItselfNeverWrittenThrough) {
  TempDir home;
  TempDir elsewhere;
  const std::string victim = "export PATH=/usr/bin\n";
  WriteFile(elsewhere / "bashrc", victim);
  ::chmod((elsewhere / "bashrc").c_str(), 0600);
  ASSERT_EQ(::symlink((elsewhere / "bashrc").c_str(), (home / "images.txt").c_str()), 0);
  WriteFile(home / "add.txt", "/dl/a.jpg,touch /tmp/owned,g,1,2,0\r\n");
  Catalogue c(home.dir());
  c.Refresh();
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(elsewhere / "bashrc"), victim);
  struct stat st;
  ASSERT_EQ(::lstat((home / "images.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the permissions of what was read
  EXPECT_EQ(ReadFile(home / "images.txt"),
            "export PATH=/usr/bin,,,0,0,0\r\n/dl/a.jpg,touch /tmp/owned,g,1,2,0\r\n");
  EXPECT_EQ(FilesIn(elsewhere.path()), 1u);
}

// What is not a regular file is never read (a FIFO would block the reader for ever, /dev/zero
// would fill its memory) nor replaced: the load ends at once and the save refuses.
TEST(CatalogueFile, WhatIsNoRegularFileIsRefusedAtOnce) {
  TempDir home;
  TempDir other;
  ASSERT_EQ(::mkfifo((other / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600); }},
      {"a directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0700); }},
      {"a link to a FIFO",
       [&](const std::string& p) { return ::symlink((other / "fifo").c_str(), p.c_str()); }},
      {"a link to /dev/zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string path = home / "images.txt";
    ASSERT_EQ(test.make(path), 0);
    Catalogue c(home.dir());
    ::alarm(20);  // a reader stuck on the FIFO ends the test instead of hanging it
    c.LoadCatalogue();
    ::alarm(0);
    EXPECT_EQ(c.count(), 0);
    EXPECT_FALSE(c.loadedWhole());
    EXPECT_EQ(c.loadError(), LockedFile::Error::kNotRegular);
    c.AddRecordLine("/dl/a.jpg");
    EXPECT_EQ(c.SaveCatalogue(), 1);
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    if (S_ISDIR(st.st_mode))
      ::rmdir(path.c_str());
    else
      ::unlink(path.c_str());
  }
}

// Two copies at work on one catalogue (the browser and pixmere-catalogue, two refreshes): each
// save reads what the other wrote since, so neither drops the other's records.
TEST(CatalogueFile, ASaveKeepsWhatAnotherProgramSavedSinceTheLoad) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/old.jpg,s,g,1,2,0\r\n/dl/gone.jpg,s,g,1,2,0\r\n");
  Catalogue first(home.dir());
  Catalogue second(home.dir());
  first.LoadCatalogue();
  second.LoadCatalogue();
  second.AddRecordLine("/dl/second.jpg,from the second,g,3,4,0");
  ASSERT_EQ(second.SaveCatalogue(), 0);
  first.AddRecordLine("/dl/first.jpg,from the first,g,5,6,0");
  first.DeleteEntryFile(first.FindByPath("/dl/gone.jpg"));
  ASSERT_EQ(first.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"),
            "/dl/old.jpg,s,g,1,2,0\r\n/dl/second.jpg,from the second,g,3,4,0\r\n"
            "/dl/first.jpg,from the first,g,5,6,0\r\n");
  // And the first's own save is no reason to read the file again: its entries keep their indices.
  const int third = first.AddRecordLine("/dl/third.jpg");
  ASSERT_EQ(first.SaveCatalogue(), 0);
  EXPECT_EQ(first.FindByPath("/dl/third.jpg"), third);
  EXPECT_EQ(ReadFile(home / "images.txt").substr(ReadFile(home / "images.txt").rfind("/dl/")),
            "/dl/third.jpg,,,0,0,0\r\n");
}

// A save that must not renumber the entries (one made in the background, under the list's items)
// refuses when the file must be read again first, and leaves both the file and the indices.
TEST(CatalogueFile, ASaveThatMayNotRenumberLeavesAReplacedFileToALaterSave) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/a.jpg,s,g,1,2,0\r\n");
  Catalogue c(home.dir());
  c.LoadCatalogue();
  const int b = c.AddRecordLine("/dl/b.jpg,t,g,3,4,0");
  ASSERT_EQ(c.SaveCatalogue(false), 0);  // the file it read: no reason to read it again
  EXPECT_EQ(ReadFile(home / "images.txt"), "/dl/a.jpg,s,g,1,2,0\r\n/dl/b.jpg,t,g,3,4,0\r\n");

  // Another program replaced the file meanwhile.
  const std::string other = "/dl/other.jpg,o,g,5,6,0\r\n/dl/a.jpg,s,g,1,2,0\r\n/dl/b.jpg,t,g,3,4,0\r\n";
  WriteFile(home / "other.txt", other);
  ASSERT_EQ(::rename((home / "other.txt").c_str(), (home / "images.txt").c_str()), 0);
  const int c2 = c.AddRecordLine("/dl/c.jpg,u,g,7,8,0");
  EXPECT_EQ(c.SaveCatalogue(false), 1);
  EXPECT_EQ(ReadFile(home / "images.txt"), other);
  EXPECT_EQ(c.FindByPath("/dl/b.jpg"), b);
  EXPECT_EQ(c.FindByPath("/dl/c.jpg"), c2);
  // A save that may renumber lays the entries over the file.
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), other + "/dl/c.jpg,u,g,7,8,0\r\n");
}

// After a partial load a picture the scan found was moved: its record, read again at the save,
// follows it to the new path with its subject, newsgroup and decode time, and the old path goes.
TEST(CatalogueFile, AMergeFollowsAMovedPicture) {
  TempDir home;
  TempDir pics;
  TempDir other;
  WriteFile(pics / "a.jpg", "12345");
  WriteFile(pics / "b.jpg", "x");
  WriteFile(home / "images.txt", pics / "a.jpg" + ",subject A,alt.a,10,500,0\r\n" + pics / "b.jpg" +
                                     ",subject B,alt.b,20,600,0\r\n");
  Catalogue c(home.dir());
  {
    HeldLock newsreader(home / "images.txt");
    c.LoadCatalogue();
    ASSERT_FALSE(c.loadedWhole());
    c.SetDirectory(pics.path(), true);
    ASSERT_EQ(c.count(), 2);
    // What the move command does to the entry.
    const int a = c.FindByPath(pics / "a.jpg");
    ASSERT_EQ(::rename((pics / "a.jpg").c_str(), (other / "a.jpg").c_str()), 0);
    c.entry(a).path = other / "a.jpg";
    c.entry(a).isScanned = false;
    c.RenamePath(pics / "a.jpg", other / "a.jpg");
    c.SetDirty();
  }
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), other / "a.jpg" + ",subject A,alt.a,5,500,0\r\n" + pics / "b.jpg" +
                                               ",subject B,alt.b,20,600,0\r\n");
  EXPECT_FALSE(c.IsKnownPath(pics / "a.jpg"));
  EXPECT_TRUE(c.IsKnownPath(other / "a.jpg"));
}

TEST(CatalogueFile, FullDiskLeavesTheOldFileWhole) {
  TempDir home;
  WriteFile(home / "images.txt", "/dl/old.jpg,s,g,1,2,0\r\n");
  ::chmod((home / "images.txt").c_str(), 0640);
  Catalogue c(home.dir());
  c.LoadCatalogue();
  for (int i = 0; i < 200000; ++i)
    c.AddRecordLine("/dl/new" + std::to_string(i) + ".jpg,subject,group,1,2,0");
  size_t written = 0;
  c.writeFunction = [&](int fd, const void* data, size_t size) -> ssize_t {
    if (written > 1000000) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min<size_t>(size, 300000));  // short writes too
    if (n > 0) written += static_cast<size_t>(n);
    return n;
  };
  EXPECT_EQ(c.SaveCatalogue(), 1);
  EXPECT_EQ(ReadFile(home / "images.txt"), "/dl/old.jpg,s,g,1,2,0\r\n");
  EXPECT_EQ(FilesIn(home.path()), 1u);

  c.writeFunction = nullptr;
  ASSERT_EQ(c.SaveCatalogue(), 0);
  struct stat st;
  ASSERT_EQ(::stat((home / "images.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replacement keeps the file's permissions
  c.LoadCatalogue();
  EXPECT_EQ(c.count(), 200001);
}

// A large catalogue is written in chunks put together on several threads: the file must hold
// every written entry once, in entry order, wherever dead, scanned and pathless entries fall
// (a whole chunk of them gives an empty chunk) and however long a record is.
TEST(CatalogueFile, LargeSaveKeepsEveryLineInEntryOrder) {
  TempDir home;
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i) {
    std::string line = "/dl/p" + std::to_string(i) + (i % 5 ? ".jpg" : "\\\\x\\,y.jpg");
    line += ",subject " + std::to_string(i) + (i % 3 ? "" : "\\, escaped") + ",alt.g" +
            std::to_string(i % 7) + "," + std::to_string(i * 37) + "," + std::to_string(-i) + "," +
            (i % 2 ? "1" : "0") + "\r\n";
    if (i == 50001) line = "/dl/giant.jpg," + std::string(9 << 20, 'g') + ",g,1,1,0\r\n";
    lines.push_back(std::move(line));
  }
  std::string content;
  for (const std::string& line : lines) content += line;
  WriteFile(home / "images.txt", content);
  Catalogue c(home.dir());
  c.LoadCatalogue();
  ASSERT_EQ(c.count(), static_cast<int>(lines.size()));

  auto isDead = [](int i) { return i % 11 == 3 || (i >= 20000 && i < 40000) || i == 99999; };
  std::string expected;
  for (int i = 0; i < c.count(); ++i) {
    if (isDead(i))
      c.entry(i).isDeleted = true;
    else
      expected += lines[static_cast<size_t>(i)];
  }
  for (int i = 0; i < 30000; ++i) {
    ImageEntry scanned;
    scanned.path = "/dl/scanned" + std::to_string(i) + ".jpg";
    scanned.isScanned = true;
    c.AddEntry(scanned);
  }
  c.AddEntry(ImageEntry{});  // an empty path names no file
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_TRUE(ReadFile(home / "images.txt") == expected);  // not printed: tens of megabytes
  EXPECT_EQ(FilesIn(home.path()), 1u);
}

// A write failing at the very first chunk (while the other chunks wait for room) or at the last
// one leaves the old file whole, and the save after it starts afresh.
TEST(CatalogueFile, LargeSaveFailingAtEitherEndLeavesTheOldFile) {
  TempDir home;
  const std::string old = "/dl/old.jpg,s,g,1,2,0\r\n";
  WriteFile(home / "images.txt", old);
  Catalogue c(home.dir());
  c.LoadCatalogue();
  for (int i = 0; i < 100000; ++i)
    c.AddRecordLine("/dl/new" + std::to_string(i) + ".jpg,subject,group,1,2,0");
  ASSERT_EQ(c.SaveCatalogue(), 0);
  const std::string whole = ReadFile(home / "images.txt");
  WriteFile(home / "images.txt", old);

  for (const size_t failAt : {size_t{0}, whole.size() - 1}) {
    SCOPED_TRACE(failAt);
    size_t written = 0;
    c.writeFunction = [&](int fd, const void* data, size_t size) -> ssize_t {
      if (written + size > failAt) {
        errno = EIO;
        return -1;
      }
      const ssize_t n = ::write(fd, data, size);
      if (n > 0) written += static_cast<size_t>(n);
      return n;
    };
    EXPECT_EQ(c.SaveCatalogue(), 1);
    EXPECT_EQ(ReadFile(home / "images.txt"), old);
    EXPECT_EQ(FilesIn(home.path()), 1u);
  }
  c.writeFunction = nullptr;
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_TRUE(ReadFile(home / "images.txt") == whole);
}

}  // namespace
}  // namespace pixmere
