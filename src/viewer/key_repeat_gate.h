#pragma once

#include <cstdint>

// A key held down repeats far faster than a picture decodes. While a step decodes on the GUI
// thread, the repeats of the held key pile up in the window system's queue; carried out one by
// one afterwards, they would walk on long after the key was released. The gate counts the
// repeats that arrived while the last step ran as that step: they are dropped, and the walk stops
// within one picture of where the key was let go.
//
// Event times are the window system's (milliseconds, its own clock); step times the program's
// (milliseconds, a steady clock). Only differences are compared. GUI thread only.

namespace pixmere {

class KeyRepeatGate {
 public:
  // A step key started a step: its event's time, and now.
  void StepStarted(uint64_t eventTime, double now);
  // The step is carried out (the picture is shown).
  void StepEnded(double now);
  // The event is a repeat made while the last step ran: drop it.
  bool PiledUp(uint64_t eventTime, bool autoRepeat) const;

 private:
  bool known_ = false;
  uint64_t stepEventTime_ = 0;
  double stepStart_ = 0;
  double stepLength_ = 0;
};

}  // namespace pixmere
