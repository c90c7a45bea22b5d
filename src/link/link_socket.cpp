#include "link/link_socket.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>

#include "link/activation_token.h"
#include "link/link_socket_path.h"

namespace pixmere {

struct LinkListener::Connection {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  std::string unread;  // what was read and not yet taken: whole lines, then the start of one

  ~Connection() {
    // The connection may end inside its own notifier's signal: the notifier goes later.
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(fd);
  }
};

LinkListener::LinkListener(QObject* parent) : QObject(parent) {}

LinkListener::~LinkListener() {
  Close();
}

bool LinkListener::Listen(int descriptor) {
  int accepting = 0;
  socklen_t size = sizeof accepting;
  if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 ||
      !accepting)
    return false;
  Close();
  listenFd_ = descriptor;
  ::fcntl(listenFd_, F_SETFL, ::fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  acceptNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(acceptNotifier_, &QSocketNotifier::activated, this, &LinkListener::Accept);
  // Connections that came before are taken from the event loop too (the notifier fires while
  // any wait), once whoever made the listener has connected its signals.
  return true;
}

void LinkListener::Close() {
  connections_.clear();
  delete acceptNotifier_;
  acceptNotifier_ = nullptr;
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

bool LinkListener::MakeRoom() {
  if (connections_.size() < kMaxConnections) return true;
  // The oldest that has said nothing yet and has nothing on its way: held open for no purpose.
  for (auto at = connections_.begin(); at != connections_.end(); ++at) {
    int waiting = 0;
    if (!(*at)->unread.empty() || ::ioctl((*at)->fd, FIONREAD, &waiting) != 0 || waiting > 0) continue;
    connections_.erase(at);
    return true;
  }
  return false;
}

void LinkListener::Ended() {
  if (!acceptNotifier_ || acceptNotifier_->isEnabled()) return;
  acceptNotifier_->setEnabled(true);
  // Accepted from the event loop, not from inside the connection's own reading.
  QMetaObject::invokeMethod(this, &LinkListener::Accept, Qt::QueuedConnection);
}

void LinkListener::Accept() {
  if (listenFd_ < 0) return;
  for (;;) {
    if (!MakeRoom()) {
      // Every connection held has lines to give: the next ones wait in the kernel's queue.
      acceptNotifier_->setEnabled(false);
      return;
    }
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: none left; anything else: the next one is tried when it comes
    }
    if (PeerUid(fd) != static_cast<long long>(::getuid())) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connection->notifier->setEnabled(!paused_);
    Connection* raw = connection.get();
    connect(connection->notifier, &QSocketNotifier::activated, this, [this, raw] { ReadAndForget(raw); });
    connections_.push_back(std::move(connection));
    // Lines may have arrived before the connection was taken.
    ReadAndForget(raw);
  }
}

void LinkListener::ReadAndForget(Connection* connection) {
  if (Read(*connection)) return;
  // Gone from the list only here: a line handled above may have run a dialog, but never this
  // connection's own removal.
  const auto at = std::find_if(connections_.begin(), connections_.end(),
                               [&](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
  if (at != connections_.end()) connections_.erase(at);
  Ended();
}

bool LinkListener::Read(Connection& connection) {
  char buffer[kReadAhead];
  for (;;) {
    // Whole lines first, as long as they are wanted.
    for (size_t lf; !paused_ && (lf = connection.unread.find('\n')) != std::string::npos;) {
      if (lf > static_cast<size_t>(kMaxLineLength)) return false;
      const QByteArray line(connection.unread.data(), static_cast<qsizetype>(lf));
      connection.unread.erase(0, lf + 1);
      HandleLine(line);
    }
    if (paused_) return true;
    if (connection.unread.size() > static_cast<size_t>(kMaxLineLength)) return false;
    const ssize_t n = ::read(connection.fd, buffer, sizeof buffer - connection.unread.size());
    if (n > 0) {
      connection.unread.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The sender has gone (a last line without its LF goes with it), or nothing more for now.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void LinkListener::Pause() {
  paused_ = true;
  for (const auto& connection : connections_) connection->notifier->setEnabled(false);
}

void LinkListener::Resume() {
  if (!paused_) return;
  paused_ = false;
  for (size_t i = 0; i < connections_.size() && !paused_;) {
    Connection* connection = connections_[i].get();
    connection->notifier->setEnabled(true);
    if (Read(*connection)) {
      ++i;
    } else {
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      Ended();
    }
  }
}

void LinkListener::HandleLine(const QByteArray& line) {
  if (line == "raise") {
    emit raiseRequested();
    return;
  }
  if (line == "open") {
    emit commandReceived(kOpenRequest);
    return;
  }
  if (const std::string_view token =
          OfferedActivationToken(std::string_view(line.constData(), size_t(line.size())));
      !token.empty()) {
    emit activationTokenOffered(QString::fromLatin1(token.data(), qsizetype(token.size())));
    return;
  }
  if (line.isEmpty() || line.size() > 9) return;
  for (char c : line) {
    if (c < '0' || c > '9') return;
  }
  emit commandReceived(line.toInt());
}

}  // namespace pixmere
