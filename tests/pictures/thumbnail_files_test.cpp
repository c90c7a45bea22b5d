/*
 * Tests the file handling around ".thu" thumbnails: their names and permission bits, which links
 * are followed, deleting and moving, and the wait for a picture that is still locked. The rules
 * that need no disk are checked from tables of made-up values. The other tests work on real files
 * in a tree that the fixture creates, act on "from" and "to" inside it, and read the result back
 * with the small helpers. Some of them change the process's file size limit or fork a child to
 * break a copy in the middle.
 */
#include "pictures/thumbnail_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pixmere {
namespace {

// A file that cannot be opened gives an empty string, so a missing result shows up as a failed
// comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held before. The temporary stream closes at the end of the statement, so
// the bytes are in the file on return.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// The names in a directory, sorted.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

class ThumbnailFilesTest : public ::testing::Test {
 protected:
  // TMPDIR has to be set. The tree is named after the test and not removed here, and mkdir fails
  // on an existing directory, so a run needs a TMPDIR without the trees of an earlier one.
  void SetUp() override {
    root_ = std::string(std::getenv("TMPDIR")) + "/files-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(::mkdir(root_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root_ + "/from").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root_ + "/to").c_str(), 0700), 0);
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
};

TEST(ThumbnailNames, OnlyADotThuEndingInAnyCaseIsAThumbnail) {
  struct Case {
    const char* name;
    bool thumbnail;
  } cases[] = {{"a.jpg.thu", true},  {"A.JPG.THU", true}, {".Thu", true}, {"photothu", false},
               {"a.thu.jpg", false}, {"thu", false},      {"", false}};
  // The dot counts and what stands before it does not: ".Thu" is a thumbnail, "photothu" and "thu"
  // are not.
  for (const Case& c : cases) EXPECT_EQ(IsThumbnailName(c.name), c.thumbnail) << c.name;
  EXPECT_EQ(ThumbnailPathOf("/news/Cat.jpg"), "/news/Cat.jpg.thu");
}

// The kernel's protected-symlinks rule on the stat values of a link and of its directory.
TEST(ThumbnailLinks, ALinkInAStickyDirectoryIsFollowedOnlyWhenTheFollowerOrTheOwnerMadeIt) {
  constexpr uid_t kUser = 1000, kOwner = 0, kStranger = 1001;
  struct Case {
    mode_t linkType;
    uid_t linkOwner;
    mode_t directoryMode;
    bool followed;
  } cases[] = {
      {S_IFLNK, kStranger, 01777, false},  // planted in a shared download directory
      {S_IFLNK, kStranger, 01770, false},  // sticky without others' write: a group's share
      {S_IFLNK, kUser, 01777, true},       // the follower's own
      {S_IFLNK, kOwner, 01777, true},      // the directory owner's
      {S_IFLNK, kStranger, 0777, true},    // not sticky: the rule does not apply
      {S_IFLNK, kStranger, 0755, true},    //
      {S_IFREG, kStranger, 01777, true},   // no link, nothing followed
  };
  // The stat values are filled in by hand, so no second user or root is needed. With 01777 a link
  // of 1001 is refused, being neither the follower's (1000) nor the directory owner's (0). The
  // sticky bit alone is enough for that, as 01770 shows.
  for (const Case& c : cases) {
    struct stat link {};
    struct stat directory {};
    link.st_mode = c.linkType | 0777;
    link.st_uid = c.linkOwner;
    directory.st_mode = S_IFDIR | c.directoryMode;
    directory.st_uid = kOwner;
    EXPECT_EQ(MayFollowLink(link, directory, kUser), c.followed)
        << std::oct << c.directoryMode << " link of " << std::dec << c.linkOwner;
  }
}

TEST(ThumbnailModes, AThumbnailIsNeverMoreReadableThanItsPicture) {
  constexpr gid_t kGroup = 100, kOtherGroup = 200;
  struct Case {
    mode_t picture;
    gid_t thumbGroup;
    mode_t thumb;
  } cases[] = {
      {0600, kGroup, 0600},       //
      {0644, kGroup, 0644},       //
      {0640, kGroup, 0640},       //
      {0604, kGroup, 0604},       //
      {0666, kGroup, 0666},       //
      {0755, kGroup, 0644},       // no execute bits on a thumbnail
      {04755, kGroup, 0644},      //
      {0400, kGroup, 0600},       // its maker may always rewrite it
      {0060, kGroup, 0660},       //
      {0640, kOtherGroup, 0600},  // another group than the picture's may not read it
      {0644, kOtherGroup, 0604},  //
  };
  // The expected bits are the picture's read and write bits plus read and write for the owner.
  // When the groups differ, the group bits go as well: 0644 becomes 0604.
  for (const Case& c : cases)
    EXPECT_EQ(ThumbnailModeFor(S_IFREG | c.picture, kGroup, c.thumbGroup), c.thumb)
        << std::oct << c.picture << " thumbnail group " << std::dec << c.thumbGroup;
}

TEST_F(ThumbnailFilesTest, DeleteThumbnailRemovesOnlyTheThumbnailAndIgnoresAMissingOne) {
  WriteFile(Path("a.jpg"), "picture");
  WriteFile(Path("a.jpg.thu"), "thumb");
  // The argument is the picture's path, not the thumbnail's.
  DeleteThumbnail(Path("a.jpg"));
  EXPECT_FALSE(Exists(Path("a.jpg.thu")));
  EXPECT_TRUE(Exists(Path("a.jpg")));
  DeleteThumbnail(Path("a.jpg"));  // nothing left to delete: no harm
  DeleteThumbnail(Path("missing.jpg"));
}

TEST_F(ThumbnailFilesTest, MoveTakesThePictureAndLeavesNoThumbnailAtEitherPlace) {
  WriteFile(Path("from/a.jpg"), "picture bytes");
  WriteFile(Path("from/a.jpg.thu"), "old thumbnail");
  // The old thumbnail is deleted rather than moved along, and 0 means success.
  ASSERT_EQ(MoveFileWithThumbnail(Path("from/a.jpg"), Path("to/a.jpg")), 0);
  EXPECT_EQ(ReadAll(Path("to/a.jpg")), "picture bytes");
  EXPECT_FALSE(Exists(Path("from/a.jpg")));
  EXPECT_FALSE(Exists(Path("from/a.jpg.thu")));
  EXPECT_FALSE(Exists(Path("to/a.jpg.thu")));
}

TEST_F(ThumbnailFilesTest, AnExistingTargetIsNeverReplacedByEitherWayOfMoving) {
  // Both functions take the same arguments and must refuse alike, with 1. The files are written
  // anew in each round, so the second does not depend on what the first left.
  for (auto move : {MoveFileWithThumbnail, CopyThenDelete}) {
    WriteFile(Path("from/a.jpg"), "new");
    WriteFile(Path("from/a.jpg.thu"), "thumb");
    WriteFile(Path("to/a.jpg"), "precious");
    EXPECT_EQ(move(Path("from/a.jpg"), Path("to/a.jpg")), 1);
    EXPECT_EQ(ReadAll(Path("to/a.jpg")), "precious");
    EXPECT_EQ(ReadAll(Path("from/a.jpg")), "new");
    EXPECT_TRUE(Exists(Path("from/a.jpg.thu"))) << "a failed move keeps everything";
  }
  EXPECT_EQ(MoveFileWithThumbnail(Path("from/missing.jpg"), Path("to/b.jpg")), 1);
  EXPECT_FALSE(Exists(Path("to/b.jpg")));
}

TEST_F(ThumbnailFilesTest, CopyThenDeleteKeepsContentsModeAndTimes) {
  std::string bytes(300000, '\0');
  // The values i * 7 run through all 256 bytes, zero included, so a copy that stopped at a zero
  // byte would be noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteFile(Path("from/big.jpg"), bytes);
  ASSERT_EQ(::chmod(Path("from/big.jpg").c_str(), 0640), 0);
  const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  // Set last, since writing the file would change its modification time again. times[1] is that
  // time, the one checked below.
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("from/big.jpg").c_str(), times, 0), 0);

