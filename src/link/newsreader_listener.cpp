/*
 * Accepts connections on a local socket and hands each complete line they send to a callback.
 * Listen claims the socket through SingleInstance and takes over its descriptor; the owner then
 * calls Poll repeatedly, which waits, accepts, reads and drops ended connections, all on the
 * calling thread. Bytes without an LF yet stay with their connection until a later read completes
 * the line.
 */
#include "link/newsreader_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace pixmere {

NewsreaderListener::NewsreaderListener(LineFunction onLine)
    : onLine_(std::move(onLine)), instance_(kNewsreaderSocketName) {}

NewsreaderListener::~NewsreaderListener() {
  Close();
}

NewsreaderListener::Outcome NewsreaderListener::Listen() {
  if (listenFd_ >= 0) return Outcome::kListening;
  // A newsreader already there gets an empty line, which it ignores as any unknown line.
  switch (instance_.Claim("")) {
    case SingleInstance::Outcome::kForwarded:
    case SingleInstance::Outcome::kBusy:
      return Outcome::kTaken;
    case SingleInstance::Outcome::kFailed:
      return Outcome::kFailed;
    case SingleInstance::Outcome::kListening:
      break;
  }
  // From here Close is what closes the descriptor, since instance_ forgets it.
  listenFd_ = instance_.listeningSocket();
  instance_.ReleaseSocket();
  // AcceptAll accepts until the queue is empty; on a blocking descriptor its last accept4 would
  // hang the owner's loop.
  const int flags = ::fcntl(listenFd_, F_GETFL);
  if (flags < 0 || ::fcntl(listenFd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    Close();
    return Outcome::kFailed;
  }
  return Outcome::kListening;
}

bool NewsreaderListener::Poll(int timeoutMs, const sigset_t* waitMask) {
  std::vector<pollfd> waits;
  waits.reserve(connections_.size() + 1);
  for (const Connection& connection : connections_) waits.push_back({connection.fd, POLLIN, 0});
  // At the connection limit the listening socket is left out, or a waiting peer would end every
  // ppoll at once and the loop would spin.
  const bool room = listenFd_ >= 0 && connections_.size() < kMaxConnections;
  if (room) waits.push_back({listenFd_, POLLIN, 0});

  // 1500 ms becomes 1 s and 500000000 ns; a negative timeoutMs waits without limit.
  const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
  const int ready = ::ppoll(waits.data(), waits.size(), timeoutMs < 0 ? nullptr : &timeout, waitMask);
  if (ready < 0) return errno != EINTR;
  if (ready == 0) return true;

  // The connections polled are the first ones; those accepted below are read at once.
  const size_t polled = connections_.size();
  if (room && waits.back().revents != 0) AcceptAll();
  // Survivors move down over ended connections in their order, so waits[i] still matches
  // connections_[i] for each index not yet visited.
  size_t kept = 0;
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& connection = connections_[i];
    const bool readable = i >= polled || waits[i].revents != 0;
    if (readable && !ReadFrom(connection)) {
      ::close(connection.fd);
      continue;
    }
    if (kept != i) connections_[kept] = std::move(connection);
    ++kept;
  }
  connections_.resize(kept);
  return true;
}

void NewsreaderListener::AcceptAll() {
  while (connections_.size() < kMaxConnections) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (PeerUid(fd) != static_cast<long long>(::getuid())) {
      ::close(fd);  // unheard: nothing it sent is read
      continue;
    }
    connections_.push_back({fd, {}});
  }
}

bool NewsreaderListener::ReadFrom(Connection& connection) {
  // A peer that keeps writing gets a bounded share of each pass.
  constexpr int kReadsPerPass = 16;
  char buffer[1024];
  // At most 16 reads of 1024 bytes, 16384 in all; what is left makes the next ppoll return at
  // once.
  for (int read = 0; read < kReadsPerPass; ++read) {
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    connection.pending.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    // With "ab\ncd" pending, onLine_ gets "ab" and "cd" stays. The view points into pending, so it
    // is valid only during the call.
    for (size_t lf; (lf = connection.pending.find('\n', start)) != std::string::npos; start = lf + 1) {
      if (lf - start > kMaxLineLength) return false;
      onLine_(std::string_view(connection.pending).substr(start, lf - start));
    }
    connection.pending.erase(0, start);
    // An unfinished line counts too: 256 bytes may wait for their LF, 257 end the connection.
    if (connection.pending.size() > kMaxLineLength) return false;
  }
  return true;
}

void NewsreaderListener::Close() {
  for (const Connection& connection : connections_) ::close(connection.fd);
  connections_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  instance_.RemoveSocketFile();
}

}  // namespace pixmere
