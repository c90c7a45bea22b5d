// The AVIF decoder, through libavif (and the AV1 decoder it is built with): the primary picture
// of the file, converted to 8-bit BGR or BGRA with straight alpha, then shown as the container
// says: cropped by its clean aperture here, then rotated and mirrored, in that order, by the
// loader (the turn and the mirror reported as an orientation, which "Apply Orientation" governs). Any thread;
// each call has its own decoder, limited to one thread of its own.
//
// The container is read where libavif asks (its boxes may come in any order): forward by
// skipping, backward by reading again from the start, so only what it asks for is ever held.

#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

// libavif's reads as a ByteSource read front to back.
struct SourceIo {
  avifIO io;  // first: libavif hands this back
  ByteSource* source;
  std::optional<ByteReader> reader;
  std::vector<uint8_t> buffer;
};

avifResult ReadAt(avifIO* io, uint32_t readFlags, uint64_t offset, size_t size, avifROData* out) {
  auto* own = reinterpret_cast<SourceIo*>(io);
  if (readFlags != 0) return AVIF_RESULT_IO_ERROR;
  const uint64_t fileSize = own->source->size();
  if (offset > fileSize) return AVIF_RESULT_IO_ERROR;
  size = static_cast<size_t>(std::min<uint64_t>(size, fileSize - offset));
  if (!own->reader || own->reader->position() > offset) {
    if (!own->source->Rewind()) return AVIF_RESULT_IO_ERROR;
    own->reader.emplace(*own->source);
  }
  own->reader->Skip(offset - own->reader->position());
  try {
    own->buffer.resize(size);
  } catch (...) {
    return AVIF_RESULT_OUT_OF_MEMORY;
  }
  own->buffer.resize(own->reader->Read(own->buffer.data(), size));
  out->data = own->buffer.data();
  out->size = own->buffer.size();
  return AVIF_RESULT_OK;
}

void NoDestroy(avifIO*) {}

// What one pixel costs, counted against the file's budget: the AV1 decoder's planes (two bytes a
// sample past 8 bits; chroma as subsampled; alpha), the picture, and its turned copy when the
// container turns it.
uint64_t BytesPerPixel(const avifDecoder& decoder) {
  const avifImage& image = *decoder.image;
  const uint64_t sample = image.depth > 8 ? 2 : 1;
  uint64_t quarters = 4;  // luma, in quarters of a byte per pixel
  switch (image.yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444:
      quarters += 8;
      break;
    case AVIF_PIXEL_FORMAT_YUV422:
      quarters += 4;
      break;
    case AVIF_PIXEL_FORMAT_YUV420:
      quarters += 2;
      break;
    default:
      break;
  }
  if (decoder.alphaPresent) quarters += 4;
  // libavif takes the AV1 decoder's planes without copying them; a quarter more for its own.
  const uint64_t planes = (sample * quarters * 5 + 15) / 16;
  const uint64_t picture = decoder.alphaPresent ? 4 : 3;
  const bool turned =
      image.transformFlags & (AVIF_TRANSFORM_CLAP | AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR);
  // One byte more for what the AV1 decoder keeps besides (a 4:4:4 photograph measured 7.2 bytes).
  return planes + picture * (turned ? 2 : 1) + 1;
}

// The clean aperture as a rectangle of whole pixels: its size, centred on the picture's centre
// moved by its offsets. libavif's own conversion refuses negative offsets, which the format
// allows (the aperture need only lie inside the picture). False for one that does not.
bool CropOf(const avifCleanApertureBox& clap, uint32_t width, uint32_t height, avifCropRect& crop) {
  const auto ratio = [](uint32_t n, uint32_t d, bool signedN) {
    return d == 0 ? -1e18
                  : (signedN ? static_cast<double>(static_cast<int32_t>(n)) : static_cast<double>(n)) / d;
  };
  const double w = ratio(clap.widthN, clap.widthD, false), h = ratio(clap.heightN, clap.heightD, false);
  const double x = (width - w) / 2 + ratio(clap.horizOffN, clap.horizOffD, true);
  const double y = (height - h) / 2 + ratio(clap.vertOffN, clap.vertOffD, true);
  if (!(w >= 1 && h >= 1 && x >= 0 && y >= 0 && x + w <= width && y + h <= height)) return false;
  crop.x = static_cast<uint32_t>(x);
  crop.y = static_cast<uint32_t>(y);
  crop.width = static_cast<uint32_t>(w);
  crop.height = static_cast<uint32_t>(h);
  return true;
}

