#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

// The window commands that arrive on the browser's socket, run on the GUI thread in the order
// they came. A burst can never nest event loops without end:
//  - a command that opens a dialog (OpensDialog) is dropped when it comes to run while a dialog
//    is open; the user could not give it then either, as a modal dialog blocks the window, and
//    keeping it for later would let a burst open one dialog after another;
//  - a command never starts while another command of the socket runs, unless that one waits in a
//    dialog it opened itself, and then only one level deep: the commands that open no dialog go
//    on running under a dialog, in their order, but a second box stops them until it closes.
//  - while whoever carries the commands out holds the queue (Hold), nothing starts: a command that
//    goes on waiting after it returned (the newsreader link retrying a file on a timer) keeps the
//    ones after it waiting, so that they still run in the order they came.
// Commands held back wait here, at most kCapacity of them; beyond that the queue stops the
// listener from reading, and the rest wait in the socket until there is room again. Owned by the
// application; GUI thread only.

namespace pixmere {

class LinkListener;

// Commands whose work is done in a dialog, or that ask first (Delete, unless told not to ask).
bool OpensDialog(int id);

class SocketCommandQueue : public QObject {
  Q_OBJECT

 public:
  using Run = std::function<void(int id)>;

  // Takes the commands the listener receives; run carries one out.
  SocketCommandQueue(LinkListener* listener, Run run, QObject* parent = nullptr);

  size_t pending() const { return pending_.size(); }

  // Holds the commands back until as many Release calls have come; Release lets them go on from
  // the event loop.
  void Hold();
  void Release();
  bool held() const { return holds_ > 0; }
  static constexpr size_t kCapacity = 256;
  // How long commands run one after another before the event loop has its turn.
  static constexpr std::chrono::milliseconds kSlice{10};

 private:
  void Push(int id);
  void Drain();
  void ScheduleDrain();
  bool MayStartNow() const;

  LinkListener* listener_;
  Run run_;
  std::deque<int> pending_;
  // For each command running now, outermost first: the modal widget open when it began.
  std::vector<QPointer<QWidget>> running_;
  bool drainPosted_ = false;
  bool holdingBack_ = false;
  int holds_ = 0;
};

}  // namespace pixmere
