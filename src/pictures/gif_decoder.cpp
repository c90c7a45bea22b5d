// The GIF decoder: the first image of a GIF 87a or 89a file, through giflib, as an 8-bit picture
// of the logical screen's size. Called from any thread; each call has its own giflib handle.
//
// What the picture shows, and why:
// - Only the first image is decoded; the records after it are never read, so a huge animation
//   costs no more than its first frame.
// - The picture has the logical screen's size. Pixels the first image does not cover, and rows of
//   a truncated image that never arrived, take the background colour. An image reaching past the
//   screen is clipped. A screen of zero width or height (some encoders write one) takes the extent
//   of the first image instead.
// - Transparent pixels keep their own index, so they show the colour-table colour the author gave
//   them: the picture has no alpha, and this is what the first frames of the GIF test suites show
//   under their transparency.
// - The colour table is the image's local table when it has one, else the global one. The
//   background colour comes from the global table; with a local table it is looked up there, or
//   appended when the table has room, or the nearest local colour stands in for it.
// - Indices beyond the table (the data may use more bits than the table has) get black entries,
//   so every pixel indexes a real entry for whoever expands the picture later.
// - A file with no image, or with no colour table, fails. So does an image whose pixels would land
//   on the screen when not a single one of its rows decodes: an error says more than an empty
//   picture. A partly decoded image succeeds with the rest in the background colour.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/decoders.h"
#include "pictures/gif_input.h"

namespace pixmere {
namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

bool HasGifSignature(ByteSource& source) {
  if (!source.Rewind()) return false;
  uint8_t signature[6];
  ByteReader reader(source);
  return reader.Read(signature, sizeof signature) == sizeof signature &&
         (std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0);
}

// Reads records up to the first image descriptor (skipping extensions). False at the trailer, at
// a record that is none of these, or at the end of the data.
bool ReadUpToFirstImage(GifFileType* gif) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
  }
}

ColourEntry EntryOf(const GifColorType& colour) {
  ColourEntry entry;
  entry.blue = colour.Blue;
  entry.green = colour.Green;
  entry.red = colour.Red;
  return entry;
}

