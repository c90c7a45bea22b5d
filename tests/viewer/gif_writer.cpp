/*
 * Encodes a GIF in memory through giflib and can then store it in a file. giflib hands its output
 * piece by piece to a callback, which appends it to the vector passed as user data. One flag
 * carries the first failure past the remaining steps to the close, so the caller gets either the
 * whole file or an empty vector.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <cstdio>

namespace pixmere::test {
namespace {

// giflib takes any count other than the requested length as a failed write.
int Write(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// Five colours give a table of 8, the last three black; giflib refuses sizes that are no power of
// two. The caller frees the map.
ColorMapObject* MapOf(const std::vector<GifRgb>& colours) {
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); ++i)
    entries[i] = GifColorType{colours[i][0], colours[i][1], colours[i][2]};
  return GifMakeMapObject(size, entries.data());
}

}  // namespace

std::vector<uint8_t> WriteGif(const GifSpec& layout) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Write, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  bool ok = true;
  ColorMapObject* global = MapOf(layout.colours);
  ok = EGifPutScreenDesc(gif, layout.width, layout.height, 8, layout.background, global) == GIF_OK;
  // giflib keeps its own copy, so this one goes whether or not the call succeeded.
  GifFreeMapObject(global);
  if (ok && layout.loopCount >= 0) {
    // The count is stored low byte first: 300 becomes 44, 1. Zero means endless.
    const GifByteType count[3] = {1, static_cast<GifByteType>(layout.loopCount & 0xFF),
                                  static_cast<GifByteType>(layout.loopCount >> 8)};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const GifFrameSpec& frame : layout.frames) {
    if (!ok) break;
    GraphicsControlBlock control;
    control.DisposalMode = frame.disposal;
    control.UserInputFlag = false;
    control.DelayTime = frame.delayCentiseconds;
    control.TransparentColor = frame.transparent;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK;
    ColorMapObject* local = frame.local.empty() ? nullptr : MapOf(frame.local);
    ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                local) == GIF_OK;
    if (local) GifFreeMapObject(local);
    // giflib takes interlaced rows in the order the file stores them.
    std::vector<int> rows;
    if (frame.interlaced) {
      // With 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < frame.height; y += kStep[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < frame.height; ++y) rows.push_back(y);
    }
    for (const int y : rows) {
      if (!ok) break;
      // Needs width x height indices; at width 40, row 2 is 80 to 119.
      std::vector<GifPixelType> line(frame.indices.begin() + static_cast<long>(y) * frame.width,
                                     frame.indices.begin() + static_cast<long>(y + 1) * frame.width);
      ok = EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
    }
  }
  // Runs after a failure too, because it releases the encoder.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::vector<uint8_t>();
}

bool WriteGifFile(const std::string& path, const GifSpec& layout) {
  const std::vector<uint8_t> bytes = WriteGif(layout);
  if (bytes.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that a short write still closes the file; buffered bytes may fail only
  // here.
  return std::fclose(file) == 0 && written;
}

}  // namespace pixmere::test
