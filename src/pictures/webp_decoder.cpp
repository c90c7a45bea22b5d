// The WebP decoder, through libwebp's incremental decoder: a still picture, lossy or lossless,
// fed a chunk of the file at a time and decoded straight into the picture's rows: 24 bits, or 32
// with straight alpha when the file says it has alpha and a pixel is not opaque. Of an animation,
// the first frame (webp_container.h), which the grid, the wallpaper and the thumbnails show and
// the image view plays from. A still picture's EXIF orientation is reported for the loader to
// apply. Any thread; each call has its own decoder.

#include <webp/decode.h>

#include <memory>
#include <span>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"
#include "pictures/webp_container.h"

namespace pixmere {
namespace {

// More than the RIFF header and the first chunk's header, which say the size and the kind.
constexpr size_t kHeaderBytes = 64;

struct DecoderDelete {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

}  // namespace

bool DecodeWebp(ByteSource& source, Picture& picture) {
  picture = Picture();
  if (source.size() == 0 || !source.Rewind()) return false;
  // The first chunks until they say what the picture is (one chunk of a file always does).
  std::vector<uint8_t> head;
  WebPBitstreamFeatures features;
  VP8StatusCode status = VP8_STATUS_NOT_ENOUGH_DATA;
  while (status == VP8_STATUS_NOT_ENOUGH_DATA && head.size() < kHeaderBytes) {
    const std::span<const uint8_t> chunk = source.Next();
    if (chunk.empty()) return false;
    head.insert(head.end(), chunk.begin(), chunk.end());
    status = WebPGetFeatures(head.data(), head.size(), &features);
  }
  if (status == VP8_STATUS_OK && features.has_animation) return DecodeWebpFirstFrame(source, picture);
  if (status != VP8_STATUS_OK || features.width <= 0 || features.height <= 0) return false;

  const bool alpha = features.has_alpha != 0;
  const uint64_t pictureBytes =
      Picture::StrideFor(features.width, alpha ? 32 : 24) * static_cast<uint64_t>(features.height);
  // A lossless picture is decoded whole into libwebp's own ARGB pixels first; a lossy one a few
  // rows at a time.
  const uint64_t ownBytes = features.format == 1
                                ? 64 * static_cast<uint64_t>(features.width)
                                : 4 * static_cast<uint64_t>(features.width) * features.height;
  if (pictureBytes + ownBytes >= DecodeBudget(source.size())) return false;

  Picture decoded(Picture::Format::Webp, features.width, features.height, alpha ? 32 : 24);
  const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(WebPINewRGB(
      alpha ? MODE_BGRA : MODE_BGR, decoded.bits(), decoded.stride() * static_cast<size_t>(decoded.height()),
      static_cast<int>(decoded.stride())));
  if (!decoder) return false;
  status = WebPIAppend(decoder.get(), head.data(), head.size());
  head = {};
  while (status == VP8_STATUS_SUSPENDED) {
    const std::span<const uint8_t> chunk = source.Next();
    if (chunk.empty()) break;
    status = WebPIAppend(decoder.get(), chunk.data(), chunk.size());
  }
  if (status != VP8_STATUS_OK) return false;
  decoded.DropOpaqueAlpha();
  decoded.setOrientation(WebpOrientation(source));
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
