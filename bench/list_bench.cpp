// The picture list's grid in the real window (offscreen platform): how long a window of
// thumbnails takes after a list build and how long input waits on the window meanwhile, and
// wheel scrolling through a grid of 10,000 items, each step painted.
//   build/list_bench [--benchmark_filter=...]
// Runs in a private home under $TMPDIR; makes its pictures there first.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/command_router.h"
#include "frame/main_frame.h"
#include "list/list_commands.h"
#include "list/list_model.h"
#include "list/list_thumbnails.h"
#include "list/pixmere_view.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "thumbs_pictures.h"

namespace {

namespace fs = std::filesystem;
using pixmere::CMainFrame;
using pixmere::CPixmereView;

std::string Root() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-list-bench.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return root;
}

// The browser's frame and list over one directory, in thumbnail mode.
class Window {
 public:
  Window(const std::string& directory, int width, int height) {
    hive_ = pixmere::RegistryHive::Open(pixmere::RegistryHive::UserHivePath(), nullptr);
    settings_ = std::make_unique<pixmere::SettingsStore>(hive_.get());
    settings_->Set(pixmere::settings::kLastDirectory, directory);
    settings_->SetSettingString(pixmere::kGeneral, pixmere::settings::DirMruName(0), directory);
    settings_->Set(pixmere::settings::kShowThumbnails, 1);
    CMainFrame::Setup setup;
    setup.settings = settings_.get();
    setup.hive = hive_.get();
    frame_ = std::make_unique<CMainFrame>(setup);
    list_ = new CPixmereView(*frame_, *settings_);
    frame_->SetListView(list_, &list_->commands());
    list_->OnInitialUpdate();
    frame_->resize(width, height);
    frame_->show();
    list_->FillList(true);
  }
  ~Window() {
    frame_->close();
    frame_.reset();
  }

  CPixmereView& list() { return *list_; }
  QAbstractItemView* view() { return list_->currentView(); }

  // Every item in sight has its thumbnail or its failure mark.
  bool Settled() {
    QAbstractItemView* v = view();
    const QRect area = v->viewport()->rect();
    for (int row = 0; row < list_->ItemCount(); ++row) {
      const QRect item = v->visualRect(list_->model()->index(row, 0));
      if (item.top() > area.bottom()) break;
      if (item.intersects(area) && !list_->thumbnails().IsSettled(list_->EntryIndexAt(row))) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<pixmere::RegistryHive> hive_;
  std::unique_ptr<pixmere::SettingsStore> settings_;
  std::unique_ptr<CMainFrame> frame_;
  CPixmereView* list_ = nullptr;
};

// Events posted every few milliseconds, as a user's input arrives, and how long each waited
// before the window's thread took it: the longest time the window could not answer a key or the
// mouse. (Mouse moves themselves are dropped by Qt unless a widget tracks the mouse.)
class InputProbe : public QObject {
 public:
  InputProbe() {
    timer_.setInterval(4);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      posted_.push_back(clock_.nsecsElapsed());
      QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    });
    clock_.start();
    timer_.start();
  }
  double longestWaitMs() const { return static_cast<double>(longest_) / 1e6; }
  int delivered() const { return delivered_; }

 protected:
  void customEvent(QEvent*) override {
    longest_ = std::max(longest_, clock_.nsecsElapsed() - posted_.front());
    posted_.pop_front();
    ++delivered_;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  std::deque<qint64> posted_;
  qint64 longest_ = 0;
  int delivered_ = 0;
};

void RunUntil(const std::function<bool()>& done) {
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// 200 photo-like 1920 x 1080 JPEGs in a 1200 x 900 window: a build until every item in sight
// has its thumbnail made from the picture (no ".thu" files yet), and the longest wait of input.
void BM_GridWindowOfThumbnails(benchmark::State& state) {
  const std::string dir = Root() + "/photos";
  fs::create_directories(dir);
  for (int i = 0; i < 200; ++i) {
    const std::string path = dir + "/photo-" + std::to_string(1000 + i) + ".jpg";
    if (!fs::exists(path) && !pixmere::bench::WritePhotoLikeJpeg(path, 1920, 1080, static_cast<uint32_t>(i)))
      return state.SkipWithError("cannot write the pictures");
  }
  Window window(dir, 1200, 900);
  double longest = 0;
  double longestFill = 0;
  int built = 0;
  int inputs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& file : fs::directory_iterator(dir))
      if (file.path().extension() == ".thu") fs::remove(file.path());
    state.ResumeTiming();
    QElapsedTimer fill;
    fill.start();
    window.list().FillList(false);
    longestFill = std::max(longestFill, static_cast<double>(fill.nsecsElapsed()) / 1e6);
    // From list-filled on: what the user sees while the thumbnails arrive.
    InputProbe probe;
    RunUntil([&] { return window.Settled(); });
    longest = std::max(longest, probe.longestWaitMs());
    inputs += probe.delivered();
    built = window.list().thumbnails().builtCount();
  }
  state.counters["thumbnails"] = built;
  state.counters["longest_input_wait_ms"] = longest;
  state.counters["inputs"] = inputs;
  state.counters["longest_build_ms"] = longestFill;
  state.counters["workers"] = window.list().thumbnails().workerCount();
}
BENCHMARK(BM_GridWindowOfThumbnails)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A grid of 10,000 items scrolled one wheel notch at a time, each step painted at once: the
// thumbnails made are drawn from memory, the others show the placeholder until theirs arrive.
void BM_WheelThroughTenThousandItems(benchmark::State& state) {
  const std::string dir = Root() + "/many";
  const std::string first = dir + "/p00000.jpg";
  fs::create_directories(dir);
  if (!fs::exists(first)) {
    if (!pixmere::bench::WritePhotoLikeJpeg(first, 96, 72, 1)) return state.SkipWithError("cannot write");
    for (int i = 1; i < 10000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/p%05d.jpg", i);
      fs::create_hard_link(first, dir + name);
    }
  }
  Window window(dir, 1200, 900);
  RunUntil([&] { return window.Settled(); });
  QAbstractItemView* view = window.view();
  QScrollBar* bar = view->verticalScrollBar();
  double longest = 0;
  for (auto _ : state) {
    if (bar->value() == bar->maximum()) {
      state.PauseTiming();
      bar->setValue(0);
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
    QElapsedTimer step;
    step.start();
    const QPointF at(100, 100);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    longest = std::max(longest, static_cast<double>(step.nsecsElapsed()) / 1e6);
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["thumbnails"] = window.list().thumbnails().builtCount();
}
BENCHMARK(BM_WheelThroughTenThousandItems)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A private home: the settings, the program directory and the runtime folder are the run's own.
  const std::string root = Root();
  for (const char* name : {"home", "program", "config", "data", "runtime"})
    fs::create_directories(root + "/" + name);
  fs::permissions(root + "/runtime", fs::perms::owner_all);
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::setenv("PIXMERE_HOME", (root + "/program/").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