  ASSERT_EQ(CopyThenDelete(Path("from/big.jpg"), Path("to/big.jpg")), 0);
  EXPECT_FALSE(Exists(Path("from/big.jpg")));
  EXPECT_EQ(ReadAll(Path("to/big.jpg")), bytes);
  struct stat st;
  ASSERT_EQ(::stat(Path("to/big.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
}

TEST_F(ThumbnailFilesTest, ACopyThatFailsHalfwayLeavesNoTargetAndKeepsTheSource) {
  // A file size limit makes the write fail after the target was created.
  WriteFile(Path("from/big.jpg"), std::string(200000, 'x'));
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore = {}, previous = {};
  // Going past the limit normally kills the process with SIGXFSZ. With the signal ignored, the
  // write fails with an error instead, and CopyThenDelete has to handle it.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = old;
  // Lowers just the soft limit, which may be raised again afterwards. 50000 of the 200000 bytes
  // fit, so the copy breaks in the middle.
  small.rlim_cur = 50000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = CopyThenDelete(Path("from/big.jpg"), Path("to/big.jpg"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(result, 1);
  // Listing the directory also catches a partial copy under a temporary name, which a look at
  // big.jpg alone would miss.
  EXPECT_EQ(NamesIn(Path("to")), std::vector<std::string>{}) << "no partial copy under any name";
  EXPECT_EQ(ReadAll(Path("from/big.jpg")).size(), 200000u);

  ASSERT_EQ(::mkdir(Path("from/dir.jpg").c_str(), 0700), 0);
  EXPECT_EQ(CopyThenDelete(Path("from/dir.jpg"), Path("to/dir.jpg")), 1) << "only files are copied";
  EXPECT_FALSE(Exists(Path("to/dir.jpg")));
}

TEST_F(ThumbnailFilesTest, ACopyKilledHalfwayLeavesNothingAtTheTargetAndARetryWorks) {
  const std::string bytes(400000, 'k');
  WriteFile(Path("from/big.jpg"), bytes);
  // The limit is set in a child, so the kill does not end the test program and the parent keeps
  // its own limit for the retry.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past this size a write kills the process (SIGXFSZ), in the middle of the copy.
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit small;
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 150000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Not expected to return. If it does, _exit ends the child normally, and the parent's check
    // for death by SIGXFSZ fails.
    CopyThenDelete(Path("from/big.jpg"), Path("to/big.jpg"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was to be killed";

  // After the kill no code of the copy can tidy up, so the unfinished bytes must not have had a
  // name in "to" at that moment.
  EXPECT_FALSE(Exists(Path("to/big.jpg"))) << "a truncated copy would pass for the picture";
  for (const std::string& name : NamesIn(Path("to"))) ADD_FAILURE() << "left behind: " << name;
  EXPECT_EQ(ReadAll(Path("from/big.jpg")), bytes);
  // An existing target is refused, so this success also proves that the killed copy did not take
  // the name.
  ASSERT_EQ(CopyThenDelete(Path("from/big.jpg"), Path("to/big.jpg")), 0) << "the name is still free";
  EXPECT_EQ(ReadAll(Path("to/big.jpg")), bytes);
}

TEST_F(ThumbnailFilesTest, MoveAcrossFileSystemsCopiesAndDeletes) {
  struct stat here, shm;
  // A rename cannot cross file systems. Different st_dev values make sure that the move has to
  // take the copying way.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root_.c_str(), &here) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no /dev/shm on another file system than TMPDIR";
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char pattern[] = "/dev/shm/pixmere-move-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string target = std::string(pattern) + "/a.jpg";

  WriteFile(Path("from/a.jpg"), "across");
  WriteFile(Path("from/a.jpg.thu"), "thumb");
  WriteFile(Path("from/b.jpg"), "new");
  WriteFile(std::string(pattern) + "/b.jpg", "precious");
  // Results are gathered first and checked after the clean-up, because this directory lies outside
  // the fixture's tree.
  const int result = MoveFileWithThumbnail(Path("from/a.jpg"), target);
  const std::string moved = ReadAll(target);
  const int refused = MoveFileWithThumbnail(Path("from/b.jpg"), std::string(pattern) + "/b.jpg");
  const std::vector<std::string> names = NamesIn(pattern);
  const std::string kept = ReadAll(std::string(pattern) + "/b.jpg");
  std::filesystem::remove_all(pattern);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(moved, "across");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(kept, "precious") << "a file at the target is never replaced across file systems";
  // The full list shows that neither a thumbnail nor a temporary file was left beside the two
  // pictures.
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(ReadAll(Path("from/b.jpg")), "new");
  EXPECT_FALSE(Exists(Path("from/a.jpg")));
  EXPECT_FALSE(Exists(Path("from/a.jpg.thu")));
}

TEST_F(ThumbnailFilesTest, WaitUntilReadableWaitsWhileTheNewsreaderHoldsItsLock) {
  const std::string picture = Path("from/busy.jpg");
  WriteFile(picture, "being written");
  // An flock lock belongs to the open file, not to the process, so this descriptor blocks another
  // open of the same file and no second process is needed.
  const int writer = ::open(picture.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

  std::vector<std::chrono::milliseconds> waits;
  // Notes the pause instead of sleeping, so the five pauses of 500 ms, 2.5 seconds in all, cost
  // the test no time.
  const WaitFunction record = [&](std::chrono::milliseconds pause) { waits.push_back(pause); };
  EXPECT_FALSE(IsReadableNow(picture));
  WaitUntilReadable(picture, record);
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(500)))
      << "five attempts, then the load decides";

  // The writer finishes during the second pause.
  waits.clear();
  // The first two attempts find the lock and pause. The second pause releases it, so the third
  // attempt succeeds and two pauses are recorded.
  WaitUntilReadable(picture, [&](std::chrono::milliseconds pause) {
    waits.push_back(pause);
    if (waits.size() == 2) ::flock(writer, LOCK_UN);
  });
  EXPECT_EQ(waits.size(), 2u);
  ::close(writer);

  waits.clear();
  WaitUntilReadable(picture, record);
  EXPECT_TRUE(waits.empty());
  // A missing file is waited for like a locked one, for all five pauses. A caller that does not
  // want that has to check for the file first.
  WaitUntilReadable(Path("from/missing.jpg"), record);
  EXPECT_EQ(waits.size(), 5u);
}

}  // namespace
}  // namespace pixmere
