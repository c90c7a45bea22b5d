#pragma once

#include <functional>
#include <memory>

class QObject;

// The slide show's clock: a tick at a fixed period until stopped, on the GUI thread, going on
// while dialogs and popup menus of other commands are open. The image view asks its services for
// one, so that tests can give it a clock they tick by hand.

namespace pixmere {

class SlideShowTimer {
 public:
  virtual ~SlideShowTimer() = default;
  virtual void Start(int periodMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual bool running() const = 0;
};

// A precise QTimer, a child of owner.
std::unique_ptr<SlideShowTimer> MakeSlideShowTimer(QObject* owner);

}  // namespace pixmere
