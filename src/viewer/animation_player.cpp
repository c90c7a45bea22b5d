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
  timer_.start(animation_->delayMs());
}

AnimationPlayer::~AnimationPlayer() = default;

const Picture& AnimationPlayer::canvas() const {
  return animation_->canvas();
}

void AnimationPlayer::NextFrame() {
  if (!animation_->Advance()) return;  // the last frame stays
  ++framesShown_;
  timer_.start(animation_->delayMs());
  if (frameChanged_) frameChanged_();
}

}  // namespace pixmere
