#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Whether the newsreader runs (a connection to its socket succeeds within kTimeoutMs), asked on a
// thread of its own so that neither a menu nor a key ever waits for the answer, and the Fabrivex
// command sent to it the same way. The GUI thread asks and reads the last answer; the worker
// thread only connects and sends; answers come back to the GUI thread as queued calls. Owned by
// the newsreader link.

namespace pixmere {

class NewsreaderProbe : public QObject {
  Q_OBJECT

 public:
  // socketPath empty: the newsreader's socket in the user's socket directory, looked up anew for
  // every question (the directory may appear after the start).
  explicit NewsreaderProbe(std::string socketPath = {}, QObject* parent = nullptr);
  // Waits for the worker, which is never busy longer than one question.
  ~NewsreaderProbe() override;

  // The last answer; false until the first one.
  bool running() const { return running_; }
  bool asking() const { return asking_; }
  // Asks again, unless a question is on its way already or the last answer is fresher than
  // kFreshFor.
  void Ask();
  // Sends command 32939 if the newsreader is still there; nothing happens if it has gone.
  void SendFabrivex();

  static constexpr int kTimeoutMs = 100;
  static constexpr std::chrono::milliseconds kFreshFor{1000};
  static constexpr char kFabrivexLine[] = "32939";

 signals:
  // After every question, the answer changed or not.
  void answered(bool running);

 private:
  void Work();
  std::string SocketPath() const;

  const std::string socketPath_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool askPending_ = false;
  int sendsPending_ = 0;
  bool quit_ = false;
  // GUI thread only.
  bool asking_ = false;
  bool running_ = false;
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> answeredAt_;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace pixmere
