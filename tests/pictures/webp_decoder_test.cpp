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
// loader as the view opens it; the broken files are refused; of an animation the loader gives the
// first frame, which the grid, the wallpaper and the thumbnails show.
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
  for (const char* refused :
       {"derived-broken/lossless_truncated_half.webp", "derived-broken/anim_bad_riff_magic.webp"}) {
    EXPECT_FALSE(LoadPicture((suite / refused).string(), nullptr)) << refused;
  }
  for (const char* name : {"random_lossy", "random_lossless"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<Picture> first =
        LoadPicture((suite / "images" / "animated" / (std::string(name) + ".webp")).string(), nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->format(), Picture::Format::Webp);
    test::PngImage reference;
    ASSERT_TRUE(test::ReadPng((suite / "reference" / "animated" / (std::string(name) + "-1.png")).string(),
                              reference));
    ASSERT_EQ(first->width(), reference.width);
    ASSERT_EQ(first->height(), reference.height);
    EXPECT_EQ(test::RgbaOf(*first), reference.rgba);
  }
}

std::vector<uint8_t> Sample(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(
          rgba.end(),
          {static_cast<uint8_t>(9 * x), static_cast<uint8_t>(7 * y), static_cast<uint8_t>(255 - 3 * x),
           static_cast<uint8_t>(1 +
                                (x * 37 + y * 11) % 255)});  // never 0: the encoder drops colours it hides
  return rgba;
}

// Called as Taken(out, WebPEncode...(..., &out)): bytes is a reference, read in the body, after
// the encoder has set it; by value it would be read in whichever order the compiler takes the
// arguments (clang takes them left to right, before the encoder has run).
std::vector<uint8_t> Taken(uint8_t*& bytes, size_t size) {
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
  for (size_t i = 0; i < rgba.size(); i += 4)
    rgb.insert(rgb.end(), rgba.begin() + long(i), rgba.begin() + long(i + 3));
  const std::vector<uint8_t> lossy = Taken(out, WebPEncodeRGB(rgb.data(), w, h, w * 3, 80, &out));
  ASSERT_TRUE(DecodeWebp(lossy.data(), lossy.size(), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  int dw = 0, dh = 0;
  uint8_t* own = WebPDecodeRGBA(lossy.data(), lossy.size(), &dw, &dh);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(test::RgbaOf(picture), std::vector<uint8_t>(own, own + size_t(dw) * dh * 4));
  WebPFree(own);
}

// A still WebP in the extended format with an EXIF chunk after its picture, as cameras and
// editors write it: the loader turns it upright by the chunk's orientation.
TEST(WebpDecoder, TheExifChunksOrientationTurnsTheStillPictureUpright) {
  // 4 x 2: the left half red, the right half blue, lossless so that the colours stay exact.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      rgba.insert(rgba.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
  uint8_t* out = nullptr;
  const std::vector<uint8_t> simple = Taken(out, WebPEncodeLosslessRGBA(rgba.data(), 4, 2, 16, &out));
  const auto le32 = [](std::vector<uint8_t>& v, uint32_t n) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(n >> (8 * i)));
  };
  const auto withExif = [&](uint8_t orientation) {
    // RIFF, WEBP, VP8X (flags: EXIF; canvas 4 x 2), the picture's own chunk, then EXIF.
    std::vector<uint8_t> body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    le32(body, 10);
    body.insert(body.end(), {0x08, 0, 0, 0, 3, 0, 0, 1, 0, 0});
    body.insert(body.end(), simple.begin() + 12, simple.end());
    const std::vector<uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0,           8, 0, 1, 0x01, 0x12, 0,
                                       3,   0,   0, 0,  1, 0, orientation, 0, 0, 0, 0,    0,    0};
    body.insert(body.end(), {'E', 'X', 'I', 'F'});
    le32(body, static_cast<uint32_t>(tiff.size()));
    body.insert(body.end(), tiff.begin(), tiff.end());
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    le32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  };
  const std::string dir = test::MakeTempDirectory();
  const struct {
    uint8_t orientation;
    int width, height;
    std::array<int, 3> topLeft;
  } cases[] = {
      {1, 4, 2, {255, 0, 0}}, {3, 4, 2, {0, 0, 255}}, {6, 2, 4, {255, 0, 0}}, {8, 2, 4, {0, 0, 255}}};
  for (const auto& c : cases) {
    const std::string path = dir + "o" + std::to_string(c.orientation) + ".webp";
    test::WriteBytes(path, withExif(c.orientation));
    const std::unique_ptr<Picture> picture = LoadPicture(path, nullptr);
    ASSERT_TRUE(picture) << int(c.orientation);
    EXPECT_EQ(picture->width(), c.width) << int(c.orientation);
    EXPECT_EQ(picture->height(), c.height) << int(c.orientation);
    EXPECT_EQ(test::RgbAt(*picture, 0, 0), c.topLeft) << int(c.orientation);
  }
  DecodeRequest asStored;
  asStored.applyOrientation = false;
  const std::unique_ptr<Picture> stored = LoadPicture(dir + "o6.webp", nullptr, asStored);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width(), 4);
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
