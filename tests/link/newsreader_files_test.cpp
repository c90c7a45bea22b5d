// What the newsreader writes for the browser: add.txt lines as the catalogue reads them, the
// one-line files, and pictures held locked while they are written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../catalogue/temp_files.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"
#include "link/add_file_appender.h"
#include "link/download_file.h"
#include "link/link_file_writer.h"
#include "link/link_files.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Fields not passed in, isProtected among them, keep the defaults of ImageEntry; the round trip
// below expects isProtected to come back as 0.
ImageEntry Entry(std::string path, std::string subject, std::string newsgroup, int32_t size, int32_t time) {
  ImageEntry entry;
  entry.path = std::move(path);
  entry.subject = std::move(subject);
  entry.newsgroup = std::move(newsgroup);
  entry.size = size;
  entry.decodeTime = time;
  return entry;
}

// The browser's reading of add.txt, without its one-second pauses.
AddFileResult BrowserReads(Catalogue& catalogue) {
  // The hook is replaced on the caller's catalogue and stays replaced, so later reads through the
  // same object do not pause either.
  catalogue.waitBeforeRetry = [] {};
  return ReadAddFile(catalogue);
}

TEST(AddFileAppender, EveryFieldComesBackThroughTheBrowsersReading) {
  TempDir home;
  // The values are those that could break a comma-separated line: commas in a path and in
  // subjects, quotes, backslashes that are plain text and not escapes, empty fields and zero
  // numbers.
  const std::vector<ImageEntry> announced = {
      Entry("/dl/Ridge,Dusk_0001.JPG", "\"Ridge, at dusk\" - ridge,dusk_0001.jpg (1/2)",
            "alt.binaries.pictures.landscapes", 123456, 1700000000),
      Entry("/dl/back\\slash.bmp", "Desktop set \\ part 2, again", "alt.binaries.pictures.misc", 54, 900),
      Entry("/dl/plain.gif", "", "", 0, 0),
  };
  AddFileAppender appender(home / "add.txt");
  for (const ImageEntry& entry : announced) EXPECT_EQ(appender.Append(entry).status, LinkWrite::kWritten);

  Catalogue catalogue(home.dir());
  const AddFileResult taken = BrowserReads(catalogue);
  ASSERT_EQ(taken.status, kAddFileTaken);
  // Checked with ASSERT because the loop indexes newEntries by the positions of announced. The
  // elements of newEntries are themselves indexes into the catalogue.
  ASSERT_EQ(taken.newEntries.size(), announced.size());
  for (size_t i = 0; i < announced.size(); ++i) {
    const ImageEntry& got = catalogue.entry(taken.newEntries[i]);
    EXPECT_EQ(got.path, announced[i].path);
    EXPECT_EQ(got.subject, announced[i].subject);
    EXPECT_EQ(got.newsgroup, announced[i].newsgroup);
    EXPECT_EQ(got.size, announced[i].size);
    EXPECT_EQ(got.decodeTime, announced[i].decodeTime);
    EXPECT_EQ(got.isProtected, 0);
  }
  // The lines stay in add.txt until the catalogue file holds them.
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "add.txt"), "");

  // Appending goes on at the start of the file the browser emptied.
  appender.Append(Entry("/dl/next.jpg", "next", "alt.binaries.pictures.misc", 1, 2));
  const AddFileResult next = BrowserReads(catalogue);
  // Exactly one new entry shows that the three lines saved before are not read a second time.
  ASSERT_EQ(next.newEntries.size(), 1u);
  EXPECT_EQ(catalogue.entry(next.newEntries[0]).path, "/dl/next.jpg");
}

