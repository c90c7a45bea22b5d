// The WebP decoder: the image-webp suite against its references, pictures libwebp makes, and the
// bounds every decoder keeps.

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <filesystem>

#include "format_test_support.h"
#include "gifbmp_test_helpers.h"
#include "jpeg_test_support.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

using test::Corpora;
namespace fs = std::filesystem;

#define SKIP_WITHOUT_CORPORA() \
  if (!test::CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

// Every still picture of the suite gives exactly its reference (dwebp's decode), through the
// loader as the view opens it; the broken files are refused, and so are the animations, which
// are no still pictures.
TEST(WebpSuite, StillPicturesMatchTheirReferencesAndBrokenOnesAreRefused) {
  SKIP_WITHOUT_CORPORA();
  const fs::path suite = Corpora() / "image-webp";
  int checked = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(suite / "images" / "regression")) {
    const std::string name = file.path().stem().string();
    SCOPED_TRACE(name);
    const std::unique_ptr<Picture> picture = LoadPicture(file.path().string(), nullptr);
    ASSERT_TRUE(picture);
    test::PngImage reference;
    ASSERT_TRUE(test::ReadPng((suite / "reference" / "regression" / (name + ".png")).string(), reference));
    ASSERT_EQ(picture->width(), reference.width);
    ASSERT_EQ(picture->height(), reference.height);
    EXPECT_EQ(test::RgbaOf(*picture), reference.rgba);
    ++checked;
  }
  EXPECT_EQ(checked, 6);
  for (const char* refused : {"derived-broken/lossless_truncated_half.webp", "derived-broken/anim_bad_riff_magic.webp",
                              "images/animated/random_lossy.webp", "images/animated/random_lossless.webp"}) {
    EXPECT_FALSE(LoadPicture((suite / refused).string(), nullptr)) << refused;
  }
}

std::vector<uint8_t> Sample(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(9 * x), static_cast<uint8_t>(7 * y),
                               static_cast<uint8_t>(255 - 3 * x), static_cast<uint8_t>(1 + (x * 37 + y * 11) % 255)});  // never 0: the encoder drops colours it hides
  return rgba;
}

std::vector<uint8_t> Taken(uint8_t* bytes, size_t size) {
  std::vector<uint8_t> copy(bytes, bytes + size);
  WebPFree(bytes);
  return copy;
}

// Lossless pictures come back exactly, alpha and all; lossy ones as libwebp itself decodes them,
// in 24 bits when they have no alpha.
TEST(WebpDecoder, PicturesLibwebpMakesComeBackAsItDecodesThem) {
  const int w = 37, h = 23;
  const std::vector<uint8_t> rgba = Sample(w, h);
  uint8_t* out = nullptr;
  const std::vector<uint8_t> lossless = Taken(out, WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out));
  Picture picture;
  ASSERT_TRUE(DecodeWebp(lossless.data(), lossless.size(), picture));
  EXPECT_TRUE(picture.hasAlpha());
  EXPECT_EQ(test::RgbaOf(picture), rgba);

  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + long(i), rgba.begin() + long(i + 3));
  const std::vector<uint8_t> lossy = Taken(out, WebPEncodeRGB(rgb.data(), w, h, w * 3, 80, &out));
  ASSERT_TRUE(DecodeWebp(lossy.data(), lossy.size(), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  int dw = 0, dh = 0;
  uint8_t* own = WebPDecodeRGBA(lossy.data(), lossy.size(), &dw, &dh);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(test::RgbaOf(picture), std::vector<uint8_t>(own, own + size_t(dw) * dh * 4));
  WebPFree(own);
}

// Damaged and hostile files fail cleanly; a header claiming 16384 x 16384 pixels in a few hundred
// bytes is refused before anything is allocated, within 150 MB of peak memory.
TEST(WebpDecoder, DamagedAndHostileFilesFail) {
  const std::vector<uint8_t> rgba = Sample(16, 16);
  uint8_t* out = nullptr;
  const std::vector<uint8_t> good = Taken(out, WebPEncodeLosslessRGBA(rgba.data(), 16, 16, 64, &out));
  ASSERT_EQ(good[20], 0x2F);  // the lossless signature, then 14 bits of width - 1 and of height - 1
  std::vector<uint8_t> huge = good;
  huge[21] = 0xFF, huge[22] = 0xFF, huge[23] = 0xFF, huge[24] |= 0x0F;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"RIFF header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"16384 x 16384", huge},
  };
  for (const auto& c : cases) {
    Picture picture(Picture::Format::Webp, 2, 2, 24);
    EXPECT_FALSE(DecodeWebp(c.bytes.data(), c.bytes.size(), picture)) << c.name;
    EXPECT_TRUE(picture.isEmpty()) << c.name;
  }
  const std::string dir = test::MakeTempDirectory();
  test::WriteBytes(dir + "bomb.webp", huge);
  int loaded = -1;
  const long peak = test::PeakOfLoadInChild(dir + "bomb.webp", &loaded);
  EXPECT_EQ(loaded, 0);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 150 * 1000) << peak << " kB";
}

}  // namespace
}  // namespace pixmere
