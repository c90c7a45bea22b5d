#include "link/link_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace pixmere {

LockedFile OpenLinkFileForWriting(const std::string& path, int flags, const LinkFileHooks& hooks,
                                  LinkWriteResult& result) {
  const int attempts = std::max(1, hooks.attempts);
  for (int attempt = 1;; ++attempt) {
    // LockedFile opens only what exists (and only a regular file): a missing file is made empty
    // first, never through a link, and then opened and locked like any other.
    if (flags & O_CREAT) {
      const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (made >= 0) ::close(made);
    }
    LockedFile file = LockedFile::Open(path, (flags & ~O_CREAT) | O_NOFOLLOW);
    // The browser took the file away (a request it read) between its making and its opening, or
    // while this open waited for the lock: what would be written would go with it, unread. The
    // name is made anew at once.
    bool takenAway = false;
    if (file.isOpen()) {
      struct stat info {};
      if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result = {LinkWrite::kFailed, EINVAL};
        return {};
      }
      if (info.st_nlink > 0) {
        result = {LinkWrite::kWritten, 0};
        return file;
      }
      takenAway = true;
    } else if (file.error() == LockedFile::Error::kMissing && (flags & O_CREAT)) {
      takenAway = true;
    } else if (file.error() != LockedFile::Error::kConflict) {
      result = {LinkWrite::kFailed, file.errorNumber()};
      return {};
    }
    if (attempt >= attempts) {  // nothing was written where the browser could read it
      result = {LinkWrite::kLocked, takenAway ? 0 : file.errorNumber()};
      return {};
    }
    if (takenAway) continue;
    if (hooks.waitBeforeRetry)
      hooks.waitBeforeRetry();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool WriteFully(int fd, std::string_view data, const LinkFileHooks& hooks) {
  while (!data.empty()) {
    const ssize_t n =
        hooks.write ? hooks.write(fd, data.data(), data.size()) : ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

LinkWriteResult WriteOneLineFile(const std::string& path, std::string_view line, const LinkFileHooks& hooks) {
  LinkWriteResult result;
  // No O_TRUNC: the browser may be reading the old content until the lock is ours.
  LockedFile file = OpenLinkFileForWriting(path, O_WRONLY | O_CREAT, hooks, result);
  if (!file.isOpen()) return result;
  std::string text(line);
  text += "\r\n";
  if (::ftruncate(file.fd(), 0) != 0 || !WriteFully(file.fd(), text, hooks))
    return {LinkWrite::kFailed, errno};
  return result;
}

int32_t QueueCountsValue(int done, int waiting) {
  const auto field = [](int n) { return static_cast<uint32_t>(std::clamp(n, 0, 65535)); };
  return static_cast<int32_t>(field(done) << 16 | field(waiting));
}

}  // namespace pixmere