TEST(AddFileAppender, WritesUnderTheLockAndKeepsLinesWhileTheBrowserHoldsIt) {
  TempDir home;
  const std::string path = home / "add.txt";
  int waits = 0;
  bool lockedWhileWriting = true;
  LinkFileHooks hooks;
  hooks.attempts = 4;
  // The hooks capture locals by reference, so the test sees each call as it happens, and these
  // locals have to outlive the appender's use of them.
  hooks.waitBeforeRetry = [&] { ++waits; };
  hooks.write = [&](int fd, const void* data, size_t size) {
    // The check runs at the moment of writing, when a second opener must find the file locked. The
    // result is accumulated: a single write without the lock leaves the flag false to the end.
    lockedWhileWriting = lockedWhileWriting && !IsReadableNow(path);
    return ::write(fd, data, size);
  };
  AddFileAppender appender(path, hooks);
  const ImageEntry first = Entry("/dl/a.jpg", "a", "g", 1, 1), second = Entry("/dl/b.jpg", "b", "g", 2, 2);
  {
    // The file has to be there first, since O_RDWR without O_CREAT does not make one. The
    // browser's lock then lasts to the end of this block.
    WriteFile(path, "");
    LockedFile browser = LockedFile::Open(path, O_RDWR);
    ASSERT_TRUE(browser.isOpen());
    EXPECT_EQ(appender.Append(first).status, LinkWrite::kLocked);
    // The pause comes between attempts and not after the last one: 4 attempts make 3 waits.
    EXPECT_EQ(waits, hooks.attempts - 1);
    EXPECT_EQ(ReadFile(path), "");
    // The line that could not be written is kept in the appender, not dropped, so the caller need
    // not append it again.
    EXPECT_EQ(appender.pendingLines(), 1u);
  }
  // This one call writes both lines, the one kept from before and then the new one; the expected
  // text below depends on that order.
  EXPECT_EQ(appender.Append(second).status, LinkWrite::kWritten);
  EXPECT_TRUE(lockedWhileWriting);
  EXPECT_EQ(appender.pendingLines(), 0u);
  std::string expected;
  AppendRecordLine(expected, first);
  AppendRecordLine(expected, second);
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(AddFileAppender, AFailedWriteLeavesNoPartOfALine) {
  TempDir home;
  const std::string path = home / "add.txt";
  WriteFile(path, "/dl/old.jpg,old,g,1,1,0\r\n");
  bool diskFull = true;
  LinkFileHooks hooks;
  // Simulates a disk that fills up midway: half of the bytes really reach the file, then the call
  // reports ENOSPC. The return type is spelled out because the lambda returns both an int and the
  // ssize_t of ::write, which cannot be deduced together.
  hooks.write = [&](int fd, const void* data, size_t size) -> ssize_t {
    if (!diskFull) return ::write(fd, data, size);
    if (::write(fd, data, size / 2) < 0) return -1;
    errno = ENOSPC;
    return -1;
  };
  AddFileAppender appender(path, hooks);
  const LinkWriteResult failed = appender.Append(Entry("/dl/new.jpg", "new, long subject", "g", 2, 2));
  EXPECT_EQ(failed.status, LinkWrite::kFailed);
  EXPECT_EQ(failed.error, ENOSPC);
  // The half line is gone again and the older line is untouched. A remnant would otherwise run
  // together with the next line appended.
  EXPECT_EQ(ReadFile(path), "/dl/old.jpg,old,g,1,1,0\r\n");
  diskFull = false;
  // The hook holds diskFull by reference, so clearing it is enough to let the same appender write.
  // Flush sends the kept line without a new entry, and the comma in its subject comes out escaped
  // as "\,".
  EXPECT_EQ(appender.Flush().status, LinkWrite::kWritten);
  EXPECT_EQ(ReadFile(path), "/dl/old.jpg,old,g,1,1,0\r\n/dl/new.jpg,new\\, long subject,g,2,2,0\r\n");
}

TEST(LinkFileWriter, NeverWritesThroughALinkOrIntoAnythingButAFile) {
  TempDir home;
  // The victim's content shows whether a write went through one of the links. The directory named
  // view.txt covers a target that is neither a link nor a regular file.
  WriteFile(home / "victim", "keep");
  ASSERT_EQ(::symlink((home / "victim").c_str(), (home / "add.txt").c_str()), 0);
  ASSERT_EQ(::symlink((home / "victim").c_str(), (home / "counts.txt").c_str()), 0);
  ASSERT_EQ(::mkdir((home / "view.txt").c_str(), 0700), 0);

  AddFileAppender appender(home / "add.txt");
  const LinkWriteResult add = appender.Append(Entry("/dl/a.jpg", "a", "g", 1, 1));
  EXPECT_EQ(add.status, LinkWrite::kFailed);
  EXPECT_EQ(WriteOneLineFile(home / "counts.txt", "5").status, LinkWrite::kFailed);
  EXPECT_EQ(WriteOneLineFile(home / "view.txt", "/dl/a.jpg").status, LinkWrite::kFailed);
  EXPECT_EQ(ReadFile(home / "victim"), "keep");
}

TEST(LinkFileWriter, ReplacesTheWholeLineUnderTheLock) {
  TempDir home;
  const std::string path = home / "progress.txt";
  bool lockedWhileWriting = true;
  LinkFileHooks hooks;
  hooks.waitBeforeRetry = [] {};
  hooks.write = [&](int fd, const void* data, size_t size) {
    lockedWhileWriting = lockedWhileWriting && !IsReadableNow(path);
    return ::write(fd, data, size);
  };
  EXPECT_EQ(WriteOneLineFile(path, "100", hooks).status, LinkWrite::kWritten);
  // A shorter line after a longer one shows that the old content is cut off: writing "5\r\n" over
  // "100\r\n" without truncating would leave "5\r\n\r\n".
  EXPECT_EQ(WriteOneLineFile(path, "5", hooks).status, LinkWrite::kWritten);
  EXPECT_EQ(ReadFile(path), "5\r\n");
  EXPECT_TRUE(lockedWhileWriting);

  // A lock held through a read-only descriptor is enough to keep the writer out. The attempts run
  // out at once, as the wait hook does nothing, and the old line stays whole.
  LockedFile browser = LockedFile::Open(path, O_RDONLY);
  EXPECT_EQ(WriteOneLineFile(path, "50", hooks).status, LinkWrite::kLocked);
  EXPECT_EQ(ReadFile(path), "5\r\n");
}

// The browser takes each request as soon as it is there (read, then deleted under the lock), as
// a newsreader writes one request after another. Every request reported written reaches the
// browser; and when the newsreader writes over requests not taken yet, the browser sees them in
// their order and the last one written always reaches it. Each phase runs for a fixed time,
// however many requests that allows on the machine.
TEST(LinkFileWriter, EveryRequestWrittenReachesABrowserTakingThemAtOnce) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  TempDir home;
  const std::string path = home / "view.txt";
  std::atomic<bool> stop{false};
  std::mutex seenMutex;
  std::vector<int> seen;  // the request numbers taken, in the order taken
  std::thread browser([&] {
    while (!stop) {
      const ViewRequest request = TakeViewRequest(path);
      // Missing, held and empty requests are simply tried again; the thread spins without a pause
      // to meet the writer at as many different moments as it can.
      if (request.status != ViewRequest::kTaken || request.path.empty()) continue;
      std::lock_guard<std::mutex> hold(seenMutex);
      // Skips the four characters of "/dl/"; stoi then stops at the dot, so "/dl/12.jpg" gives 12.
      seen.push_back(std::stoi(request.path.substr(4)));
    }
  });
  const auto line = [](int i) { return "/dl/" + std::to_string(i) + ".jpg"; };
  // Polls for up to ten seconds until the number has been taken. The mutex is held for one look at
  // a time and released before yielding, so that the browser thread can add to the list.
  const auto arrives = [&](int i) {
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
      {
        std::lock_guard<std::mutex> hold(seenMutex);
        if (std::find(seen.begin(), seen.end(), i) != seen.end()) return true;
      }
      std::this_thread::yield();
    }
    return false;
  };
  LinkFileHooks hooks;  // the newsreader's own ten attempts
  hooks.waitBeforeRetry = [] { std::this_thread::sleep_for(1ms); };

  // One request at a time: each is taken before the next is written.
  int request = 0;
  std::vector<int> notWritten, lost;
  // Stops at the first request that is not written or does not arrive, so the failure message
  // names that number. The request counter keeps running into the next phase.
  for (const auto until = Clock::now() + 1500ms; Clock::now() < until && notWritten.empty() && lost.empty();
       ++request) {
    if (WriteOneLineFile(path, line(request), hooks).status != LinkWrite::kWritten)
      notWritten.push_back(request);
    else if (!arrives(request))
      lost.push_back(request);
  }
  EXPECT_EQ(notWritten, std::vector<int>{}) << "of " << request;
  EXPECT_EQ(lost, std::vector<int>{}) << "of " << request;

  // Requests written over those not taken yet: the newsreader may find the browser at the file,
  // and only a request reported written counts.
  const int firstOver = request;
  int lastWritten = -1;
  for (const auto until = Clock::now() + 500ms; Clock::now() < until; ++request) {
    const LinkWriteResult result = WriteOneLineFile(path, line(request), hooks);
    // kLocked is an accepted outcome here, as the browser may be holding the file through all the
    // attempts; kFailed is not.
    ASSERT_NE(result.status, LinkWrite::kFailed) << std::strerror(result.error);
    if (result.status == LinkWrite::kWritten) lastWritten = request;
  }
  // Guards the next check: if nothing was written in this phase, lastWritten is still -1 and there
  // is no last request to wait for.
  ASSERT_GE(lastWritten, firstOver);
  EXPECT_TRUE(arrives(lastWritten)) << lastWritten;
  stop = true;
  // After the join no other thread touches the list, so it is read below without the mutex.
  browser.join();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // is_sorted accepts equal neighbours: 3, 4, 4 passes it, but the set holds two numbers against
  // three in the list.
  EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size()) << "a request taken twice";
  // No file the writer made on the way is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(home.dir()))
    EXPECT_EQ(entry.path().filename(), "view.txt");
}

