/*
 * Decides which links may be opened and which permissions a thumbnail gets, and finds out whether
 * a picture is still held by its writer. The lock probes ask for a shared flock without blocking,
 * so they notice only a writer that holds an exclusive one.
 */
#include "pictures/thumbnail_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/file_helpers.h"

namespace pixmere {

// In a sticky directory owned by root, user 1000 may follow links owned by 1000 or by root, but
// not one owned by 1001.
bool MayFollowLink(const struct stat& link, const struct stat& directory, uid_t follower) {
  if (!S_ISLNK(link.st_mode) || (directory.st_mode & S_ISVTX) == 0) return true;
  return link.st_uid == follower || link.st_uid == directory.st_uid;
}

int OpenFollowingTrustedLinks(const std::string& path, bool* refusedLink) {
  if (refusedLink) *refusedLink = false;
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const int fd = ::open(path.c_str(), kFlags | O_NOFOLLOW);
  if (fd >= 0 || errno != ELOOP) return fd;
  // The name is a link. Who may replace it once it has been looked at: in a sticky directory
  // only its owner and the directory's, both of whom the rule trusts; elsewhere anyone, and then
  // the rule lets any link be followed anyway.
  const std::string directory = DirectoryOf(path, true);
  struct stat link;
  struct stat holder;
  if (::lstat(path.c_str(), &link) != 0 || ::stat(directory.empty() ? "." : directory.c_str(), &holder) != 0)
    return -1;
  if (!MayFollowLink(link, holder, ::geteuid())) {
    if (refusedLink) *refusedLink = true;
    errno = EACCES;
    return -1;
  }
  return ::open(path.c_str(), kFlags);
}

// The owner always gets read and write, and execute bits are never carried over. A 0640 picture
// gives 0640 when the groups match, but 0600 when they differ, since its group bits would then
// admit other people.
mode_t ThumbnailModeFor(mode_t pictureMode, gid_t pictureGroup, gid_t thumbGroup) {
  const mode_t shared = pictureGroup == thumbGroup ? 0066 : 0006;
  return 0600 | (pictureMode & shared);
}

gid_t NewFileGroupIn(const std::string& directory) {
  struct stat info;
  if (::stat(directory.empty() ? "." : directory.c_str(), &info) == 0 && (info.st_mode & S_ISGID) != 0)
    return info.st_gid;
  return ::getegid();
}

void DeleteThumbnail(const std::string& picturePath) {
  ::unlink(ThumbnailPathOf(picturePath).c_str());
}

bool IsThumbnailName(std::string_view name) {
  return EndsWithNoCase(name, ".thu");
}

bool IsReadableNow(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool readable = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);  // closing drops the lock
  return readable;
}

// A file that cannot be opened counts as not being written, though IsReadableNow also calls it
// unreadable; callers need both answers to tell a held file from an inaccessible one.
bool IsBeingWritten(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Each failed try is followed by a pause, so false comes after five pauses of 500 ms, 2.5 seconds
// in all.
bool WaitUntilReadable(const std::string& path, const WaitFunction& wait) {
  constexpr int kAttempts = 5;
  constexpr std::chrono::milliseconds kPause(500);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (IsReadableNow(path)) return true;
    if (wait)
      wait(kPause);
    else
      std::this_thread::sleep_for(kPause);
  }
  return false;
}

}  // namespace pixmere
