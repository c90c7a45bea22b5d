#include "link/link_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace pixmere {

long long PeerUid(int descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return credentials.uid;
}

LinkListener::LinkListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &LinkListener::Accept);
}

LinkListener::~LinkListener() = default;

bool LinkListener::Listen(int descriptor) {
  return server_->listen(descriptor);
}

void LinkListener::Close() {
  server_->close();
}

void LinkListener::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (PeerUid(static_cast<int>(socket->socketDescriptor())) != static_cast<long long>(::getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    // Lines may have arrived before the connection was taken.
    Read(socket);
  }
}

void LinkListener::Read(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    QByteArray line = socket->readLine(kMaxLineLength + 2);
    if (!line.endsWith('\n')) {
      socket->abort();
      return;
    }
    line.chop(1);
    HandleLine(line);
  }
  if (socket->bytesAvailable() > kMaxLineLength) socket->abort();
}

void LinkListener::HandleLine(const QByteArray& line) {
  if (line == "raise") {
    emit raiseRequested();
    return;
  }
  if (line.isEmpty() || line.size() > 9) return;
  for (char c : line) {
    if (c < '0' || c > '9') return;
  }
  emit commandReceived(line.toInt());
}

}  // namespace pixmere
