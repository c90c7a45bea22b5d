#pragma once

#include <gif_lib.h>

#include <cstdint>

#include "pictures/byte_source.h"

namespace pixmere {

// The bounds both GIF readers keep: a picture of more pixels than kGifMaxPixels is refused
// (256 MB at one byte per pixel); up to kGifFreePixels need no justification from the file's
// size; beyond it the screen must be coverable by the data: LZW codes of 12 bits give at most
// 4096 pixels each, about 2731 per byte.
inline constexpr uint64_t kGifMaxPixels = uint64_t{1} << 28;
inline constexpr uint64_t kGifFreePixels = uint64_t{1} << 24;
inline constexpr uint64_t kGifPixelsPerByte = 4096;

// The file's bytes as giflib reads them. Inside an image's data it also mends an end that comes
// too soon: giflib asks for the closing zero-length block after the last row and reports an error
// when it is missing, although that row has been decoded. Data blocks are a size byte and then
// that many bytes, and giflib reads them in that pattern; so a size byte that would run past the
// end of the file is cut to what is left (a trailer right after the data becomes the closing
// block), and the end of the file itself reads as one closing block. A file cut inside its data
// then fails only on the first row whose codes are missing.
struct GifInput {
  explicit GifInput(ByteSource& source) : reader(source) {}
  ByteReader reader;
  bool inImageData = false;  // set by the reader inside an image's data
  bool sizeByteNext = true;  // inside the image data: the next read is a block's size byte
  bool endGiven = false;     // the closing block standing for the end of the file was given
};

// giflib's input function over a GifInput in the file's UserData; never throws.
int ReadGifInput(GifFileType* gif, GifByteType* buffer, int length);

}  // namespace pixmere
