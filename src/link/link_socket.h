#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// The browser's end of its socket: accepts the connections of the newsreader, pixmere-link and a
// second start, and turns their lines into requests. A peer running as another user is dropped
// before anything it sent is read. Lines are ASCII ending in LF: a decimal number is a window
// command, "raise" asks for the window to come to the front, "open" asks for the picture named
// in view.txt to be shown even where the newsreader's requests are not (a picture the user opened
// from the desktop), "activate TOKEN" offers the desktop's activation token for the window's
// next coming to the front (link/activation_token.h), anything else is ignored. Each connection holds at most
// kReadAhead bytes here; the rest waits in the kernel, so a sender faster than the browser is made to wait
// rather than fill its memory. At most kMaxConnections are held at once: a new one takes the place of the
// oldest that has nothing to say, and while every one has, the rest wait in the kernel's queue of
// the socket. Owned by the application; GUI thread only.

namespace pixmere {

class LinkListener : public QObject {
  Q_OBJECT

 public:
  explicit LinkListener(QObject* parent = nullptr);
  ~LinkListener() override;

  // Takes over a listening socket descriptor (from SingleInstance), which it closes in the end;
  // false when it is not a listening socket. Lines are read from the event loop only, so that
  // none is lost before the signals are connected.
  bool Listen(int descriptor);
  void Close();

  // One received line, without its LF: emits the matching signal.
  void HandleLine(const QByteArray& line);

  // Stops taking lines: what comes next waits, a little read ahead here and the rest with the
  // sender, whose writes then wait. Resume takes the waiting lines in again. A connection whose
  // sender has gone keeps its lines until then.
  void Pause();
  void Resume();

  // A line longer than this without its LF ends the connection.
  static constexpr int kMaxLineLength = 256;
  static constexpr size_t kReadAhead = 4096;
  static constexpr size_t kMaxConnections = 64;
  // The command "open" stands for: no line of digits gives it.
  static constexpr int kOpenRequest = -1;

  size_t connectionCount() const { return connections_.size(); }

 signals:
  void raiseRequested();
  void commandReceived(int id);
  void activationTokenOffered(const QString& token);

 private:
  struct Connection;

  void Accept();
  // Takes the connection's lines while not paused; false when it has ended (and is closed).
  bool Read(Connection& connection);
  void ReadAndForget(Connection* connection);
  // Makes room for one more connection: false when every one held has something to say.
  bool MakeRoom();
  // A connection has ended: one waiting in the kernel's queue may come in.
  void Ended();

  int listenFd_ = -1;
  QSocketNotifier* acceptNotifier_ = nullptr;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool paused_ = false;
};

}  // namespace pixmere
