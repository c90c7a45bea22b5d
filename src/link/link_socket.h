#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The browser's end of its socket: accepts the connections of the newsreader, pixmere-link and a
// second start, and turns their lines into requests. A peer running as another user is dropped
// before anything it sent is read. Lines are ASCII ending in LF: a decimal number is a window
// command, "raise" asks for the window to come to the front, anything else is ignored. Owned by
// the application; GUI thread only.

namespace pixmere {

class LinkListener : public QObject {
  Q_OBJECT

 public:
  explicit LinkListener(QObject* parent = nullptr);
  ~LinkListener() override;

  // Takes over a listening socket descriptor (from SingleInstance); false when Qt refuses it.
  bool Listen(int descriptor);
  void Close();

  // One received line, without its LF: emits the matching signal.
  void HandleLine(const QByteArray& line);

  // A line longer than this without its LF ends the connection.
  static constexpr int kMaxLineLength = 256;

 signals:
  void raiseRequested();
  void commandReceived(int id);

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QLocalServer* server_;
};

// The uid of the process at the other end of a Unix socket, or -1 when it cannot be told.
long long PeerUid(int descriptor);

}  // namespace pixmere
