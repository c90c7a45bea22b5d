// libFuzzer target: DecodeGif over arbitrary bytes, then the decoded picture's invariants, and,
// where giflib's own whole-file reader also reads the file, the first image compared with its
// raster: every screen pixel the image covers has the image's colour (black for an index past the
// image's table).

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "picture_invariants.h"
#include "pictures/decoders.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

int Read(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<Input*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), input->size - input->offset);
  std::memcpy(buffer, input->data + input->offset, count);
  input->offset += count;
  return static_cast<int>(count);
}

std::array<int, 3> Colour(const pixmere::Picture& picture, int x, int y) {
  const pixmere::ColourEntry& entry = picture.colourTable()[picture.row(y)[x]];
  return {entry.red, entry.green, entry.blue};
}

// Compares the picture with giflib's reading of the whole file, when that succeeds on a first
// image small enough to read again quickly.
void CompareWithSlurp(const uint8_t* data, size_t size, const pixmere::Picture& picture) {
  Input input{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, Read, &error);
  if (!gif) return;
  // The screen's size is what the decoder used unless it was zero (then the image's extent).
  if (gif->SWidth > 0 && gif->SHeight > 0 && static_cast<long>(gif->SWidth) * gif->SHeight <= (1 << 20) &&
      DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
    const SavedImage& first = gif->SavedImages[0];
    const GifImageDesc& desc = first.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    pixmere::fuzz::Require(picture.width() == gif->SWidth && picture.height() == gif->SHeight);
    for (int y = 0; y < picture.height() && map; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const bool inside =
            x >= desc.Left && x < desc.Left + desc.Width && y >= desc.Top && y < desc.Top + desc.Height;
        if (!inside) continue;
        const int index = first.RasterBits[(y - desc.Top) * desc.Width + (x - desc.Left)];
        const std::array<int, 3> got = Colour(picture, x, y);
        if (index < map->ColorCount) {
          const GifColorType& want = map->Colors[index];
          pixmere::fuzz::Require(got == (std::array<int, 3>{want.Red, want.Green, want.Blue}));
        } else {
          pixmere::fuzz::Require(got == (std::array<int, 3>{0, 0, 0}));
        }
      }
    }
  }
  DGifCloseFile(gif, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixmere::Picture picture;
  if (!pixmere::DecodeGif(data, size, picture)) return 0;
  pixmere::fuzz::CheckPicture(picture);
  CompareWithSlurp(data, size, picture);
  return 0;
}
