// The PNG decoder, through libspng: every colour type and depth as 8-bit RGBA (16-bit samples
// reduced to their high byte, tRNS as alpha, gamma left as stored, as the PNG suite's reference
// decodes are), then 24 bits when every pixel is opaque. Any thread; each call has its own
// context.
//
// The CRCs of the header and the image data are checked (a damaged one fails the picture, as a
// damaged critical chunk must); a picture its file cannot justify is refused before anything is allocated;
// ancillary chunks (text, profiles) may take no more than a few megabytes.

#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
constexpr size_t kAncillaryLimit = size_t{8} << 20;

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Called from inside libspng, which asks for exactly the bytes it needs.
int ReadInput(spng_ctx*, void* user, void* out, size_t length) {
  auto* reader = static_cast<ByteReader*>(user);
  return reader->Read(static_cast<uint8_t*>(out), length) == length ? 0 : SPNG_IO_EOF;
}

// libspng's RGBA in place as the picture's blue, green, red, alpha.
void SwapRedAndBlue(Picture& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    uint8_t* p = picture.row(y);
    for (int x = 0; x < picture.width(); ++x, p += 4) std::swap(p[0], p[2]);
  }
}

}  // namespace

bool DecodePng(ByteSource& source, Picture& picture) {
  picture = Picture();
  if (source.size() == 0 || !source.Rewind()) return false;
  const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) return false;
  spng_ctx* png = context.get();
  ByteReader reader(source);
  // No chunk is longer than the file, and the chunks libspng keeps (text, profiles, inflated ones
  // too) take no more than the file or a few megabytes. libspng wants the second no smaller than
  // the first.
  const size_t chunkLimit = static_cast<size_t>(std::min<uint64_t>(source.size(), INT32_MAX));
  if (spng_set_png_stream(png, ReadInput, &reader) != 0 ||
      spng_set_chunk_limits(png, chunkLimit, std::max(chunkLimit, kAncillaryLimit)) != 0)
    return false;

  spng_ihdr header{};
  if (spng_get_ihdr(png, &header) != 0) return false;
  const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
  size_t bytes = 0;
  if (pixels == 0 || pixels > kMaxPixels || header.width > INT32_MAX / 4 || header.height > INT32_MAX ||
      spng_decoded_image_size(png, SPNG_FMT_RGBA8, &bytes) != 0 || bytes != pixels * 4 ||
      bytes >= DecodeBudget(source.size()))
    return false;

  // libspng's rows have no padding, and neither have 32-bit rows: it decodes into the picture.
  Picture decoded(Picture::Format::Png, static_cast<int>(header.width), static_cast<int>(header.height), 32);
  if (decoded.stride() * header.height != bytes ||
      spng_decode_image(png, decoded.bits(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
    return false;
  // libspng stops once the image data is inflated, before the CRC of its last chunk: reading on
  // checks it. Whatever else may follow (a missing end, damaged text) does not touch the pixels.
  if (spng_decode_chunks(png) == SPNG_ECHUNK_CRC) return false;
  SwapRedAndBlue(decoded);
  decoded.DropOpaqueAlpha();
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