struct DecoderDestroy {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// The container's turn (irot: quarter turns anticlockwise) and then mirror (imir mode 0: top and
// bottom exchanged; 1: left and right; -1: none) as the one EXIF orientation that does the same,
// for the loader to apply as it does every format's.
int OrientationOf(int quarterTurns, int mirrorMode) {
  static constexpr int kOrientations[3][4] = {
      {1, 8, 3, 6},  // turned only
      {4, 5, 2, 7},  // then top and bottom exchanged
      {2, 7, 4, 5},  // then left and right exchanged
  };
  return kOrientations[std::clamp(mirrorMode, -1, 1) + 1][quarterTurns & 3];
}

}  // namespace

bool DecodeAvif(ByteSource& source, Picture& picture) {
  picture = Picture();
  if (source.size() == 0 || !source.Rewind()) return false;
  const std::unique_ptr<avifDecoder, DecoderDestroy> decoder(avifDecoderCreate());
  if (!decoder) return false;
  SourceIo io{};
  io.io.destroy = NoDestroy;
  io.io.read = ReadAt;
  io.io.sizeHint = source.size();
  io.io.persistent = AVIF_FALSE;
  io.source = &source;
  decoder->maxThreads = 1;
  // A clean aperture libavif deems invalid (a negative offset) is still the author's crop.
  decoder->strictFlags = AVIF_STRICT_DISABLED;
  const uint64_t budget = DecodeBudget(source.size());
  // No picture is smaller than 4 bytes a pixel with its planes, whatever the file says.
  decoder->imageSizeLimit =
      static_cast<uint32_t>(std::min<uint64_t>(budget / 4, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
  avifDecoderSetIO(decoder.get(), &io.io);
  if (avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) return false;
  const avifImage* header = decoder->image;
  if (header->width == 0 || header->height == 0 ||
      static_cast<uint64_t>(header->width) * header->height * BytesPerPixel(*decoder) >= budget)
    return false;
  if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) return false;
  avifImage* image = decoder->image;

  const bool alpha = image->alphaPlane != nullptr;
  Picture decoded(Picture::Format::Avif, static_cast<int>(image->width), static_cast<int>(image->height),
                  alpha ? 32 : 24);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
  rgb.depth = 8;
  rgb.alphaPremultiplied = AVIF_FALSE;
  rgb.pixels = decoded.bits();
  rgb.rowBytes = static_cast<uint32_t>(decoded.stride());
  if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK) return false;

  if (image->transformFlags & AVIF_TRANSFORM_CLAP) {
    avifCropRect crop;
    if (CropOf(image->clap, image->width, image->height, crop) &&
        (crop.width != image->width || crop.height != image->height)) {
      Picture cropped(decoded.format(), static_cast<int>(crop.width), static_cast<int>(crop.height),
                      decoded.bitsPerPixel());
      const size_t bytes = static_cast<size_t>(decoded.bitsPerPixel() / 8);
      for (uint32_t y = 0; y < crop.height; ++y)
        std::memcpy(cropped.row(static_cast<int>(y)),
                    decoded.row(static_cast<int>(crop.y + y)) + crop.x * bytes, crop.width * bytes);
      decoded = std::move(cropped);
    }
  }
  const int turns = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle % 4 : 0;
  const int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? image->imir.mode : -1;
  decoded.setOrientation(OrientationOf(turns, mirror));
  decoded.DropOpaqueAlpha();
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
