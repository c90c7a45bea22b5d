#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "pictures/picture.h"

// Plays an animated picture in a window: each frame is drawn on the animation's canvas when the
// one before it has stayed its time, and the window is told to paint it. Its end (the object
// destroyed) stops the animation at once and closes the file. Owned by the image view or the
// picture window that shows the picture; GUI thread only, as is the drawing of every frame.

namespace pixmere {

class Animation;

class AnimationPlayer : public QObject {
  Q_OBJECT

 public:
  // Plays the file's animation over the background; nothing for a file that does not animate.
  // frameChanged is called after each new frame, never after the player is gone.
  static std::unique_ptr<AnimationPlayer> Start(const std::string& path, ColourEntry background,
                                                std::function<void()> frameChanged);
  ~AnimationPlayer() override;

  const Picture& canvas() const;
  // Frames are still to come (false once the last loop has ended).
  bool running() const { return timer_.isActive(); }
  // Frames drawn since the start, the first one included.
  int framesShown() const { return framesShown_; }

 private:
  AnimationPlayer(std::unique_ptr<Animation> animation, std::function<void()> frameChanged);
  void NextFrame();
  // Waits until the frame on the canvas has stayed its time, counted from when it was due.
  void WaitForNext();

  std::unique_ptr<Animation> animation_;
  std::function<void()> frameChanged_;
  QTimer timer_;
  std::chrono::steady_clock::time_point due_;  // when the frame on the canvas gives way to the next
  int framesShown_ = 1;
};

}  // namespace pixmere
