/*
 * Plays an animated WebP from memory. OpenWebpAnimation checks the head of the file, reads it
 * whole, sets up libwebp's decoder and draws the first frame before it hands the animation out.
 * Each Advance then draws one more frame, starting the decoder over when a play has ended and
 * another is due. Draw blends the decoded frame over the background onto the canvas and sets the
 * delay that goes with it.
 */
#include "viewer/webp_animation.h"

#include <webp/demux.h>

#include <cstring>
#include <exception>
#include <vector>

#include "pictures/webp_container.h"

namespace pixmere {
namespace {

struct AnimDecoderDelete {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete>;

class WebpAnimation final : public Animation {
 public:
  WebpAnimation(std::vector<uint8_t> bytes, AnimDecoder decoder, const WebPAnimInfo& info,
                ColourEntry background)
      : bytes_(std::move(bytes)),
        decoder_(std::move(decoder)),
        canvas_(Picture::Format::Webp, static_cast<int>(info.canvas_width),
                static_cast<int>(info.canvas_height), 24),
        background_(background),
        loopCount_(static_cast<int>(info.loop_count)) {}

  // Draws the first frame.
  bool Begin() { return Draw(); }

  const Picture& canvas() const override { return canvas_; }
  int delayMs() const override { return delayMs_; }

  bool Advance() override {
    if (!WebPAnimDecoderHasMoreFrames(decoder_.get())) {
      // WebP counts the plays themselves; 0 is for ever.
      ++played_;
      // With a loop count of 2 the second end of the frames returns false, and the canvas keeps
      // the last frame.
      if (loopCount_ != 0 && played_ >= loopCount_) return false;
      WebPAnimDecoderReset(decoder_.get());
      // Timestamps start from zero again with the decoder; the old value would make the next delay
      // negative.
      lastTimestamp_ = 0;
    }
    return Draw();
  }

 private:
  bool Draw() {
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_.get(), &frame, &timestamp)) return false;
    // libwebp gives the time at which a frame ends: 100 and then 250 mean 100 ms and 150 ms.
    delayMs_ = ShownDelayMs(timestamp - lastTimestamp_);
    lastTimestamp_ = timestamp;
    // Premultiplied blue, green, red, alpha: the background shows through by what alpha leaves.
    const int width = canvas_.width();
    for (int y = 0; y < canvas_.height(); ++y) {
      const uint8_t* in = frame + static_cast<size_t>(y) * width * 4;
      uint8_t* out = canvas_.row(y);
      for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned rest = 255u - in[3];
        // The 127 rounds to nearest: blue 100 at alpha 128 over a background of 255 gives 100 +
        // 127 = 227.
        out[0] = static_cast<uint8_t>(in[0] + (background_.blue * rest + 127) / 255);
        out[1] = static_cast<uint8_t>(in[1] + (background_.green * rest + 127) / 255);
        out[2] = static_cast<uint8_t>(in[2] + (background_.red * rest + 127) / 255);
      }
    }
    return true;
  }

  // Declared before decoder_, and so destroyed after it.
  std::vector<uint8_t> bytes_;  // libwebp reads them for as long as it decodes
  AnimDecoder decoder_;
  Picture canvas_;
  ColourEntry background_;
  int loopCount_;
  int played_ = 0;
  int lastTimestamp_ = 0;
  int delayMs_ = 100;
};

}  // namespace

bool IsWebpFile(ByteSource& source) {
  if (!source.Rewind()) return false;
  uint8_t head[12];
  ByteReader reader(source);
  return reader.Read(head, sizeof head) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
         std::memcmp(head + 8, "WEBP", 4) == 0;
}

std::unique_ptr<Animation> OpenWebpAnimation(ByteSource& source, ColourEntry background) {
  try {
    // From the head of the file: a still picture is not read again, and the canvas size is known
    // before libwebp allocates its two canvases.
    uint8_t head[64];
    if (!source.Rewind()) return nullptr;
    const size_t got = ByteReader(source).Read(head, sizeof head);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(head, got, &features) != VP8_STATUS_OK || !features.has_animation ||
        features.width <= 0 || features.height <= 0)
      return nullptr;
    const uint64_t pixels = uint64_t(features.width) * uint64_t(features.height);
    // Four bytes a pixel for each of libwebp's two canvases and three for ours: 1000 x 1000 pixels
    // come to 11000000.
    std::vector<uint8_t> bytes = ReadWholeWebp(source, pixels * (4 + 4 + 3));
    if (bytes.empty()) return nullptr;

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
    // The premultiplied byte order that Draw reads.
    options.color_mode = MODE_bgrA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    AnimDecoder decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) return nullptr;
    WebPAnimInfo info;
    // The pixel count must be the one the memory was reckoned from.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count < 2 ||
        uint64_t{info.canvas_width} * info.canvas_height != pixels)
      return nullptr;
    // Moving the vector leaves its buffer in place, so the decoder's pointer into it stays valid;
    // a copy would not do.
    auto animation = std::make_unique<WebpAnimation>(std::move(bytes), std::move(decoder), info, background);
    if (!animation->Begin()) return nullptr;
    return animation;
  } catch (const std::exception&) {
    // A failed allocation ends here too, as nothing to play.
    return nullptr;
  }
}

}  // namespace pixmere
