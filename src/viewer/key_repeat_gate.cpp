#include "viewer/key_repeat_gate.h"

namespace pixmere {

void KeyRepeatGate::StepStarted(uint64_t eventTime, double now) {
  known_ = eventTime != 0;
  stepEventTime_ = eventTime;
  stepStart_ = now;
  stepLength_ = 0;
}

void KeyRepeatGate::StepEnded(double now) {
  stepLength_ = now > stepStart_ ? now - stepStart_ : 0;
}

bool KeyRepeatGate::PiledUp(uint64_t eventTime, bool autoRepeat) const {
  if (!autoRepeat || !known_ || eventTime < stepEventTime_) return false;
  // Made before the step ended, as the window system's clock counts it.
  return static_cast<double>(eventTime - stepEventTime_) < stepLength_;
}

}  // namespace pixmere
