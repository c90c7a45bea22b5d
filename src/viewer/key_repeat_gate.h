#pragma once

#include <cstdint>

// A key held down repeats faster than a large picture decodes. Carried out one by one, the
// repeats would walk past pictures never painted and on after the key was let go; dropped while
// the picture of the step before is still being decoded, the held key shows each picture it
// steps to, and the walk stops within one picture of where the key was released.
//
// Separate presses are never dropped, though: a script that sends forty presses at once gets
// forty steps. The window system marks those as repeats too (a release and a press with the same
// time), but a held key's repeats come at the keyboard's rate, tens of milliseconds apart, and a
// script's within the same few milliseconds.
//
// Event times are the window system's (milliseconds, its own clock); only differences are
// compared. GUI thread only.

namespace pixmere {

class KeyRepeatGate {
 public:
  // Repeats closer than this to the key event before are presses of their own.
  static constexpr uint64_t kSeparatePressMs = 5;

  // A step key's event: true when it is a held key's repeat to drop, because the picture of the
  // step before is not shown yet (pending).
  bool Drop(uint64_t eventTime, bool autoRepeat, bool pending);

 private:
  bool known_ = false;
  uint64_t lastTime_ = 0;
};

}  // namespace pixmere