// Packs the counts, writes them as text and reads them back: done sits in the upper 16 bits and
// waiting in the lower, so 3 and 5 travel as 3 * 65536 + 5 = 196613.
TEST(QueueCounts, DoneAndWaitingComeBackAsTheBrowserReadsThem) {
  TempDir home;
  struct Case {
    int done, waiting;
    uint32_t shownDone, shownWaiting;
  } cases[] = {
      {3, 5, 3, 5},
      {0, 0, 0, 0},
      {0, 65535, 0, 65535},
      {40000, 7, 40000, 7},
      {65535, 65535, 65535, 65535},
      {70000, -3, 65535, 0},  // held within what the fields can carry
  };
  for (const Case& c : cases) {
    WriteOneLineFile(home / "counts.txt", std::to_string(QueueCountsValue(c.done, c.waiting)));
    // The cast brings back the upper half when done is above 32767. 40000 done and 7 waiting make
    // 2621440007, which is -1673527289 as a signed 32-bit number; as unsigned, its upper half is
    // 40000 again.
    const uint32_t value = static_cast<uint32_t>(ParseLenientInt(ReadFirstLine(home / "counts.txt")));
    EXPECT_EQ(value >> 16, c.shownDone) << c.done << " done";
    EXPECT_EQ(value & 65535, c.shownWaiting) << c.waiting << " waiting";
  }
}

