#pragma once

// What the image view's window tests share: the picture list's home with image mode installed as
// the application installs it, over a fixed work area, with a real prefetch worker and a
// slide-show clock the test ticks by hand; and the timing lines the window writes.

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QScrollBar>
#include <memory>
#include <mutex>

#include "../list/list_test_support.h"
#include "frame/image_mode_view.h"
#include "pictures/decode_ahead.h"
#include "viewer/image_mode.h"
#include "viewer/image_view.h"
#include "viewer/picture_window.h"
#include "viewer/slide_show_timer.h"

namespace pixmere::test {

// The slide show's clock as the test holds it: what the view started, and a tick on demand.
struct ManualClock {
  struct State {
    bool running = false;
    int periodMs = 0;
    int starts = 0;
    std::function<void()> tick;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  class Timer final : public SlideShowTimer {
   public:
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~Timer() override {
      state_->running = false;
      state_->tick = nullptr;
    }
    void Start(int periodMs, std::function<void()> tick) override {
      state_->periodMs = periodMs;
      ++state_->starts;
      state_->tick = std::move(tick);
      state_->running = true;
    }
    void Stop() override { state_->running = false; }
    bool running() const override { return state_->running; }

   private:
    std::shared_ptr<State> state_;
  };

  bool running() const { return state->running; }
  int periodMs() const { return state->periodMs; }
  int starts() const { return state->starts; }
  // One period has passed: the view's tick, as the timer would run it.
  void Tick() {
    if (state->running && state->tick) state->tick();
  }
};

// The "pixmere.timing" lines written while it lives.
class TimingLines {
 public:
  TimingLines() {
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=true"));
    active_ = this;
    previous_ = qInstallMessageHandler(&TimingLines::Handle);
  }
  ~TimingLines() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=false"));
  }
  // The lines of one event, without the category's prefix.
  QStringList Of(const QString& event) const {
    QStringList found;
    for (const QString& line : lines_)
      if (line.startsWith(event + ' ')) found << line;
    return found;
  }
  // The value of a field of a line.
  static QString Field(const QString& line, const QString& name) {
    const qsizetype at = line.indexOf(' ' + name + '=');
    if (at < 0) return {};
    const qsizetype start = at + name.size() + 2;
    if (name == QLatin1String("path")) return line.mid(start);
    const qsizetype end = line.indexOf(' ', start);
    return line.mid(start, end < 0 ? -1 : end - start);
  }
  void Clear() { lines_.clear(); }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (active_ && context.category && QLatin1String(context.category) == QLatin1String("pixmere.timing")) {
      active_->lines_ << text;
      return;
    }
    if (active_ && active_->previous_) active_->previous_(type, context, text);
  }

  static inline TimingLines* active_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  QStringList lines_;
};

class ViewerHome : public ListHome {
 public:
  static constexpr WorkArea kWorkArea{0, 0, 1200, 900};

  explicit ViewerHome(WorkArea area = kWorkArea) : area_(area) {}
  ~ViewerHome() { End(); }

  // A start of the program with image mode installed; the workers decode with load (unset:
  // LoadPicture).
  void StartViewer(DecodeAhead::LoadFunction load = {}, DecodeAhead::Options options = {}) {
    worker_ = std::make_unique<DecodeAhead>(
        std::move(load),
        [this] {
          QMetaObject::invokeMethod(
              &context_,
              [this] {
                if (started_) frame().document().PrefetchStateChanged();
              },
              Qt::QueuedConnection);
        },
        options);
    worker_->Start();
    Start();
    if (QTest::currentTestFailed()) return;
    started_ = true;
    ImageViewServices services;
    services.prefetch = worker_.get();
    const WorkArea area = area_;
    services.workArea = [area](const QWidget&) { return area; };
    if (!realClock) {
      services.makeTimer = [state = clock.state](QObject*) {
        return std::make_unique<ManualClock::Timer>(state);
      };
    }
    InstallImageMode(frame(), list(), settings(), services);
  }
  void End() {
    started_ = false;
    ListHome::End();
    if (worker_) worker_->Stop();
  }

  DecodeAhead& worker() { return *worker_; }
  CImageView* view() {
    ImageModeView* open = frame().document().imageView();
    return open ? qobject_cast<CImageView*>(open->widget()) : nullptr;
  }
  PictureWindows* pictureWindows() {
    return frame().findChild<PictureWindows*>(QString(), Qt::FindDirectChildrenOnly);
  }

  // Opens the picture of the row as the user does: a click on it, then Enter.
  void Open(int row, bool settle = true) {
    Click(row);
    Key(Qt::Key_Return);
    if (settle) Settle();
  }
  // A key pressed in the image view, and the picture it asks for shown (decoding is never
  // waited for by the window itself).
  void ViewKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QVERIFY(view());
    if (!frame().isActiveWindow()) {
      frame().activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&frame()));
    }
    QTest::keyClick(view(), key, modifiers);
    WaitShown();
  }
  // A command as a menu item or a key runs it, and the picture it asks for shown.
  bool Run(int id) {
    const bool done = ListHome::Run(id);
    WaitShown();
    return done;
  }
  // The picture the view names is decoded and shown (at once when nothing is loading).
  void WaitShown() {
    if (!view() || !view()->loading()) return;
    QTRY_VERIFY_WITH_TIMEOUT(!view() || !view()->loading(), 10000);
    RunPosted();
  }
  // The workers have finished what they were asked and the window has caught up with them (its
  // state messages, the paint).
  // The view asks for the pictures ahead only once the one it shows is painted, from a posted
  // event: idle counts only when it still holds after the posted events have run.
  void Settle() {
    const QDeadlineTimer deadline(10000);
    for (;;) {
      if (worker_) QTRY_VERIFY_WITH_TIMEOUT(worker_->IsIdle(), 10000);
      RunPosted();
      WaitShown();
      RunPosted();
      if (!worker_ || worker_->IsIdle()) break;
      QVERIFY2(!deadline.hasExpired(), "the workers never settled");
    }
    if (view()) view()->viewport()->repaint();
    RunPosted();
    if (worker_) QTRY_VERIFY_WITH_TIMEOUT(worker_->IsIdle(), 10000);
    RunPosted();
  }
  QString Status() { return frame().statusText(); }
  // What the view shows now, as the user sees it.
  QImage Shown() { return view()->viewport()->grab().toImage(); }
  // A picture of exact pixels: a BMP, each pixel made by colour(x, y).
  std::string ExactPicture(const std::string& name, int width, int height,
                           const std::function<QRgb(int x, int y)>& colour) {
    pixmere::Picture picture(pixmere::Picture::Format::Bmp, width, height, 24);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const QRgb c = colour(x, y);
        uint8_t* p = picture.row(y) + x * 3;
        p[0] = static_cast<uint8_t>(qBlue(c));
        p[1] = static_cast<uint8_t>(qGreen(c));
        p[2] = static_cast<uint8_t>(qRed(c));
      }
    }
    const std::string path = *this / name;
    if (picture.SaveToFile(path) != 0) qWarning("could not write %s", path.c_str());
    return path;
  }

  ManualClock clock;
  // Set before StartViewer: the slide show runs on the program's own timer instead of clock.
  bool realClock = false;

 private:
  WorkArea area_;
  std::unique_ptr<DecodeAhead> worker_;
  QObject context_;
  bool started_ = false;
};

}  // namespace pixmere::test
