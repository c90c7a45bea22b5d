/*
 * Composes the first frame of an animated WebP and looks up a still one's EXIF orientation. The
 * frame path checks the size in the head against the decode budget before it loads the whole file,
 * then copies the composed canvas out. The orientation path walks the chunks and reads no picture
 * data. Both rewind the source first, so neither depends on where an earlier read stopped.
 */
#include "pictures/webp_container.h"

#include <webp/demux.h>

#include <cstring>

#include "pictures/decode_budget.h"
#include "pictures/exif_orientation.h"

namespace pixmere {
namespace {

// An EXIF block with the orientation in its first directory is small; a larger chunk is read no
// further than this.
constexpr uint32_t kExifBytesRead = 64 * 1024;
// VP8X flag: the file has an EXIF chunk.
constexpr uint8_t kExifFlag = 0x08;

struct AnimDecoderDelete {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// A short read also gives an empty result, so a caller never gets part of a file.
std::vector<uint8_t> ReadWholeWebp(ByteSource& source, uint64_t extraBytes) {
  const uint64_t size = source.size();
  if (size == 0 || size + extraBytes >= DecodeBudget(size) || !source.Rewind()) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  ByteReader reader(source);
  if (reader.Read(bytes.data(), bytes.size()) != bytes.size()) return {};
  return bytes;
}

bool DecodeWebpFirstFrame(ByteSource& source, Picture& picture) {
  picture = Picture();
  // The canvas size first, from the head of the file: libwebp allocates two canvases for it.
  uint8_t head[64];
  if (!source.Rewind()) return false;
  const size_t got = ByteReader(source).Read(head, sizeof head);
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(head, got, &features) != VP8_STATUS_OK || !features.has_animation ||
      features.width <= 0 || features.height <= 0)
    return false;
  const uint64_t pixels = static_cast<uint64_t>(features.width) * static_cast<uint64_t>(features.height);
  // Twelve bytes a pixel: four for each of libwebp's two canvases and four for the picture copied
  // out. A 1000 x 500 canvas thus reserves 6,000,000 bytes beside the file itself.
  const std::vector<uint8_t> bytes = ReadWholeWebp(source, pixels * (4 + 4 + 4));
  if (bytes.empty()) return false;

  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  // This only points into bytes, which must outlive the decoder; being declared earlier, it is
  // destroyed later.
  const WebPData data{bytes.data(), bytes.size()};
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info;
  // The budget was worked out from the head, so a canvas of another size is refused.
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
      uint64_t{info.canvas_width} * info.canvas_height != pixels)
    return false;
  uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) return false;
  Picture decoded(Picture::Format::Webp, static_cast<int>(info.canvas_width),
                  static_cast<int>(info.canvas_height), 32);
  // The decoder owns frame and packs its rows without padding, so they are copied one by one into
  // the picture's own rows while the decoder lives.
  const size_t rowBytes = size_t{info.canvas_width} * 4;
  for (int y = 0; y < decoded.height(); ++y) std::memcpy(decoded.row(y), frame + rowBytes * y, rowBytes);
  decoded.DropOpaqueAlpha();
  picture = std::move(decoded);
  return true;
}

int WebpOrientation(ByteSource& source) {
  if (!source.Rewind()) return kUpright;
  ByteReader reader(source);
  uint8_t header[12];
  if (reader.Read(header, sizeof header) != sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WEBP", 4) != 0)
    return kUpright;
  bool first = true;
  for (;;) {
    uint8_t chunk[8];
    if (reader.Read(chunk, sizeof chunk) != sizeof chunk) return kUpright;
    const uint32_t size = Le32(chunk + 4);
    // Chunks are padded to an even length: size 5 takes 6 bytes. In 64 bits the largest size
    // cannot wrap to 0.
    const uint64_t padded = uint64_t{size} + (size & 1);
    if (first) {
      // Only the extended format (VP8X first) has EXIF, and its flags say whether it is there.
      uint8_t flags = 0;
      if (std::memcmp(chunk, "VP8X", 4) != 0 || size < 1 || reader.Read(&flags, 1) != 1 ||
          !(flags & kExifFlag))
        return kUpright;
      reader.Skip(padded - 1);
      first = false;
      continue;
    }
    if (std::memcmp(chunk, "EXIF", 4) == 0) {
      std::vector<uint8_t> exif(std::min<uint32_t>(size, kExifBytesRead));
      // A file cut short leaves only the bytes really read.
      exif.resize(reader.Read(exif.data(), exif.size()));
      return ExifOrientation(exif);
    }
    if (reader.left() < padded) return kUpright;
    reader.Skip(padded);
  }
}

}  // namespace pixmere
