#include "base/replacement_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/directory_entries.h"
#include "base/file_helpers.h"

namespace pixmere {

namespace {

constexpr int kNameAttempts = 100;

std::atomic<unsigned> serial{0};

std::string TemporaryName() {
  char name[64];
  std::snprintf(name, sizeof name, ".pixmere-%ld-%u.tmp", static_cast<long>(::getpid()),
                serial.fetch_add(1, std::memory_order_relaxed));
  return name;
}

// An unnamed file is given its name through /proc/self/fd (linkat with AT_EMPTY_PATH needs a
// privilege); without /proc mounted, files are named from the start.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The digits at the front of text, as a number; text loses them. False when there are none.
bool TakeNumber(std::string_view& text, long& number) {
  size_t n = 0;
  number = 0;
  while (n < text.size() && n < 18 && text[n] >= '0' && text[n] <= '9')
    number = number * 10 + (text[n++] - '0');
  if (n == 0 || (n < text.size() && text[n] >= '0' && text[n] <= '9')) return false;
  text.remove_prefix(n);
  return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The process id in a temporary name; false when the name is none of ours.
bool WriterOf(std::string_view name, long& pid) {
  long number = 0;
  if (TakePrefix(name, ".pixmere-")) {
    if (!TakeNumber(name, pid)) return false;
    // One or two more numbers, each after a dash, then ".tmp".
    for (int more = 0; more < 2; ++more) {
      if (!TakePrefix(name, "-") || !TakeNumber(name, number)) return false;
      if (name == ".tmp") return true;
    }
    return false;
  }
  if (TakePrefix(name, ".images.txt.")) {
    return TakeNumber(name, pid) && TakePrefix(name, ".") && TakeNumber(name, number) && name.empty();
  }
  return false;
}

bool IsRunning(long pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target, mode_t mode) : targetName_(FileNameOf(target)) {
  const std::string directory = DirectoryOf(target, true);
  directoryFd_ = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd_ < 0 || targetName_.empty()) {
    errorNumber_ = directoryFd_ < 0 ? errno : EISDIR;
    return;
  }
  if (CanNameUnnamedFiles()) {
    fd_ = ::openat(directoryFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      // Locked before it can have a name, so that no sweep ever takes it for a dead one.
      ::flock(fd_, LOCK_EX | LOCK_NB);
      return;
    }
  }
  // No unnamed files here (a file system without them, say): named from the start. The id in the
  // name keeps it from a sweep until the lock is taken.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temporaryName_ = TemporaryName();
    fd_ = ::openat(directoryFd_, temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   mode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    errorNumber_ = errno;
    temporaryName_.clear();
    return;
  }
  ::flock(fd_, LOCK_EX | LOCK_NB);
}

ReplacementFile::~ReplacementFile() {
  Abandon();
  if (directoryFd_ >= 0) ::close(directoryFd_);
}

bool ReplacementFile::NameTemporary() {
  if (!temporaryName_.empty()) return true;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryName();
    if (::linkat(AT_FDCWD, self, directoryFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporaryName_ = std::move(name);
      return true;
    }
    if (errno != EEXIST) break;
  }
  errorNumber_ = errno;
  return false;
}

bool ReplacementFile::Commit(bool durable) {
  if (fd_ < 0) return false;
  if ((durable && ::fsync(fd_) != 0) || !NameTemporary()) {
    errorNumber_ = errno;
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 ||
      ::renameat(directoryFd_, temporaryName_.c_str(), directoryFd_, targetName_.c_str()) != 0) {
    errorNumber_ = errno;
    Abandon();
    return false;
  }
  temporaryName_.clear();
  if (durable) ::fsync(directoryFd_);  // makes the rename itself survive a power cut
  return true;
}

bool ReplacementFile::CommitWithoutReplacing() {
  if (fd_ < 0) return false;
  bool named = false;
  if (::fsync(fd_) != 0) {
    errorNumber_ = errno;
  } else if (temporaryName_.empty()) {
    // An unnamed file takes the name straight away; a link never replaces what is there.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    named = ::linkat(AT_FDCWD, self, directoryFd_, targetName_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!named) errorNumber_ = errno;
  } else if (::renameat2(directoryFd_, temporaryName_.c_str(), directoryFd_, targetName_.c_str(),
                         RENAME_NOREPLACE) == 0) {
    temporaryName_.clear();
    named = true;
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system that cannot rename without replacing: a second link is as safe.
    named = ::linkat(directoryFd_, temporaryName_.c_str(), directoryFd_, targetName_.c_str(), 0) == 0;
    if (!named) errorNumber_ = errno;
  } else {
    errorNumber_ = errno;
  }
  if (!named) {
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    errorNumber_ = errno;
    ::unlinkat(directoryFd_, targetName_.c_str(), 0);
    Abandon();
    return false;
  }
  Abandon();  // the temporary name of a linked file, if it has one
  ::fsync(directoryFd_);
  return true;
}

void ReplacementFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporaryName_.empty()) ::unlinkat(directoryFd_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
}

bool IsTemporaryName(std::string_view name) {
  long pid = 0;
  return WriterOf(name, pid);
}

bool RemoveStaleTemporary(int directoryFd, const char* name) {
  long pid = 0;
  if (!WriterOf(name, pid) || IsRunning(pid)) return false;
  const int fd = ::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held;
  struct stat named;
  // A lock that can be had means that nobody writes the file; the name must still be that file.
  const bool stale =
      ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino && ::unlinkat(directoryFd, name, 0) == 0;
  ::close(fd);
  return stale;
}

int SweepStaleTemporaries(const std::string& directory) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return 0;
  int removed = 0;
  ForEachDirectoryEntry(dir, [&](const dirent& entry) {
    if (IsTemporaryName(entry.d_name) && RemoveStaleTemporary(::dirfd(dir), entry.d_name)) ++removed;
  });
  ::closedir(dir);
  return removed;
}

}  // namespace pixmere
