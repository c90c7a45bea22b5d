#include "viewer/animation.h"

#include <exception>
#include <vector>

#include "pictures/decode_budget.h"
#include "pictures/gif_frames.h"
#include "pictures/picture_file.h"
#include "viewer/frame_composer.h"
#include "viewer/webp_animation.h"

namespace pixmere {
namespace {

class GifAnimation final : public Animation {
 public:
  GifAnimation(std::unique_ptr<ByteSource> file, std::unique_ptr<GifFrameReader> reader,
               const GifFrame& first, ColourEntry background)
      : file_(std::move(file)),
        reader_(std::move(reader)),
        composer_(reader_->screenWidth(), reader_->screenHeight(), background),
        line_(static_cast<size_t>(reader_->screenWidth())),
        next_(first) {}

  // Draws the first frame and reads up to the second: without one there is nothing to play.
  bool Begin() {
    pending_ = true;
    return Draw() && pending_;
  }

  const Picture& canvas() const override { return composer_.canvas(); }
  int delayMs() const override { return delayMs_; }

  bool Advance() override {
    if (!pending_) {
      // The end of the file (or a frame it cut short): another play, from an empty canvas.
      if (!PlaysAgain(reader_->loopCount(), ++played_)) return false;
      if (!reader_->Restart() || !reader_->NextFrame(next_)) return false;
      composer_.Clear();
      pending_ = true;
    }
    return Draw();
  }

 private:
  // Draws the frame read last and reads up to the one after it.
  bool Draw() {
    if (!pending_) return false;
    composer_.BeginFrame(next_);
    delayMs_ = FrameDelayMs(next_.delayCentiseconds);
    if (line_.size() < static_cast<size_t>(next_.width)) line_.resize(static_cast<size_t>(next_.width));
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = next_.interlaced ? 4 : 1;
    const int visible = canvas().height() - next_.top;
    bool whole = true;
    for (int pass = 0; pass < passes && whole; ++pass) {
      const int start = next_.interlaced ? kStart[pass] : 0;
      const int step = next_.interlaced ? kStep[pass] : 1;
      for (int y = start; y < next_.height; y += step) {
        // Rows below the screen are passed over undecoded, once no later pass needs the data.
        if (y >= visible && pass == passes - 1) break;
        if (!reader_->ReadRow(line_.data())) {
          whole = false;
          break;
        }
        composer_.PutRow(y, line_.data());
      }
    }
    pending_ = whole && reader_->NextFrame(next_);
    return true;
  }

  std::unique_ptr<ByteSource> file_;
  std::unique_ptr<GifFrameReader> reader_;
  FrameComposer composer_;
  std::vector<uint8_t> line_;
  GifFrame next_;
  bool pending_ = false;  // next_ holds a frame read up to its rows
  int delayMs_ = 100;
  int played_ = 0;
};

}  // namespace

bool MayAnimate(const Picture& still) {
  return still.format() == Picture::Format::Gif || still.format() == Picture::Format::Webp;
}

int FrameDelayMs(int centiseconds) {
  return ShownDelayMs(centiseconds * 10);
}

int ShownDelayMs(int ms) {
  return ms < 20 ? 100 : ms;
}

bool PlaysAgain(int loopCount, int played) {
  if (loopCount == 0) return true;
  return played < (loopCount < 0 ? 1 : loopCount + 1);
}

std::unique_ptr<Animation> OpenAnimation(const std::string& path, ColourEntry background) {
  std::unique_ptr<ByteSource> file = PictureFile::Open(path);
  return file ? OpenAnimation(std::move(file), background) : nullptr;
}

std::unique_ptr<Animation> OpenAnimation(std::unique_ptr<ByteSource> file, ColourEntry background) {
  if (!file) return nullptr;
  if (IsWebpFile(*file)) return OpenWebpAnimation(*file, background);
  try {
    auto reader = std::make_unique<GifFrameReader>();
    GifFrame first;
    if (!reader->Open(*file) || !reader->NextFrame(first)) return nullptr;
    // Most GIFs are still: a look for a second image (passing over the first one's data without
    // decoding it) spares them a canvas and a second decode.
    GifFrame second;
    if (!reader->NextFrame(second) || !reader->Restart() || !reader->NextFrame(first)) return nullptr;
    // The canvas is a picture like any decoded one, within what the file justifies.
    const uint64_t canvasBytes =
        Picture::StrideFor(reader->screenWidth(), 24) * uint64_t(reader->screenHeight());
    if (canvasBytes >= DecodeBudget(file->size())) return nullptr;
    auto animation = std::make_unique<GifAnimation>(std::move(file), std::move(reader), first, background);
    if (!animation->Begin()) return nullptr;
    return animation;
  } catch (const std::exception&) {
    // No memory for the canvas: the picture stays still.
    return nullptr;
  }
}

}  // namespace pixmere
