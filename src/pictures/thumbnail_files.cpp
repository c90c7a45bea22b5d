#include "pictures/thumbnail_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/file_helpers.h"

namespace pixmere {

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

bool IsBeingWritten(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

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
