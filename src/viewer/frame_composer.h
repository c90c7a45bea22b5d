#pragma once

#include <cstdint>
#include <vector>

#include "pictures/gif_frames.h"
#include "pictures/picture.h"

// The one canvas an animation is shown on: each frame is drawn over what the frames before it
// left, after the previous frame has been disposed of as it asked (kept, its area cleared to the
// background, or the area restored to what it held before that frame). Only the area a frame that
// restores will cover is saved, never a whole frame list. Plain logic; one thread at a time.

namespace pixmere {

class FrameComposer {
 public:
  // A 24-bit canvas of the screen's size, in the background colour (where nothing is drawn the
  // view's own background shows, as transparency does elsewhere). Throws std::bad_alloc.
  FrameComposer(int width, int height, ColourEntry background);

  const Picture& canvas() const { return canvas_; }

  // Back to an empty canvas, for the first frame of another loop.
  void Clear();
  // A frame begins: the previous one is disposed of first, then the area this one covers is
  // saved when it will have to be restored.
  void BeginFrame(const GifFrame& frame);
  // The frame's row y (0 = its top row) of colour indices, clipped to the canvas; transparent
  // pixels leave what is under them.
  void PutRow(int y, const uint8_t* indices);
  // Bytes held besides the canvas (the saved area), for the memory figures.
  size_t savedBytes() const { return saved_.capacity(); }

 private:
  struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;  // clipped to the canvas
    bool empty() const { return right <= left || bottom <= top; }
  };
  Area Clip(const GifFrame& frame) const;
  void Fill(const Area& area);
  void Save(const Area& area);
  void Restore(const Area& area);

  Picture canvas_;
  ColourEntry background_;
  // The frame being drawn: its colours, transparent index, place and how it goes.
  GifFrame current_;
  Area currentArea_;
  bool hasCurrent_ = false;
  std::vector<uint8_t> saved_;
};

}  // namespace pixmere
