// The filter field over a directory of 100,000 pictures in the real window (offscreen platform):
// one keystroke's refill, from the key reaching the field to the end of the list build that
// writes the list-filled line, while a word is typed letter by letter and taken back again, in
// the details view and in the grid.
//   build/list_filter_bench [--benchmark_filter=...]
// Runs in a private home under $TMPDIR; makes its (empty) picture files there first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frame/directory_bar.h"
#include "frame/main_frame.h"
#include "list/list_commands.h"
#include "list/list_model.h"
#include "list/pixmere_view.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPictures = 100000;

std::string Root() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-filter-bench.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return root;
}

// A download directory as the newsreader leaves it: names, subjects and groups that vary.
std::string MakeDirectory() {
  static const char* groups[] = {"alt.binaries.pictures.cats",   "alt.binaries.pictures.dogs",
                                 "alt.binaries.pictures.nature", "alt.binaries.pictures.cars",
                                 "alt.binaries.pictures.art",    "alt.binaries.pictures.space"};
  static const char* words[] = {"sunset", "beach", "tabby", "mountain", "city", "night", "river", "forest"};
  const std::string directory = Root() + "/download";
  fs::create_directories(directory);
  std::ofstream catalogue(Root() + "/program/images.txt", std::ios::binary);
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "img" + std::to_string(i) + (i % 3 ? ".jpg" : ".gif");
    const std::string path = directory + "/" + name;
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600));
    catalogue << path << "," << words[i % 8] << " " << words[(i / 8) % 8] << " (" << i % 50 << "/50)"
              << "," << groups[i % 6] << "," << 1000 + i << "," << 900000000 + i << ",0\r\n";
  }
  return directory;
}

class Window {
 public:
  Window(const std::string& directory, bool thumbnails) {
    hive_ = pixmere::RegistryHive::Open(pixmere::RegistryHive::UserHivePath(), nullptr);
    settings_ = std::make_unique<pixmere::SettingsStore>(hive_.get());
    settings_->Set(pixmere::settings::kLastDirectory, directory);
    settings_->SetSettingString(pixmere::kGeneral, pixmere::settings::DirMruName(0), directory);
    settings_->Set(pixmere::settings::kShowThumbnails, thumbnails ? 1 : 0);
    pixmere::CMainFrame::Setup setup;
    setup.settings = settings_.get();
    setup.hive = hive_.get();
    frame_ = std::make_unique<pixmere::CMainFrame>(setup);
    list_ = new pixmere::CPixmereView(*frame_, *settings_);
    frame_->SetListView(list_, &list_->commands());
    list_->OnInitialUpdate();
    frame_->resize(1000, 700);
    frame_->show();
    list_->FillList(true);
    QCoreApplication::processEvents();
  }
  ~Window() {
    frame_->close();
    frame_.reset();
  }
  pixmere::CPixmereView& list() { return *list_; }
  QLineEdit* field() { return frame_->directoryBar()->filterField(); }

 private:
  std::unique_ptr<pixmere::RegistryHive> hive_;
  std::unique_ptr<pixmere::SettingsStore> settings_;
  std::unique_ptr<pixmere::CMainFrame> frame_;
  pixmere::CPixmereView* list_ = nullptr;
};

void TypeAndTakeBack(benchmark::State& state, bool thumbnails) {
  static const std::string directory = MakeDirectory();
  Window window(directory, thumbnails);
  if (window.list().ItemCount() != kPictures) {
    state.SkipWithError("the directory was not listed whole");
    return;
  }
  // The user clicks into the field (or presses Ctrl+F) before typing.
  window.field()->setFocus();
  QCoreApplication::processEvents();
  // "beach cats" typed and erased: from everything to a few thousand and back.
  const QString word = QStringLiteral("beach cats");
  int typed = 0;
  bool erasing = false;
  double worst = 0;
  int worstAt = 0, step = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (!erasing) {
      window.field()->insert(word.mid(typed, 1));
      ++typed;
    } else {
      window.field()->backspace();
      --typed;
    }
    // The zero timer of the field's change runs the refill in this pass.
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (ms > worst) {
      worst = ms;
      worstAt = step;
    }
    ++step;
    state.SetIterationTime(ms / 1000);
    if (typed == word.size()) erasing = true;
    if (typed == 0) erasing = false;
  }
  state.counters["worst_ms"] = worst;
  state.counters["worst_at_key"] = worstAt;
  state.counters["shown_at_end"] = window.list().ItemCount();
}

void BM_FilterKeystrokeDetails(benchmark::State& state) {
  TypeAndTakeBack(state, false);
}
void BM_FilterKeystrokeGrid(benchmark::State& state) {
  TypeAndTakeBack(state, true);
}
BENCHMARK(BM_FilterKeystrokeDetails)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();
BENCHMARK(BM_FilterKeystrokeGrid)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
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
