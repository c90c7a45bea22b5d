#include "link/link_socket_path.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace pixmere {
namespace {

bool IsPrivateDirectoryPath(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && IsPrivateDirectory(info, ::getuid(), true);
}

// Makes the directory and the folders missing on the way to it, each with mode 0700 (less the
// umask); one that exists is left as it is, for the check that follows to judge.
bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/')
    return found->pw_dir;
  return {};
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Writes everything within the time left; false on a failure or when time runs out.
bool WriteAll(int fd, std::string_view data, int timeoutMs) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      if (::poll(&wait, 1, timeoutMs) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool IsPrivateDirectory(const struct stat& info, uid_t user, bool requireNoOthers) {
  if (!S_ISDIR(info.st_mode) || info.st_uid != user) return false;
  return !requireNoOthers || (info.st_mode & 077) == 0;
}

long long PeerUid(int descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return credentials.uid;
}

std::string FallbackSocketDirectory() {
  std::string state;
  // A relative XDG path is to be ignored, as the XDG Base Directory standard says.
  if (const char* value = std::getenv("XDG_STATE_HOME"); value && *value == '/') {
    state = value;
  } else if (const std::string home = HomeDirectory(); !home.empty()) {
    state = WithoutTrailingSlashes(home) + "/.local/state";
  } else {
    return {};
  }
  return WithoutTrailingSlashes(state) + "/Zembrant/run/";
}

std::string SocketDirectory(bool create) {
  // Whoever may write in the directory may put a socket of theirs where ours is looked for.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    std::string dir = runtime;
    if (IsPrivateDirectoryPath(dir)) return dir.back() == '/' ? dir : dir + '/';
  }
  const std::string dir = FallbackSocketDirectory();
  if (dir.empty()) return {};
  const std::string path = WithoutTrailingSlashes(dir);
  if (create && !MakeDirectories(path)) return {};
  // Opened up to others, or not a directory of ours: not a place for our sockets.
  if (!IsPrivateDirectoryPath(path)) return {};
  return dir;
}

namespace {

enum class Reach {
  kSent,      // a listener of this user's took the line (or, with no line, answered)
  kNobody,    // no socket there, or nobody listening on it
  kBusy,      // a listener is there but did not take the line in time
  kStranger,  // the listener runs as another user: it was told nothing
};

// Connects to the socket at path and, when the listener is this user's own process, writes the
// line followed by LF; a null line only connects.
Reach ReachListener(const std::string& path, const std::string_view* line, int timeoutMs,
                    long long* strangerUid = nullptr) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return Reach::kNobody;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Reach::kNobody;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  auto elapsedMs = [&] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
  };
  Reach reach = Reach::kNobody;
  while (true) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // The listener's credentials are those it had when it began listening: a socket put in
      // our place by another user is never told anything.
      const long long listener = PeerUid(fd);
      if (listener != static_cast<long long>(::getuid())) {
        if (strangerUid) *strangerUid = listener;
        reach = Reach::kStranger;
        break;
      }
      if (!line) {
        reach = Reach::kSent;
        break;
      }
      std::string text(*line);
      text += '\n';
      reach = WriteAll(fd, text, timeoutMs) ? Reach::kSent : Reach::kBusy;
      break;
    }
    if (errno == EINTR) continue;
    // A Unix socket whose queue is full refuses at once; it is alive, so ask again shortly.
    if (errno != EAGAIN) break;
    if (elapsedMs() >= timeoutMs) {
      reach = Reach::kBusy;
      break;
    }
    const timespec pause{0, 5 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd);
  return reach;
}

}  // namespace

bool SendSocketLine(const std::string& path, std::string_view line, int timeoutMs, std::string* why) {
  long long stranger = -1;
  switch (ReachListener(path, &line, timeoutMs, &stranger)) {
    case Reach::kSent:
      return true;
    case Reach::kNobody:
      if (why) *why = "nobody listens on " + path;
      return false;
    case Reach::kBusy:
      if (why) *why = "the listener on " + path + " does not answer";
      return false;
    case Reach::kStranger:
      if (why)
        *why = "the listener on " + path + " is a process of another user (uid " + std::to_string(stranger) +
               ")";
      return false;
  }
  return false;
}

bool IsSocketListening(const std::string& path, int timeoutMs) {
  return ReachListener(path, nullptr, timeoutMs) == Reach::kSent;
}

SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) ::close(listenFd_);
}

SingleInstance::Outcome SingleInstance::Claim(std::string_view request) {
  const std::string dir = SocketDirectory(true);
  if (dir.empty()) {
    const std::string fallback = FallbackSocketDirectory();
    problem_ = "no private directory for it (XDG_RUNTIME_DIR unset or open to others, and " +
               (fallback.empty() ? std::string("no home directory") : fallback + " not the user's alone") +
               ")";
    return Outcome::kFailed;
  }
  path_ = dir + name_;
  // The common case first, without the lock: a copy is running.
  long long stranger = -1;
  Reach reach = ReachListener(path_, &request, 1000, &stranger);
  if (reach == Reach::kSent) return Outcome::kForwarded;
  if (reach == Reach::kBusy) return Outcome::kBusy;

  const std::string lockPath = path_ + ".lock";
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    problem_ = "cannot open its lock " + lockPath + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  Outcome outcome = Outcome::kFailed;
  // Another start may have begun listening while this one waited for the lock.
  reach = ReachListener(path_, &request, 1000, &stranger);
  if (reach == Reach::kSent) {
    outcome = Outcome::kForwarded;
  } else if (reach == Reach::kBusy) {
    outcome = Outcome::kBusy;
  } else {
    // Nobody answers: a socket file left there is stale (its program ended without removing it).
    // A listener of another user's has no business in the user's own directory: it is replaced
    // the same way, and never told anything.
    if (reach == Reach::kStranger)
      notice_ = "replaced a socket of another user (uid " + std::to_string(stranger) + ") at " + path_;
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path_.c_str());
    sockaddr_un address;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!FillAddress(path_, address)) {
      problem_ = "the path " + path_ + " is too long for a socket";
    } else if (fd >= 0) {
      const mode_t oldMask = ::umask(077);
      const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::umask(oldMask);
      if (bound && ::listen(fd, 16) == 0 && ::lstat(path_.c_str(), &info) == 0) {
        listenFd_ = fd;
        inode_ = info.st_ino;
        outcome = Outcome::kListening;
      }
    }
    if (outcome != Outcome::kListening) {
      if (problem_.empty()) problem_ = "cannot listen on " + path_ + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
    }
  }
  ::flock(lockFd, LOCK_UN);
  ::close(lockFd);
  return outcome;
}

void SingleInstance::RemoveSocketFile() {
  if (path_.empty() || inode_ == 0) return;
  const int lockFd = ::open((path_ + ".lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_)
    ::unlink(path_.c_str());
  inode_ = 0;
  if (lockFd >= 0) ::close(lockFd);
}

}  // namespace pixmere