TEST(DownloadFile, IsLockedWhileWrittenAndReadableOnceFinished) {
  TempDir downloads;
  DownloadFile file = DownloadFile::Create(downloads.dir(), "Sunset, Lake.jpg");
  ASSERT_TRUE(file.isOpen()) << std::strerror(file.errorNumber());
  EXPECT_EQ(file.path(), downloads / "Sunset, Lake.jpg");
  EXPECT_TRUE(Exists(file.path()));
  EXPECT_FALSE(IsReadableNow(file.path())) << "visible before its first byte, and locked";
  ASSERT_TRUE(file.Write("first half,"));
  EXPECT_FALSE(IsReadableNow(file.path()));
  ASSERT_TRUE(file.Write("second half"));
  // Both pieces are 11 bytes long, so the size is the running total of the writes.
  EXPECT_EQ(file.size(), 22);
  ASSERT_TRUE(file.Finish());
  // The DownloadFile object is still alive here, so it is Finish that lets go of the lock, not the
  // destructor.
  EXPECT_TRUE(IsReadableNow(downloads / "Sunset, Lake.jpg"));
  EXPECT_EQ(ReadFile(downloads / "Sunset, Lake.jpg"), "first half,second half");
}

// The number goes before the last extension and rises until a name is free. A leading dot does not
// start an extension, so ".hidden" becomes ".hidden-1", while "a.b.bmp" becomes "a.b-1.bmp".
TEST(DownloadFile, TakesTheNextFreeNameAndNeverReplacesAFile) {
  struct Case {
    const char* name;
    std::vector<const char*> existing;
    const char* expected;
  } cases[] = {
      {"pic.jpg", {}, "pic.jpg"},
      {"pic.jpg", {"pic.jpg"}, "pic-1.jpg"},
      {"pic.jpg", {"pic.jpg", "pic-1.jpg"}, "pic-2.jpg"},
      {"README", {"README"}, "README-1"},
      {".hidden", {".hidden"}, ".hidden-1"},
      {"a.b.bmp", {"a.b.bmp"}, "a.b-1.bmp"},
  };
  for (const Case& c : cases) {
    TempDir downloads;
    // Each existing file holds its own name as content, so the loop at the end can tell if one was
    // overwritten.
    for (const char* name : c.existing) WriteFile(downloads / name, name);
    DownloadFile file = DownloadFile::Create(downloads.dir(), c.name);
    ASSERT_TRUE(file.isOpen()) << c.name;
    EXPECT_EQ(file.path(), downloads / c.expected) << c.name;
    file.Write("new");
    file.Finish();
    for (const char* name : c.existing) EXPECT_EQ(ReadFile(downloads / name), name);
  }
}

