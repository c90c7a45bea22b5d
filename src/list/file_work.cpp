#include "list/file_work.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

#include "base/wait_cursor.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/delete_texts.h"
#include "list/pixmere_view.h"

namespace pixmere {
namespace {

constexpr int kProgressIntervalMs = 100;

}  // namespace

void RunFileWork(CPixmereView& view, const char* what, size_t total,
                 const std::function<void(std::atomic<size_t>& done)>& work) {
  std::atomic<size_t> done{0};
  if (total == 0) {
    work(done);
    return;
  }
  const WaitCursor wait;
  view.SetFileWorkRunning(true);
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create([&work, &done] { work(done); }));
  // Queued to this thread: a worker done before the loop runs still ends it.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer progress;
  progress.setInterval(kProgressIntervalMs);
  QObject::connect(&progress, &QTimer::timeout, &loop, [&view, &done, what, total] {
    // The image view's status line stands while it is open.
    if (view.document().imageView()) return;
    view.frame().SetStatusText(
        QString::fromStdString(FileWorkProgress(what, done.load(std::memory_order_relaxed), total)));
  });
  worker->start();
  progress.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  view.SetFileWorkRunning(false);
}

}  // namespace pixmere
