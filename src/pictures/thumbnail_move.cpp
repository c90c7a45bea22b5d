#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_helpers.h"
#include "base/replacement_file.h"
#include "pictures/thumbnail_files.h"

// Moving a picture: one atomic no-replace rename where the file system allows it, else a hard
// link and unlink, and across file systems a whole copy linked into place without replacing.

namespace pixmere {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyContents(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(to, buffer, static_cast<size_t>(n))) return false;
  }
}

// The source's removal survives a crash as the new name does.
void SyncDirectoryOf(const std::string& path) {
  const std::string dir = DirectoryOf(path, true);  // keeps the final '/', so "/" stays the root
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class RenameOutcome { Moved, Failed, OtherFileSystem };

RenameOutcome RenameNoReplace(const std::string& source, const std::string& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return RenameOutcome::Moved;
  if (errno == EXDEV) return RenameOutcome::OtherFileSystem;
  if (errno != EINVAL && errno != ENOSYS) return RenameOutcome::Failed;

  // The file system cannot rename without replacing: a link fails on an existing target just
  // as atomically. Links work only for files.
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return RenameOutcome::Failed;
  if (::link(source.c_str(), target.c_str()) != 0) {
    if (errno == EXDEV) return RenameOutcome::OtherFileSystem;
    // File systems without hard links: the exclusive copy is still safe against replacing.
    if (errno == EPERM || errno == EOPNOTSUPP) return RenameOutcome::OtherFileSystem;
    return RenameOutcome::Failed;
  }
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return RenameOutcome::Failed;
  }
  return RenameOutcome::Moved;
}

}  // namespace

int CopyThenDelete(const std::string& source, const std::string& target) {
  FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!from.ok()) return 1;
  struct stat st;
  if (::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  // Not the safeguard (the naming is), only a copy not made in vain.
  struct stat there;
  if (::lstat(target.c_str(), &there) == 0) return 1;

  // The copy is made under no name, or a temporary one, and takes the target's name only whole:
  // a process killed or a disk filled meanwhile leaves nothing that looks like the picture.
  ReplacementFile copy(target);
  if (!copy.isOpen()) return 1;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (!CopyContents(from.get(), copy.fd()) || ::fchmod(copy.fd(), st.st_mode & 07777) != 0 ||
      ::futimens(copy.fd(), times) != 0 || !copy.CommitWithoutReplacing())
    return 1;  // an existing target is never touched
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return 1;
  }
  SyncDirectoryOf(source);
  return 0;
}

int MoveFileNoReplace(const std::string& source, const std::string& target) {
  switch (RenameNoReplace(source, target)) {
    case RenameOutcome::Moved:
      return 0;
    case RenameOutcome::OtherFileSystem:
      return CopyThenDelete(source, target);
    case RenameOutcome::Failed:
      break;
  }
  return 1;
}

int MoveFileWithThumbnail(const std::string& source, const std::string& target) {
  if (MoveFileNoReplace(source, target) != 0) return 1;
  DeleteThumbnail(source);
  return 0;
}

}  // namespace pixmere
