#pragma once

#include <memory>
#include <string>

#include "pictures/byte_source.h"
#include "pictures/picture.h"

// An animated picture as it plays: the frame shown now, on one canvas, how long it stays, and the
// step to the next, looping as the file asks. The file stays open (under the same shared lock a
// decode takes) while the animation lives, and each frame is read from it when it is due, so no
// more than the canvas and one frame's bookkeeping is ever held. Plain logic: whoever shows it
// keeps the time. One thread at a time.

namespace pixmere {

class Animation {
 public:
  virtual ~Animation() = default;

  // The picture to show now: 24 bits, the size of the animation's screen.
  virtual const Picture& canvas() const = 0;
  // How long the frame on the canvas stays, in milliseconds.
  virtual int delayMs() const = 0;
  // Draws the next frame (back at the first after the last, while loops are left). False when the
  // animation has ended, or its file fails on the way: the canvas keeps the frame it shows.
  virtual bool Advance() = 0;
};

// Whether a picture as decoded for showing (its first frame) may be the first of an animation:
// only then is its file opened again to play it.
bool MayAnimate(const Picture& still);

// The animation of the file (GIF or WebP, told by its first bytes), its first frame on the
// canvas; nothing for a file of one frame, of a format that does not animate, or that cannot be
// read. Where no frame covers the screen the
// background shows (the view's own, as for transparency).
std::unique_ptr<Animation> OpenAnimation(const std::string& path, ColourEntry background);
// The same over any source (bytes in memory for tests and fuzzing), which the animation keeps.
std::unique_ptr<Animation> OpenAnimation(std::unique_ptr<ByteSource> source, ColourEntry background);

// A frame's delay as browsers keep it: one under 20 ms (0 included, which many files give) counts
// as 100 ms.
int FrameDelayMs(int centiseconds);
// The same rule for a delay a file gives in milliseconds.
int ShownDelayMs(int ms);

// The loops of an animation: a looping block's count is how often it repeats after the first
// play (0: for ever); without one it plays once. Whether another play may begin after `played`.
bool PlaysAgain(int loopCount, int played);

}  // namespace pixmere
