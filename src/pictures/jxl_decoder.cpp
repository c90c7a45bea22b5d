// The JPEG XL decoder, through libjxl: the first frame as shown (its orientation applied by
// libjxl), as 8-bit RGB or RGBA with straight alpha, in the rows of the picture. The file is fed
// a chunk at a time; what libjxl has not taken of one is kept and handed again with the next.
// Any thread; each call has its own decoder, on the calling thread alone.

#include <jxl/decode.h>

#include <cstdint>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

// libjxl holds the picture in floating-point planes while it decodes, besides ours.
constexpr uint64_t kOwnBytesPerPixel = 16;

struct DecoderDestroy {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

void SwapRedAndBlue(Picture& picture) {
  const int bytes = picture.bitsPerPixel() / 8;
  for (int y = 0; y < picture.height(); ++y) {
    uint8_t* p = picture.row(y);
    for (int x = 0; x < picture.width(); ++x, p += bytes) std::swap(p[0], p[2]);
  }
}

// Linear samples to sRGB's transfer curve, alpha left alone.
void ToSrgbCurve(Picture& picture) {
  uint8_t curve[256];
  for (int v = 0; v < 256; ++v) {
    const double l = v / 255.0;
    const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    curve[v] = static_cast<uint8_t>(std::lround(s * 255));
  }
  const int bytes = picture.bitsPerPixel() / 8;
  for (int y = 0; y < picture.height(); ++y) {
    uint8_t* p = picture.row(y);
    for (int x = 0; x < picture.width(); ++x, p += bytes) p[0] = curve[p[0]], p[1] = curve[p[1]], p[2] = curve[p[2]];
  }
}

}  // namespace

bool DecodeJxl(ByteSource& source, Picture& picture) {
  picture = Picture();
  if (source.size() == 0 || !source.Rewind()) return false;
  const std::unique_ptr<JxlDecoder, DecoderDestroy> owner(JxlDecoderCreate(nullptr));
  JxlDecoder* jxl = owner.get();
  if (!jxl || JxlDecoderSubscribeEvents(jxl, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(jxl, JXL_TRUE) != JXL_DEC_SUCCESS)
    return false;
  const uint64_t budget = DecodeBudget(source.size());
  std::vector<uint8_t> pending;  // what libjxl has not taken yet, and the next chunk
  Picture decoded;
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
  bool closed = false;
  bool linear = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(jxl);
    switch (status) {
      case JXL_DEC_NEED_MORE_INPUT: {
        const size_t left = JxlDecoderReleaseInput(jxl);
        if (closed) return false;  // a cut file
        pending.erase(pending.begin(), pending.end() - static_cast<long>(left));
        const std::span<const uint8_t> chunk = source.Next();
        pending.insert(pending.end(), chunk.begin(), chunk.end());
        if (JxlDecoderSetInput(jxl, pending.data(), pending.size()) != JXL_DEC_SUCCESS) return false;
        if (chunk.empty()) {
          JxlDecoderCloseInput(jxl);
          closed = true;
        }
        break;
      }
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo info;
        if (JxlDecoderGetBasicInfo(jxl, &info) != JXL_DEC_SUCCESS || info.xsize == 0 || info.ysize == 0 ||
            info.xsize > INT32_MAX / 4 || info.ysize > INT32_MAX)
          return false;
        const bool alpha = info.alpha_bits > 0;
        const uint64_t pixels = static_cast<uint64_t>(info.xsize) * info.ysize;
        if (pixels * (kOwnBytesPerPixel + (alpha ? 4 : 3)) >= budget) return false;
        format.num_channels = alpha ? 4 : 3;
        decoded = Picture(Picture::Format::Jxl, static_cast<int>(info.xsize), static_cast<int>(info.ysize),
                          alpha ? 32 : 24);
        break;
      }
      case JXL_DEC_COLOR_ENCODING: {
        // libjxl gives sRGB for pictures coded in its own colour space, and others as stored: one
        // stored with linear samples is brought to sRGB's curve here.
        JxlColorEncoding stored;
        linear = JxlDecoderGetColorAsEncodedProfile(jxl, &format, JXL_COLOR_PROFILE_TARGET_DATA, &stored) ==
                     JXL_DEC_SUCCESS &&
                 stored.transfer_function == JXL_TRANSFER_FUNCTION_LINEAR;
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        size_t size = 0;
        if (decoded.isEmpty() || JxlDecoderImageOutBufferSize(jxl, &format, &size) != JXL_DEC_SUCCESS ||
            size > decoded.stride() * static_cast<size_t>(decoded.height()) ||
            JxlDecoderSetImageOutBuffer(jxl, &format, decoded.bits(), size) != JXL_DEC_SUCCESS)
          return false;
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        // The first frame of an animation is the picture; the rest is not read.
        SwapRedAndBlue(decoded);
        if (linear) ToSrgbCurve(decoded);
        decoded.DropOpaqueAlpha();
        picture = std::move(decoded);
        return true;
      default:  // an error, or an end without a frame
        return false;
    }
  }
}

}  // namespace pixmere
