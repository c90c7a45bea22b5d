/*
 * Walks a GIF's images through giflib's record calls, giving each frame's place and colours first
 * and its rows afterwards. After Open, a caller alternates NextFrame with up to frame.height calls
 * of ReadRow; rows left unread are passed over by the next NextFrame. rowsLeft_ carries that
 * position between calls, and the input's inImageData flag is switched along with it, so that the
 * mending of block sizes touches image data alone. Restart makes a new giflib handle but keeps the
 * screen size, background and loop count already found.
 */
#include "pictures/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "pictures/gif_input.h"

namespace pixmere {
namespace {

ColourEntry EntryOf(const GifColorType& colour) {
  ColourEntry entry;
  entry.blue = colour.Blue;
  entry.green = colour.Green;
  entry.red = colour.Red;
  return entry;
}

// The application block that makes a GIF loop: "NETSCAPE2.0" (or "ANIMEXTS1.0"), then a
// sub-block of 1 and the count, little-endian.
bool IsLoopingBlock(const GifByteType* block) {
  return block[0] == 11 &&
         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

}  // namespace

// The file's bytes as giflib reads them, the end of a frame's data mended as for a still.
struct GifFrameReader::Input : GifInput {
  using GifInput::GifInput;
};

GifFrameReader::GifFrameReader() = default;

GifFrameReader::~GifFrameReader() {
  Close();
}

void GifFrameReader::Close() {
  if (gif_) {
    int error = 0;
    DGifCloseFile(gif_, &error);
    gif_ = nullptr;
  }
  input_.reset();
}

bool GifFrameReader::OpenHandle() {
  Close();
  if (!source_->Rewind()) return false;
  uint8_t signature[6];
  {
    // The peek uses up the first six bytes, which giflib wants to read itself; hence the second
    // rewind before the handle is opened.
    ByteReader peek(*source_);
    if (peek.Read(signature, sizeof signature) != sizeof signature ||
        (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
      return false;
  }
  if (!source_->Rewind()) return false;
  input_ = std::make_unique<Input>(*source_);
  int error = 0;
  // ReadGifInput casts UserData straight back to GifInput*, so the pointer must have exactly that
  // type when it becomes a void*.
  gif_ = DGifOpen(static_cast<GifInput*>(input_.get()), ReadGifInput, &error);
  rowsLeft_ = 0;
  firstFrame_ = true;
  return gif_ != nullptr;
}

bool GifFrameReader::Open(ByteSource& source) {
  source_ = &source;
  if (!OpenHandle()) return false;
  screenWidth_ = gif_->SWidth;
  screenHeight_ = gif_->SHeight;
  const ColorMapObject* map = gif_->SColorMap;
  if (map && map->Colors && gif_->SBackGroundColor >= 0 && gif_->SBackGroundColor < map->ColorCount)
    background_ = EntryOf(map->Colors[gif_->SBackGroundColor]);
  return true;
}

bool GifFrameReader::Restart() {
  return source_ && OpenHandle();
}

bool GifFrameReader::NextFrame(GifFrame& frame) {
  if (!gif_) return false;
  // The next record starts only after this image's closing block; without the skip, compressed
  // data would be taken for a record type.
  if (rowsLeft_ > 0 && !SkipRows()) return false;
  input_->inImageData = false;
  frame = GifFrame();
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
    bool looping = false;
    if (block && code == GRAPHICS_EXT_FUNC_CODE) {
      GraphicsControlBlock control;
      // block[0] is the length and the fields start at block + 1. With several control blocks
      // before one image, the last readable one wins.
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        frame.disposal = control.DisposalMode;
        frame.delayCentiseconds = control.DelayTime;
        frame.transparent = control.TransparentColor;
      }
    } else if (block && code == APPLICATION_EXT_FUNC_CODE) {
      looping = IsLoopingBlock(block);
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
      if (looping && block && block[0] >= 3 && block[1] == 1) {
        // Sub-block bytes 3, 1, 44, 1 give 44 | 1 << 8 = 300 repetitions. Clearing looping lets
        // just the first such sub-block count.
        loopCount_ = block[2] | block[3] << 8;
        looping = false;
      }
    }
  }
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
  // The descriptor, any local colour table and the LZW code size have been read by now, so the
  // next byte giflib asks for is a block's size.
  input_->inImageData = true;
  input_->sizeByteNext = true;
  // giflib keeps a record of every image described; an animation must not grow by them.
  GifFreeSavedImages(gif_);
  gif_->SavedImages = nullptr;
  // giflib stores the next record at index ImageCount, so the count must return to 0 together with
  // the array. The colour table in gif_->Image is a separate copy and outlives the freed records.
  gif_->ImageCount = 0;

  const GifImageDesc& image = gif_->Image;
  if (image.Left < 0 || image.Top < 0 || image.Width <= 0 || image.Height <= 0 ||
      static_cast<uint64_t>(image.Width) * static_cast<uint64_t>(image.Height) > kGifMaxPixels)
    return false;
  if (firstFrame_ && (screenWidth_ <= 0 || screenHeight_ <= 0)) {
    screenWidth_ = image.Left + image.Width;
    screenHeight_ = image.Top + image.Height;
  }
  if (firstFrame_) {
    // A screen of 8192 x 8192 is 67108864 pixels, above the free limit; divided by 4096 that asks
    // for a file of at least 16384 bytes.
    const uint64_t screen = static_cast<uint64_t>(screenWidth_) * static_cast<uint64_t>(screenHeight_);
    if (screen == 0 || screen > kGifMaxPixels ||
        (screen > kGifFreePixels && screen / kGifPixelsPerByte > source_->size()))
      return false;
  }
  firstFrame_ = false;
  const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif_->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) return false;
  for (int i = 0; i < map->ColorCount && i < 256; ++i)
    frame.colours[static_cast<size_t>(i)] = EntryOf(map->Colors[i]);
  frame.left = image.Left;
  frame.top = image.Top;
  frame.width = image.Width;
  frame.height = image.Height;
  frame.interlaced = image.Interlace;
  if (frame.transparent >= 256) frame.transparent = -1;
  rowsLeft_ = image.Height;
  frameWidth_ = image.Width;
  return true;
}

bool GifFrameReader::ReadRow(uint8_t* line) {
  if (!gif_ || rowsLeft_ <= 0) return false;
  if (DGifGetLine(gif_, line, frameWidth_) == GIF_ERROR) {
    rowsLeft_ = 0;
    Close();  // the stream is lost: nothing after this row can be found
    return false;
  }
  // After its last row giflib has read the data's closing block: records follow.
  if (--rowsLeft_ == 0) input_->inImageData = false;
  return true;
}

bool GifFrameReader::SkipRows() {
  if (!gif_) return false;
  if (rowsLeft_ <= 0) return true;
  rowsLeft_ = 0;
  // The data blocks that follow are read as they stand; the decoder's state no longer matters.
  GifByteType* block = nullptr;
  // giflib returns a null block at the zero-length one that closes the data. In a file cut short,
  // ReadGifInput supplies that block once, so the loop still ends.
  do {
    if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
      Close();
      return false;
    }
  } while (block != nullptr);
  input_->inImageData = false;
  return true;
}

}  // namespace pixmere
