#include "link/link_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/file_helpers.h"

namespace pixmere {
namespace {

// Rounds in which the file was taken away or made by someone else are no failed attempts, but
// a file that keeps vanishing must not hold the writer for ever.
constexpr int kMostRoundsPerAttempt = 100;

std::atomic<unsigned> serial{0};

// A name of the program's temporary form beside path: listings skip it, and what a killed writer
// left under it is swept away like any other.
std::string TemporaryNameBeside(const std::string& path) {
  char name[64];
  std::snprintf(name, sizeof name, ".pixmere-%ld-%u.tmp", static_cast<long>(::getpid()),
                serial.fetch_add(1, std::memory_order_relaxed));
  return DirectoryOf(path, true) + name;
}

enum class Made { kMade, kExists, kFailed };

// Makes the file at path anew, holding content, without ever showing it unlocked or before its
// content is whole: the file is made and locked under a temporary name, filled, and only then
// linked to path (which never replaces a file made there meanwhile). The new file stays locked,
// in file, for the caller.
Made MakeLinkFile(const std::string& path, int flags, std::string_view content, const LinkFileHooks& hooks,
                  LockedFile& file, int& error) {
  std::string temporary;
  for (int tries = 0;; ++tries) {
    temporary = TemporaryNameBeside(path);
    const int made = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made >= 0) {
      ::close(made);
      break;
    }
    if (errno != EEXIST || tries >= 100) {
      error = errno;
      return Made::kFailed;
    }
  }
  // Nobody else knows the name yet: the lock is had at once.
  file = LockedFile::Open(temporary, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW);
  const auto fail = [&](int number) {
    error = number;
    file.Close();
    ::unlink(temporary.c_str());
    return Made::kFailed;
  };
  if (!file.isOpen()) return fail(file.errorNumber() ? file.errorNumber() : EIO);
  if (!content.empty() && !WriteFully(file.fd(), content, hooks)) return fail(errno);
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    const int linkError = errno;
    if (linkError != EEXIST) return fail(linkError);
    file.Close();
    ::unlink(temporary.c_str());
    return Made::kExists;
  }
  ::unlink(temporary.c_str());
  return Made::kMade;
}

}  // namespace

LockedFile OpenLinkFileForWriting(const std::string& path, int flags, const LinkFileHooks& hooks,
                                  LinkWriteResult& result, std::string_view contentIfMade, bool* made) {
  if (made) *made = false;
  const int attempts = std::max(1, hooks.attempts);
  int attempt = 1;
  for (int rounds = 1;; ++rounds) {
    if (rounds > kMostRoundsPerAttempt * attempts) {
      result = {LinkWrite::kLocked, 0};
      return {};
    }
    LockedFile file = LockedFile::Open(path, (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW);
    if (file.isOpen()) {
      struct stat info {};
      if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result = {LinkWrite::kFailed, EINVAL};
        return {};
      }
      if (NameLeadsTo(path, file.fd())) {
        result = {LinkWrite::kWritten, 0};
        return file;
      }
      // The browser took the file away (a request it read) while this open waited for the lock:
      // what would be written would go with it, unread. No attempt is lost: the name is made
      // anew at once.
      continue;
    }
    if (file.error() == LockedFile::Error::kMissing && (flags & O_CREAT)) {
      int error = 0;
      switch (MakeLinkFile(path, flags, contentIfMade, hooks, file, error)) {
        case Made::kMade:
          if (made) *made = true;
          result = {LinkWrite::kWritten, 0};
          return file;
        case Made::kExists:  // made by someone else meanwhile: opened like any other
          continue;
        case Made::kFailed:
          result = {LinkWrite::kFailed, error};
          return {};
      }
    }
    if (file.error() != LockedFile::Error::kConflict) {
      result = {LinkWrite::kFailed, file.errorNumber()};
      return {};
    }
    if (attempt >= attempts) {  // the browser held it through every attempt: nothing was written
      result = {LinkWrite::kLocked, file.errorNumber()};
      return {};
    }
    ++attempt;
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
  std::string text(line);
  text += "\r\n";
  LinkWriteResult result;
  bool made = false;
  // No O_TRUNC: the browser may be reading the old content until the lock is ours.
  LockedFile file = OpenLinkFileForWriting(path, O_WRONLY | O_CREAT, hooks, result, text, &made);
  if (!file.isOpen() || made) return result;
  if (::ftruncate(file.fd(), 0) != 0 || !WriteFully(file.fd(), text, hooks))
    return {LinkWrite::kFailed, errno};
  return result;
}

int32_t QueueCountsValue(int done, int waiting) {
  const auto field = [](int n) { return static_cast<uint32_t>(std::clamp(n, 0, 65535)); };
  return static_cast<int32_t>(field(done) << 16 | field(waiting));
}

}  // namespace pixmere
