#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the normal way: the handler only writes a byte to a
// pipe, and the GUI thread, woken by the pipe, emits terminationRequested, on which the main
// window is closed as if the user had closed it, so everything is saved. One per process, made
// by the application after the Qt application object; GUI thread only.

namespace pixmere {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  bool installed() const { return notifier_ != nullptr; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pixmere
