#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pictures/byte_source.h"
#include "pictures/picture.h"

// The frames of a GIF animation, read front to back one at a time, through giflib: the records
// before each image (its graphic control block, the looping block) and the image's rows in the
// order the file stores them. Nothing of a frame is kept once the next is read, so an animation
// of any length costs one frame's colour table and a row. The source must stay open for as long
// as the reader reads it. One thread at a time.

struct GifFileType;

namespace pixmere {

// How a frame leaves the screen before the next is drawn; anything else keeps it.
inline constexpr int kDisposeToBackground = 2;
inline constexpr int kDisposeToPrevious = 3;

struct GifFrame {
  // Where the image lies on the logical screen (it may reach past it).
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  // From its graphic control block: how it leaves the screen (0 and 1 keep it, 2 clears its area
  // to the background, 3 restores what was there), its delay in hundredths of a second, and its
  // transparent index (-1: none).
  int disposal = 0;
  int delayCentiseconds = 0;
  int transparent = -1;
  // The image's colour table, else the file's; indices past its end are black.
  std::array<ColourEntry, 256> colours{};
};

class GifFrameReader {
 public:
  struct Input;

  GifFrameReader();
  ~GifFrameReader();
  GifFrameReader(const GifFrameReader&) = delete;
  GifFrameReader& operator=(const GifFrameReader&) = delete;

  // Starts at the source's first byte: the signature and the screen. False for no GIF, or for a
  // screen no file of this size could justify.
  bool Open(ByteSource& source);
  // Back to the first frame, for another loop.
  bool Restart();

  // The logical screen; a screen of zero width or height (some encoders write one) takes the
  // extent of the first image.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  // The background colour the file names, black without one.
  ColourEntry background() const { return background_; }
  // The NETSCAPE2.0 looping block's count as far as read: -1 for none (play once), 0 for ever,
  // else the repetitions after the first play.
  int loopCount() const { return loopCount_; }

  // Reads up to the next image and its descriptor. False at the trailer, at the end of the data,
  // at a damaged record, or for an image larger than any screen.
  bool NextFrame(GifFrame& frame);
  // The next row of the frame just read, in file order (interlaced rows come in their passes),
  // frame.width indices into line. False when its data is damaged or ends early.
  bool ReadRow(uint8_t* line);
  // Passes over the rows of the frame not read, without decoding them.
  bool SkipRows();

 private:
  void Close();
  bool OpenHandle();

  ByteSource* source_ = nullptr;
  std::unique_ptr<Input> input_;
  GifFileType* gif_ = nullptr;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  ColourEntry background_;
  int loopCount_ = -1;
  int rowsLeft_ = 0;
  int frameWidth_ = 0;
  bool firstFrame_ = true;
};

}  // namespace pixmere