TEST(DownloadFile, AnUnfinishedPictureGoesAndBadPlacesAreRefused) {
  TempDir downloads;
  {
    // Neither Finish nor Remove is called, so leaving the block is what deletes the partial file.
    DownloadFile file = DownloadFile::Create(downloads.dir(), "partial.jpg");
    ASSERT_TRUE(file.isOpen());
    file.Write("half a picture");
  }
  EXPECT_FALSE(Exists(downloads / "partial.jpg"));

  DownloadFile moved = DownloadFile::Create(downloads.dir(), "moved.jpg");
  // The file goes along with the move: Remove on the new owner deletes it at once, while both
  // objects are still in scope.
  DownloadFile taken = std::move(moved);
  taken.Remove();
  EXPECT_FALSE(Exists(downloads / "moved.jpg"));

  // A missing directory is reported, not created. The name has to be one plain file name, so a
  // slash, ".." and an empty name give EINVAL.
  struct Case {
    std::string directory, name;
    int error;
  } cases[] = {
      {downloads / "missing/", "a.jpg", ENOENT},
      {downloads.dir(), "sub/a.jpg", EINVAL},
      {downloads.dir(), "..", EINVAL},
      {downloads.dir(), "", EINVAL},
  };
  for (const Case& c : cases) {
    const DownloadFile file = DownloadFile::Create(c.directory, c.name);
    EXPECT_FALSE(file.isOpen()) << c.directory << c.name;
    EXPECT_EQ(file.errorNumber(), c.error) << c.directory << c.name;
  }
}

}  // namespace
}  // namespace pixmere