bool SameColour(const ColourEntry& a, const ColourEntry& b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

// The index standing for colour in table: an exact match, else a new entry when there is room,
// else the nearest entry.
uint8_t IndexForColour(std::vector<ColourEntry>& table, const ColourEntry& colour) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (SameColour(table[i], colour)) return static_cast<uint8_t>(i);
  }
  if (table.size() < 256) {
    table.push_back(colour);
    return static_cast<uint8_t>(table.size() - 1);
  }
  size_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < table.size(); ++i) {
    const int db = table[i].blue - colour.blue;
    const int dg = table[i].green - colour.green;
    const int dr = table[i].red - colour.red;
    const int distance = db * db + dg * dg + dr * dr;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// The image rows in the order the file stores them.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

bool DecodeGif(ByteSource& source, Picture& picture) {
  if (!HasGifSignature(source) || !source.Rewind()) return false;
  const uint64_t size = source.size();
  GifInput input(source);
  int error = 0;
  GifHandle gif(DGifOpen(&input, ReadGifInput, &error));
  if (!gif || !ReadUpToFirstImage(gif.get())) return false;
  input.inImageData = true;

  const GifImageDesc& image = gif->Image;
  const ColorMapObject* globalMap = gif->SColorMap;
  const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : globalMap;
  if (map == nullptr || map->ColorCount <= 0 || map->Colors == nullptr) return false;
  if (image.Left < 0 || image.Top < 0 || image.Width < 0 || image.Height < 0) return false;

  int screenWidth = gif->SWidth;
  int screenHeight = gif->SHeight;
  if (screenWidth <= 0 || screenHeight <= 0) {
    screenWidth = image.Left + image.Width;
    screenHeight = image.Top + image.Height;
  }
  if (screenWidth <= 0 || screenHeight <= 0) return false;
  const uint64_t screenPixels = static_cast<uint64_t>(screenWidth) * static_cast<uint64_t>(screenHeight);
  if (screenPixels > kGifMaxPixels) return false;
  if (screenPixels > kGifFreePixels && screenPixels / kGifPixelsPerByte > size) return false;
  // Rows are decoded even where they fall outside the screen; bound that work as well.
  if (static_cast<uint64_t>(image.Width) * static_cast<uint64_t>(image.Height) > kGifMaxPixels) return false;

  // The part of the image on the screen.
  const int visibleLeft = std::min(image.Left, screenWidth);
  const int visibleRight = std::min(image.Left + image.Width, screenWidth);
  const int visibleWidth = visibleRight - visibleLeft;
  const int visibleRows = std::clamp(screenHeight - image.Top, 0, image.Height);

  Picture decoded(Picture::Format::Gif, screenWidth, screenHeight, 8);
  std::vector<uint8_t> rowDecoded(static_cast<size_t>(visibleRows), 0);
  int rowsDone = 0;
  uint8_t maxIndex = 0;
  if (visibleWidth > 0 && visibleRows > 0) {
    // Whole rows on the screen are decoded in place; others go through a line of their own. A row
    // that fails halfway is painted over with the background below.
    const bool rowsFit = visibleWidth == image.Width;
    std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
    for (const int y : RowOrder(image.Height, image.Interlace)) {
      if (rowsDone == visibleRows) break;  // the rest would land below the screen
      const bool inPlace = rowsFit && y < visibleRows;
      GifPixelType* target = inPlace ? decoded.row(image.Top + y) + image.Left : line.data();
      if (DGifGetLine(gif.get(), target, image.Width) == GIF_ERROR) break;
      if (y >= visibleRows) continue;
      const GifPixelType* visible = target + (visibleLeft - image.Left);
      if (!inPlace) {
        std::memcpy(decoded.row(image.Top + y) + visibleLeft, visible, static_cast<size_t>(visibleWidth));
      }
      maxIndex = std::max(maxIndex, *std::max_element(visible, visible + visibleWidth));
      rowDecoded[static_cast<size_t>(y)] = 1;
      ++rowsDone;
    }
    if (rowsDone == 0) return false;
  }

  std::vector<ColourEntry>& table = decoded.colourTable();
  table.reserve(256);
  for (int i = 0; i < map->ColorCount && i < 256; ++i) table.push_back(EntryOf(map->Colors[i]));
  if (table.size() <= maxIndex) table.resize(static_cast<size_t>(maxIndex) + 1);

  const bool coversScreen = visibleLeft == 0 && visibleWidth == screenWidth && image.Top == 0 &&
                            visibleRows == screenHeight && rowsDone == visibleRows;
  if (!coversScreen) {
    const bool backgroundDefined = globalMap != nullptr && globalMap->Colors != nullptr &&
                                   gif->SBackGroundColor >= 0 &&
                                   gif->SBackGroundColor < globalMap->ColorCount;
    uint8_t background = 0;
    if (backgroundDefined && map == globalMap) {
      background = static_cast<uint8_t>(gif->SBackGroundColor);
    } else {
      const ColourEntry colour =
          backgroundDefined ? EntryOf(globalMap->Colors[gif->SBackGroundColor]) : ColourEntry{};
      background = IndexForColour(table, colour);
    }
    for (int y = 0; y < screenHeight; ++y) {
      uint8_t* row = decoded.row(y);
      const int imageRow = y - image.Top;
      const bool hasImage =
          imageRow >= 0 && imageRow < visibleRows && rowDecoded[static_cast<size_t>(imageRow)];
      if (!hasImage) {
        std::memset(row, background, static_cast<size_t>(screenWidth));
        continue;
      }
      std::memset(row, background, static_cast<size_t>(visibleLeft));
      std::memset(row + visibleRight, background, static_cast<size_t>(screenWidth - visibleRight));
    }
  }
  decoded.MakeInfoHeader();
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
