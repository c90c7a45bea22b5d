// The JPEG XL decoder, through libjxl: the first frame as stored, its orientation reported for the
// loader to apply as it does every format's (libjxl's values are EXIF's), as 8-bit RGB or RGBA
// with straight alpha, in the rows of the picture. The file is fed a chunk at a time; what libjxl
// has not taken of one is kept and handed again with the next.
// Any thread; each call has its own decoders, on the calling thread alone.
//
// libjxl keeps its own planes of the picture, whose cost depends on how the file was made: a
// photograph in its own colour space without alpha is decoded a group at a time, anything else
// holds floating-point planes of every layer the first frame is composed of. A first pass over
// the frame headers alone (no pixels decoded) counts those layers, so that the whole cost can be
// weighed against what the file justifies before anything is allocated.

#include <jxl/decode.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

// Bytes a pixel of libjxl's own, measured over the conformance cases with some room: a photograph
// in libjxl's colour space without extra channels; else the first layer, and each further one.
constexpr uint64_t kStreamedBytesPerPixel = 4;
constexpr uint64_t kFirstLayerBytesPerPixel = 64;
constexpr uint64_t kFurtherLayerBytesPerPixel = 12;

struct DecoderDestroy {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroy>;

// The source handed to a decoder a chunk at a time, keeping what it has not taken.
class Feed {
 public:
  explicit Feed(ByteSource& source) : source_(source) {}
  // After JXL_DEC_NEED_MORE_INPUT; false when there is no more to give (a cut file).
  bool More(JxlDecoder* jxl) {
    const size_t left = JxlDecoderReleaseInput(jxl);
    if (closed_) return false;
    pending_.erase(pending_.begin(), pending_.end() - static_cast<long>(left));
    const std::span<const uint8_t> chunk = source_.Next();
    pending_.insert(pending_.end(), chunk.begin(), chunk.end());
    if (JxlDecoderSetInput(jxl, pending_.data(), pending_.size()) != JXL_DEC_SUCCESS) return false;
    if (chunk.empty()) {
      JxlDecoderCloseInput(jxl);
      closed_ = true;
    }
    return true;
  }

 private:
  ByteSource& source_;
  std::vector<uint8_t> pending_;
  bool closed_ = false;
};

struct Outline {
  JxlBasicInfo info{};
  int layers = 0;  // frames up to and with the first one shown
};

// The basic information and the layers of the first frame shown, from the headers alone.
bool ReadOutline(ByteSource& source, Outline& outline) {
  if (!source.Rewind()) return false;
  const Decoder owner(JxlDecoderCreate(nullptr));
  JxlDecoder* jxl = owner.get();
  // Both passes keep the stored orientation, so that they tell the same size.
  if (!jxl || JxlDecoderSetCoalescing(jxl, JXL_FALSE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(jxl, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(jxl, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) != JXL_DEC_SUCCESS)
    return false;
  Feed feed(source);
  for (;;) {
    switch (JxlDecoderProcessInput(jxl)) {
      case JXL_DEC_NEED_MORE_INPUT:
        if (!feed.More(jxl)) return false;
        break;
      case JXL_DEC_BASIC_INFO:
        if (JxlDecoderGetBasicInfo(jxl, &outline.info) != JXL_DEC_SUCCESS) return false;
        break;
      case JXL_DEC_FRAME: {
        JxlFrameHeader header;
        if (JxlDecoderGetFrameHeader(jxl, &header) != JXL_DEC_SUCCESS) return false;
        ++outline.layers;
        if (header.duration > 0 || header.is_last) return true;
        break;
      }
      default:
        return false;
    }
  }
}

uint64_t OwnBytesPerPixel(const Outline& outline) {
  if (!outline.info.uses_original_profile && outline.info.num_extra_channels == 0 && outline.layers == 1)
    return kStreamedBytesPerPixel;
  return kFirstLayerBytesPerPixel + kFurtherLayerBytesPerPixel * static_cast<uint64_t>(outline.layers - 1);
}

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
    for (int x = 0; x < picture.width(); ++x, p += bytes)
      p[0] = curve[p[0]], p[1] = curve[p[1]], p[2] = curve[p[2]];
  }
}

}  // namespace

bool DecodeJxl(ByteSource& source, Picture& picture) {
  picture = Picture();
  Outline outline;
  if (source.size() == 0 || !ReadOutline(source, outline)) return false;
  const JxlBasicInfo& info = outline.info;
  if (info.xsize == 0 || info.ysize == 0 || info.xsize > INT32_MAX / 4 || info.ysize > INT32_MAX)
    return false;
  const bool alpha = info.alpha_bits > 0;
  const uint64_t pixels = static_cast<uint64_t>(info.xsize) * info.ysize;
  if (pixels * (OwnBytesPerPixel(outline) + (alpha ? 4 : 3)) >= DecodeBudget(source.size())) return false;

  if (!source.Rewind()) return false;
  const Decoder owner(JxlDecoderCreate(nullptr));
  JxlDecoder* jxl = owner.get();
  if (!jxl ||
      JxlDecoderSubscribeEvents(jxl, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(jxl, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(jxl, JXL_TRUE) != JXL_DEC_SUCCESS)
    return false;
  Feed feed(source);
  Picture decoded;
  const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
  bool linear = false;
  for (;;) {
    switch (JxlDecoderProcessInput(jxl)) {
      case JXL_DEC_NEED_MORE_INPUT:
        if (!feed.More(jxl)) return false;
        break;
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo again;
        // The same file read again must say the same.
        if (JxlDecoderGetBasicInfo(jxl, &again) != JXL_DEC_SUCCESS || again.xsize != info.xsize ||
            again.ysize != info.ysize || again.alpha_bits != info.alpha_bits)
          return false;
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
        if (info.orientation >= 1 && info.orientation <= 8)
          decoded.setOrientation(static_cast<int>(info.orientation));
        picture = std::move(decoded);
        return true;
      default:  // an error, or an end without a frame
        return false;
    }
  }
}

}  // namespace pixmere
