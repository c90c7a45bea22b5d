/*
 * Tells a held key's repeats from separate presses by the time since the key event before.
 */
#include "viewer/key_repeat_gate.h"

namespace pixmere {

bool KeyRepeatGate::Drop(uint64_t eventTime, bool autoRepeat, bool pending) {
  const bool separate =
      !known_ || eventTime == 0 || eventTime < lastTime_ || eventTime - lastTime_ < kSeparatePressMs;
  // Kept for dropped events too, so each gap runs from the latest event.
  known_ = eventTime != 0;
  lastTime_ = eventTime;
  return autoRepeat && pending && !separate;
}

}  // namespace pixmere
