/*
 * Feeds giflib from a byte reader: bytes pass unchanged outside image data, while inside it
 * sizeByteNext tracks whether a size or a block's body is due.
 */
#include "pictures/gif_input.h"

#include <algorithm>

namespace pixmere {

int ReadGifInput(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  if (length <= 0) return 0;
  const uint64_t left = input->reader.left();
  const size_t count = input->reader.Read(buffer, static_cast<size_t>(length));
  if (!input->inImageData) return static_cast<int>(count);
  if (input->sizeByteNext && length == 1) {
    if (count == 0) {
      if (input->endGiven) return 0;
      input->endGiven = true;
      buffer[0] = 0;
      return 1;
    }
    // left still counts this byte: a size of 200 with 51 left becomes 50.
    buffer[0] = static_cast<GifByteType>(std::min<uint64_t>(buffer[0], left - 1));
    input->sizeByteNext = buffer[0] == 0;
    return 1;
  }
  input->sizeByteNext = true;
  return static_cast<int>(count);
}

}  // namespace pixmere
