// The browser's socket under a flood, in one process with the real application: 500 connections
// held open, then 100,000 commands 1003 in one burst on another, each reading counts.txt and
// repainting its two panes. Reports the longest the event loop went without a turn (what a paint
// or a key waits for), the commands' rate and the growth of the peak memory. Run it inside a
// private home (bench/link.sh does).

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/pixmere_app.h"
#include "frame/main_frame.h"
#include "frame/progress_status_bar.h"
#include "link/link_socket_path.h"
#include "resources/resources_init.h"

namespace {

constexpr int kHeldOpen = 500;
constexpr int kCommands = 100000;

long PeakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  for (int attempt = 0; attempt < 2000; ++attempt) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (errno != EAGAIN) break;
    ::usleep(1000);  // the queue of the socket is full for a moment
  }
  ::close(fd);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("PIXMERE_HOME") || !std::getenv("XDG_RUNTIME_DIR")) {
    std::fprintf(stderr, "link_flood: run it in a private home (bench/link.sh)\n");
    return 2;
  }
  pixmere::SingleInstance instance;
  if (instance.Claim("raise") != pixmere::SingleInstance::Outcome::kListening) {
    std::fprintf(stderr, "link_flood: a browser runs here already\n");
    return 1;
  }
  const std::string programDirectory = std::getenv("PIXMERE_HOME");
  std::ofstream(programDirectory + "counts.txt") << "196613\r\n";
  std::ofstream(programDirectory + "progress.txt") << "77\r\n";

  QApplication application(argc, argv);
  pixmere::InitResources();
  pixmere::CPixmereApp app(&instance);
  if (!app.InitInstance()) return 1;

  // The event loop's turns: a zero timer gets one per pass.
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  int over100 = 0;
  QTimer turns;
  turns.setInterval(0);
  QObject::connect(&turns, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    if (now - last > 100) ++over100;
    last = now;
  });

  const long peakBefore = PeakKilobytes();
  std::atomic<bool> sent{false};
  std::atomic<int> held{0};
  std::thread sender([&] {
    std::vector<int> idle;
    for (int i = 0; i < kHeldOpen; ++i) {
      const int fd = Connect(instance.socketPath());
      if (fd >= 0) idle.push_back(fd);
    }
    held = static_cast<int>(idle.size());
    std::string burst;
    for (int i = 0; i < kCommands; ++i) burst += "1003\n";
    burst += "1004\n";  // last: the progress pane shows 77 when everything ran
    const int fd = Connect(instance.socketPath());
    for (size_t at = 0; fd >= 0 && at < burst.size();) {
      const ssize_t n = ::send(fd, burst.data() + at, burst.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    sent = true;
    if (fd >= 0) ::close(fd);
    for (int idleFd : idle) ::close(idleFd);
  });

  QTimer::singleShot(300, [&] {  // the window up and the first Refresh done
    last = clock.elapsed();
    longest = 0;
    turns.start();
  });
  qint64 startedAt = -1, doneAt = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (startedAt < 0 && turns.isActive()) startedAt = clock.elapsed();
    if (sent && app.mainFrame()->statusBarPane()->progressPercent() == 77) {
      doneAt = clock.elapsed();
      QApplication::quit();
    }
  });
  watch.start(5);
  QTimer::singleShot(120000, [] { QApplication::quit(); });
  QApplication::exec();
  sender.join();
  const long peakAfter = PeakKilobytes();
  app.CloseMainWindow();
  app.ExitInstance(0);

  if (doneAt < 0) {
    std::printf("the flood did not get through in 120 s\n");
    return 1;
  }
  const double seconds = (doneAt - startedAt) / 1000.0;
  std::printf("%d connections held open, then %d commands 1003 in one burst\n", held.load(), kCommands);
  std::printf("  all run in %.2f s (%.0f commands/s)\n", seconds, kCommands / seconds);
  std::printf("  longest the event loop waited for a turn: %lld ms; turns later than 100 ms: %d\n",
              static_cast<long long>(longest), over100);
  std::printf("  peak memory grew by %ld KiB (from %ld KiB)\n", peakAfter - peakBefore, peakBefore);
  return 0;
}
