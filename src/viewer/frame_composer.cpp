/*
 * Draws frames one over another on a single 24-bit canvas. BeginFrame undoes the previous frame as
 * its disposal asks, notes the new one and saves what it will cover if that must come back; PutRow
 * then paints its rows. The current frame, its clipped area and the saved pixels carry over
 * between calls, so BeginFrame has to come before the rows.
 */
#include "viewer/frame_composer.h"

#include <algorithm>
#include <cstring>

namespace pixmere {
namespace {

constexpr int kBytes = 3;  // blue, green, red

}  // namespace

FrameComposer::FrameComposer(int width, int height, ColourEntry background)
    : canvas_(Picture::Format::Gif, width, height, 24), background_(background) {
  Clear();
}

void FrameComposer::Clear() {
  // Otherwise the next BeginFrame would dispose of the last loop's final frame on the fresh
  // canvas.
  hasCurrent_ = false;
  Fill(Area{0, 0, canvas_.width(), canvas_.height()});
}

FrameComposer::Area FrameComposer::Clip(const GifFrame& frame) const {
  Area area;
  area.left = std::min(frame.left, canvas_.width());
  area.top = std::min(frame.top, canvas_.height());
  // Summed in 64 bits so that offset plus width cannot overflow. On a canvas 100 wide, a frame at
  // left 90 of width 30 ends at min(120, 100) = 100; one at left 150 gets left = right = 100, an
  // empty area.
  area.right = static_cast<int>(std::min<int64_t>(int64_t{frame.left} + frame.width, canvas_.width()));
  area.bottom = static_cast<int>(std::min<int64_t>(int64_t{frame.top} + frame.height, canvas_.height()));
  return area;
}

void FrameComposer::Fill(const Area& area) {
  if (area.empty()) return;
  uint8_t* first = canvas_.row(area.top) + area.left * kBytes;
  for (int x = 0; x < area.right - area.left; ++x) {
    first[x * kBytes] = background_.blue;
    first[x * kBytes + 1] = background_.green;
    first[x * kBytes + 2] = background_.red;
  }
  const size_t bytes = static_cast<size_t>(area.right - area.left) * kBytes;
  for (int y = area.top + 1; y < area.bottom; ++y)
    std::memcpy(canvas_.row(y) + area.left * kBytes, first, bytes);
}

void FrameComposer::Save(const Area& area) {
  const size_t rowBytes = static_cast<size_t>(area.right - area.left) * kBytes;
  saved_.resize(rowBytes * static_cast<size_t>(area.bottom - area.top));
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(saved_.data() + rowBytes * static_cast<size_t>(y - area.top),
                canvas_.row(y) + area.left * kBytes, rowBytes);
}

void FrameComposer::Restore(const Area& area) {
  const size_t rowBytes = static_cast<size_t>(area.right - area.left) * kBytes;
  // Pixels of another size were not saved for this area, and copying them could read past the
  // buffer's end.
  if (saved_.size() != rowBytes * static_cast<size_t>(area.bottom - area.top)) return;
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(canvas_.row(y) + area.left * kBytes,
                saved_.data() + rowBytes * static_cast<size_t>(y - area.top), rowBytes);
}

void FrameComposer::BeginFrame(const GifFrame& frame) {
  if (hasCurrent_ && !currentArea_.empty()) {
    if (current_.disposal == kDisposeToBackground) Fill(currentArea_);
    if (current_.disposal == kDisposeToPrevious) Restore(currentArea_);
  }
  current_ = frame;
  currentArea_ = Clip(frame);
  hasCurrent_ = true;
  // Saved after the disposal above, so that it holds the canvas this frame is drawn on.
  if (frame.disposal == kDisposeToPrevious && !currentArea_.empty()) Save(currentArea_);
}

void FrameComposer::PutRow(int y, const uint8_t* indices) {
  const int canvasY = current_.top + y;
  if (!hasCurrent_ || y < 0 || canvasY >= currentArea_.bottom || currentArea_.empty()) return;
  uint8_t* out = canvas_.row(canvasY);
  const int transparent = current_.transparent;
  for (int x = currentArea_.left; x < currentArea_.right; ++x) {
    // The row starts at the frame's own left edge: with left 10, canvas column 12 takes
    // indices[2].
    const uint8_t index = indices[x - current_.left];
    if (index == transparent) continue;
    const ColourEntry& c = current_.colours[index];
    uint8_t* p = out + x * kBytes;
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
}

}  // namespace pixmere
