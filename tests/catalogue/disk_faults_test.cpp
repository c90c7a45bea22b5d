// The catalogue file on a disk that misbehaves, with pread(2) and fsync(2) replaced in this
// program: a read that fails part way through images.txt (EIO on a failing disk), and a record
// of every flush, to tell that a save puts the new file and its directory on disk.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "temp_files.h"

namespace {

// Reads of the file with this inode fail from this offset on (-1: reads work). Workers of a large
// load read at once, hence atomics.
std::atomic<ino_t> failingInode{0};
std::atomic<off_t> failFrom{-1};

bool ReadFails(int fd, size_t size, off_t offset) {
  const off_t from = failFrom.load();
  if (from < 0 || offset + static_cast<off_t>(size) <= from) return false;
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_ino == failingInode.load();
}

// One fsync: what it flushed, and which file the catalogue's name led to at the time.
struct Flush {
  ino_t inode;
  bool directory;
  ino_t targetInode;  // 0: none
};
std::mutex flushesMutex;
std::vector<Flush> flushes;
std::string flushTarget;  // the path whose file is compared at each flush

}  // namespace

extern "C" ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"));
  if (ReadFails(fd, size, offset)) {
    errno = EIO;
    return -1;
  }
  return real(fd, data, size, offset);
}

extern "C" ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  return pread(fd, data, size, offset);
}

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st, named;
  if (::fstat(fd, &st) == 0) {
    std::lock_guard lock(flushesMutex);
    const ino_t target = !flushTarget.empty() && ::stat(flushTarget.c_str(), &named) == 0 ? named.st_ino : 0;
    flushes.push_back({st.st_ino, S_ISDIR(st.st_mode), target});
  }
  return real(fd);
}

namespace pixmere {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text +=
        "/dl/picture-" + std::to_string(i) + ".jpg,A subject long enough to fill the file,alt.pics,1,2,0\r\n";
  return text;
}

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A load that a read error ended part way holds only the first records: a save must read the
// file again rather than write those alone, even though images.txt is still the file it read.
TEST(DiskFaults, ASaveAfterALoadCutShortByAReadErrorKeepsTheRecordsNotRead) {
  TempDir home;
  const std::string original = Records(8000);  // some 600 KB, read 256 KB at a time
  WriteFile(home / "images.txt", original);
  Catalogue c(home.dir());
  failingInode = InodeOf(home / "images.txt");
  ASSERT_GT(original.size(), 500000u);
  failFrom = 400000;
  c.LoadCatalogue();
  EXPECT_FALSE(c.loadedWhole());
  ASSERT_GT(c.count(), 0);
  ASSERT_LT(c.count(), 8000);
  const int added = c.AddRecordLine("/dl/new.jpg,New,alt.new,3,4,0");
  ASSERT_NE(added, -1);
  c.SetDirty();

  // While the disk still fails, nothing is written.
  EXPECT_EQ(c.SaveCatalogue(), 1);
  EXPECT_EQ(ReadFile(home / "images.txt"), original);

  // Once it reads again, the file's records and the new one are all kept.
  failFrom = -1;
  ASSERT_EQ(c.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "images.txt"), original + "/dl/new.jpg,New,alt.new,3,4,0\r\n");
  EXPECT_TRUE(c.loadedWhole());
}

// A save must survive a power cut: the new file is flushed before it takes the name, and the
// directory after, so that the rename itself is on disk.
TEST(DiskFaults, ASaveFlushesTheNewFileBeforeTheRenameAndTheDirectoryAfter) {
  TempDir home;
  WriteFile(home / "images.txt", Records(3));
  Catalogue c(home.dir());
  c.LoadCatalogue();
  c.AddRecordLine("/dl/new.jpg");
  {
    std::lock_guard lock(flushesMutex);
    flushes.clear();
    flushTarget = home / "images.txt";
  }
  ASSERT_EQ(c.SaveCatalogue(), 0);
  std::vector<Flush> seen;
  {
    std::lock_guard lock(flushesMutex);
    seen = flushes;
    flushTarget.clear();
  }
  const ino_t saved = InodeOf(home / "images.txt");
  const ino_t directory = InodeOf(home.path());
  bool fileFlushedBeforeRename = false;
  bool directoryFlushedAfterRename = false;
  for (const Flush& flush : seen) {
    if (!flush.directory && flush.inode == saved && flush.targetInode != saved)
      fileFlushedBeforeRename = true;
    if (flush.directory && flush.inode == directory && flush.targetInode == saved)
      directoryFlushedAfterRename = true;
  }
  EXPECT_TRUE(fileFlushedBeforeRename);
  EXPECT_TRUE(directoryFlushedAfterRename);
  EXPECT_NE(ReadFile(home / "images.txt").find("/dl/new.jpg"), std::string::npos);
}

}  // namespace
}  // namespace pixmere
