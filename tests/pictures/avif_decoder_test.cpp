// The AVIF decoder: the av1-avif suite as its README tables it (the size as shown after crop,
// rotation and mirror, and closeness to the reference), pictures libavif makes, and the bounds.

#include <avif/avif.h>
#include <gtest/gtest.h>

#include "format_test_support.h"
#include "gifbmp_test_helpers.h"
#include "jpeg_test_support.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

using test::Corpora;

#define SKIP_WITHOUT_CORPORA() \
  if (!test::CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

TEST(AvifSuite, EveryFileShowsAtItsSizeAndLooksLikeItsReference) {
  SKIP_WITHOUT_CORPORA();
  const struct {
    const char* file;
    int width, height;
    const char* reference;  // compared at 30 dB or more
  } cases[] = {
      {"Link-U/kimono.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.rotate90.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.rotate270.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.mirror-horizontal.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.mirror-vertical.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.mirror-vertical.rotate270.avif", 722, 1024, "Link-U/kimono.png"},
      {"Link-U/kimono.crop.avif", 385, 330, "Link-U/kimono.crop.png"},
      {"Link-U/kimono.mirror-vertical.rotate270.crop.avif", 385, 330, "Link-U/kimono.crop.png"},
      {"Link-U/fox.profile0.8bpc.yuv420.avif", 1204, 800, "Link-U/fox.png"},
      {"Link-U/fox.profile0.10bpc.yuv420.avif", 1204, 800, "Link-U/fox.png"},
      {"Link-U/fox.profile1.8bpc.yuv444.avif", 1204, 800, "Link-U/fox.png"},
      {"Link-U/fox.profile2.12bpc.yuv422.avif", 1204, 800, "Link-U/fox.png"},
      {"Link-U/fox.profile0.8bpc.yuv420.monochrome.avif", 1204, 800, nullptr},
      {"Link-U/fox.profile0.8bpc.yuv420.odd-width.odd-height.avif", 1203, 799, nullptr},
      {"Microsoft/Irvine_CA.avif", 480, 640, nullptr},
      {"Microsoft/kids_720p.avif", 1280, 720, nullptr},
      {"Microsoft/Mexico_YUV444.avif", 960, 540, nullptr},
      {"Microsoft/Ronda_rotate90.avif", 1080, 1920, nullptr},
      {"Microsoft/bbb_alpha_inverted.avif", 3840, 2160, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::unique_ptr<Picture> picture = LoadPicture((Corpora() / "av1-avif" / c.file).string(), nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), c.width);
    EXPECT_EQ(picture->height(), c.height);
    if (!c.reference) continue;
    test::PngImage reference;
    ASSERT_TRUE(test::ReadPng((Corpora() / "av1-avif" / c.reference).string(), reference));
    EXPECT_GE(test::Psnr(*picture, reference), 30.0);
  }
  // General/"Apply Orientation" 0: the container's turn and mirror are left undone (its crop is not
  // an orientation and stays).
  DecodeRequest asStored;
  asStored.applyOrientation = false;
  for (const auto& [file, width, height] :
       {std::tuple{"Link-U/kimono.rotate90.avif", 1024, 722},
        {"Link-U/kimono.mirror-vertical.rotate270.crop.avif", 330, 385}}) {
    const auto stored = LoadPicture((Corpora() / "av1-avif" / file).string(), nullptr, asStored);
    ASSERT_TRUE(stored) << file;
    EXPECT_EQ(stored->width(), width) << file;
    EXPECT_EQ(stored->height(), height) << file;
  }
  // Text transparent over an opaque background.
  const std::unique_ptr<Picture> alpha =
      LoadPicture((Corpora() / "av1-avif" / "Microsoft/bbb_alpha_inverted.avif").string(), nullptr);
  ASSERT_TRUE(alpha);
  EXPECT_TRUE(alpha->hasAlpha());
  EXPECT_FALSE(
      LoadPicture((Corpora() / "av1-avif" / "derived-broken/kimono_truncated_half.avif").string(), nullptr));
  // Undefined by the format: either shown or refused, never a crash.
  LoadPicture((Corpora() / "av1-avif" / "Apple/truncated_elementary_stream.avif").string(), nullptr);
}

// A picture libavif encodes (lossless, 4:4:4, with alpha) comes back as libavif decodes it, and a
// header claiming 16384 x 16384 pixels in a small file is refused within 150 MB of peak memory.
TEST(AvifDecoder, PicturesLibavifMakesComeBackAndHostileSizesAreRefused) {
  const int w = 24, h = 16;
  avifImage* image = avifImageCreate(w, h, 8, AVIF_PIXEL_FORMAT_YUV444);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {uint8_t(10 * x), uint8_t(15 * y), uint8_t(128), uint8_t(x < 12 ? 255 : 100)});
  rgb.pixels = rgba.data();
  rgb.rowBytes = w * 4;
  ASSERT_EQ(avifImageRGBToYUV(image, &rgb), AVIF_RESULT_OK);
  avifEncoder* encoder = avifEncoderCreate();
  if (!encoder || avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE) == nullptr) {
    avifImageDestroy(image);
    if (encoder) avifEncoderDestroy(encoder);
    GTEST_SKIP() << "this libavif has no AV1 encoder";
  }
  avifRWData output = AVIF_DATA_EMPTY;
  ASSERT_EQ(avifEncoderWrite(encoder, image, &output), AVIF_RESULT_OK);
  const std::vector<uint8_t> file(output.data, output.data + output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(image);

  Picture picture;
  ASSERT_TRUE(DecodeAvif(file.data(), file.size(), picture));
  EXPECT_EQ(picture.width(), w);
  EXPECT_EQ(picture.height(), h);
  EXPECT_TRUE(picture.hasAlpha());
  const std::vector<uint8_t> got = test::RgbaOf(picture);
  EXPECT_NEAR(got[4 * 3 + 3], 255, 2);
  EXPECT_NEAR(got[4 * 20 + 3], 100, 8);

  // The image spatial extents box says the size: made to claim 16384 x 16384.
  std::vector<uint8_t> huge = file;
  bool patched = false;
  for (size_t i = 0; i + 16 < huge.size(); ++i) {
    if (std::memcmp(huge.data() + i, "ispe", 4) != 0) continue;
    for (size_t b = 8; b < 16; ++b) huge[i + b] = (b % 4 == 1) ? 0x40 : 0;  // 0x00004000 twice
    patched = true;
  }
  ASSERT_TRUE(patched);
  EXPECT_FALSE(DecodeAvif(huge.data(), huge.size(), picture));
  const std::string dir = test::MakeTempDirectory();
  test::WriteBytes(dir + "bomb.avif", huge);
  int loaded = -1;
  const long peak = test::PeakOfLoadInChild(dir + "bomb.avif", &loaded);
  EXPECT_EQ(loaded, 0);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 150 * 1000) << peak << " kB";
  for (const size_t cut : {size_t{0}, size_t{10}, file.size() / 2}) {
    EXPECT_FALSE(DecodeAvif(file.data(), cut, picture)) << cut;
  }
}

}  // namespace
}  // namespace pixmere
