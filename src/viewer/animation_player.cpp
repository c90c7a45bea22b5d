#include "viewer/animation_player.h"

#include <utility>

#include "viewer/animation.h"

namespace pixmere {

std::unique_ptr<AnimationPlayer> AnimationPlayer::Start(const std::string& path, ColourEntry background,
                                                        std::function<void()> frameChanged) {
  std::unique_ptr<Animation> animation = OpenAnimation(path, background);
  if (!animation) return nullptr;
  return std::unique_ptr<AnimationPlayer>(new AnimationPlayer(std::move(animation), std::move(frameChanged)));
}

AnimationPlayer::AnimationPlayer(std::unique_ptr<Animation> animation, std::function<void()> frameChanged)
    : animation_(std::move(animation)), frameChanged_(std::move(frameChanged)) {
  timer_.setSingleShot(true);
  // Delays are of tens of milliseconds: a coarse timer would stretch them by up to 5 %.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &AnimationPlayer::NextFrame);
  due_ = std::chrono::steady_clock::now();
  WaitForNext();
}

AnimationPlayer::~AnimationPlayer() = default;

const Picture& AnimationPlayer::canvas() const {
  return animation_->canvas();
}

void AnimationPlayer::NextFrame() {
  if (!animation_->Advance()) return;  // the last frame stays
  ++framesShown_;
  WaitForNext();
  if (frameChanged_) frameChanged_();
}

void AnimationPlayer::WaitForNext() {
  // The time a frame takes to draw is part of the delay before it, not added to it; a player
  // that has fallen behind (a busy window) goes on from now rather than racing to catch up.
  const auto now = std::chrono::steady_clock::now();
  due_ += std::chrono::milliseconds(animation_->delayMs());
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now);
  if (wait.count() < 0) {
    due_ = now;
    wait = std::chrono::milliseconds(0);
  }
  timer_.start(wait);
}

}  // namespace pixmere
