#include "viewer/slide_show_timer.h"

#include <QTimer>

namespace pixmere {
namespace {

class QtSlideShowTimer final : public SlideShowTimer {
 public:
  explicit QtSlideShowTimer(QObject* owner) : timer_(new QTimer(owner)) {
    // A coarse timer may drift by 5 % of a period; the show keeps its beat.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
      if (tick_) tick_();
    });
  }
  ~QtSlideShowTimer() override { delete timer_; }

  void Start(int periodMs, std::function<void()> tick) override {
    tick_ = std::move(tick);
    timer_->start(periodMs);
  }
  void Stop() override { timer_->stop(); }
  bool running() const override { return timer_->isActive(); }

 private:
  QTimer* timer_;
  std::function<void()> tick_;
};

}  // namespace

std::unique_ptr<SlideShowTimer> MakeSlideShowTimer(QObject* owner) {
  return std::make_unique<QtSlideShowTimer>(owner);
}

}  // namespace pixmere
