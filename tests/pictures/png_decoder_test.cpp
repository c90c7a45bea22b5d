// The PNG decoder: the PNG suite against its reference decodes, pictures libpng makes, and the
// bounds every decoder keeps.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "format_test_support.h"
#include "gifbmp_test_helpers.h"
#include "jpeg_test_support.h"
#include "pictures/decoders.h"
#include "pictures/thumbnail_cache.h"

namespace pixmere {
namespace {

using test::Corpora;

#define SKIP_WITHOUT_CORPORA() \
  if (!test::CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

// The last column of the README's table for each file: what an independent decoder gave.
std::map<std::string, std::string> ReadmeNotes() {
  std::map<std::string, std::string> notes;
  std::ifstream readme(Corpora() / "pngsuite" / "README.md");
  std::string line;
  while (std::getline(readme, line)) {
    if (!line.starts_with("| ") || line.find(".png |") == std::string::npos) continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    const size_t last = line.rfind(" |", line.size() - 3);
    notes[name] = line.substr(last + 3);
  }
  return notes;
}

// Every file of the suite as its table says: the valid ones at their size with exactly the
// reference's RGBA (tRNS as alpha, 16-bit samples by their high byte, gamma as stored), the
// broken ones refused, through the loader as the view opens them. The six 16-bit grey files whose
// reference is within 1 of the high byte (the README's "max diff 1") must give exactly what libpng
// gives, reduced by the high byte.
TEST(PngSuite, EveryFileGivesItsReferenceOrIsRefused) {
  SKIP_WITHOUT_CORPORA();
  std::ifstream table(Corpora() / "pngsuite" / "expected-rgba8-sha256.tsv");
  std::string line;
  std::getline(table, line);  // the column names
  const std::map<std::string, std::string> notes = ReadmeNotes();
  int valid = 0, refused = 0, withAlpha = 0, nearReference = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, must, size, digest;
    std::getline(fields, name, '\t');
    std::getline(fields, must, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, digest, '\t');
    SCOPED_TRACE(name);
    const std::unique_ptr<Picture> picture =
        LoadPicture((Corpora() / "pngsuite" / "png" / name).string(), nullptr);
    if (must != "valid") {
      EXPECT_FALSE(picture);
      ++refused;
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::to_string(picture->width()) + "x" + std::to_string(picture->height()), size);
    if (notes.at(name).starts_with("max diff 1")) {
      test::PngImage libpng;
      ASSERT_TRUE(test::ReadPng((Corpora() / "pngsuite" / "png" / name).string(), libpng));
      EXPECT_EQ(test::RgbaOf(*picture), libpng.rgba);
      ++nearReference;
    } else {
      EXPECT_EQ(test::Sha256Hex(test::RgbaOf(*picture)), digest);
    }
    withAlpha += picture->hasAlpha();
    ++valid;
  }
  EXPECT_EQ(valid, 161);
  EXPECT_EQ(refused, 14);
  EXPECT_EQ(nearReference, 6);
  EXPECT_GT(withAlpha, 20);  // tRNS and alpha channels, kept for the drawing to compose
}

// A 7 x 5 picture whose every pixel differs.
std::vector<uint8_t> Sample(int width, int height, bool translucent) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y),
                               static_cast<uint8_t>(200 - 5 * x * y),
                               static_cast<uint8_t>(translucent ? 60 * x % 256 : 255)});
  return rgba;
}

// Opaque pictures come out in 24 bits, pictures with transparency in 32 with straight alpha;
// flattened they are composed over the colour given, as the wallpaper is over black.
TEST(PngDecoder, OpaquePicturesTakeThreeBytesAndTransparentOnesKeepTheirAlpha) {
  const std::vector<uint8_t> opaque = Sample(7, 5, false), translucent = Sample(7, 5, true);
  Picture picture;
  std::vector<uint8_t> png = test::EncodePng(7, 5, opaque, false);
  ASSERT_TRUE(DecodePng(png.data(), png.size(), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  EXPECT_EQ(test::RgbaOf(picture), opaque);
  // An alpha channel that is opaque throughout is no transparency.
  png = test::EncodePng(7, 5, opaque, true);
  ASSERT_TRUE(DecodePng(png.data(), png.size(), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  EXPECT_EQ(test::RgbaOf(picture), opaque);

  png = test::EncodePng(7, 5, translucent, true);
  ASSERT_TRUE(DecodePng(png.data(), png.size(), picture));
  ASSERT_TRUE(picture.hasAlpha());
  EXPECT_EQ(picture.stride(), 28u);
  EXPECT_EQ(test::RgbaOf(picture), translucent);
  picture.FlattenOnto(ColourEntry{10, 20, 250, 0});
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  EXPECT_EQ(picture.stride(), 24u);
  const std::vector<uint8_t> flat = test::RgbaOf(picture);
  const uint8_t background[3] = {250, 20, 10};  // red, green, blue
  for (size_t i = 0; i < flat.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const int a = translucent[i + 3];
      EXPECT_EQ(flat[i + c], (translucent[i + c] * a + background[c] * (255 - a) + 127) / 255) << i / 4;
    }
  }
}

// A file of more than a few megabytes (a large photograph) loads: the limits on chunks follow the
// file's size.
TEST(PngDecoder, ALargeFileLoads) {
  const int w = 2000, h = 1600;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  uint32_t state = 12345;
  for (uint8_t& byte : rgba) byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
  const std::string dir = test::MakeTempDirectory();
  const std::vector<uint8_t> png = test::EncodePng(w, h, rgba, false);
  ASSERT_GT(png.size(), 9u << 20);
  test::WriteBytes(dir + "noise.png", png);
  const std::unique_ptr<Picture> picture = LoadPicture(dir + "noise.png", nullptr);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), w);
  EXPECT_EQ(picture->bitsPerPixel(), 24);
}

// A thumbnail shows a transparent picture over the box's white.
TEST(PngDecoder, AThumbnailComposesTransparencyOverWhite) {
  const std::string dir = test::MakeTempDirectory();
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 64 * 64; ++i) rgba.insert(rgba.end(), {0, 0, 255, 0});  // wholly transparent blue
  for (int i = 0; i < 64 * 32; ++i) rgba[4 * i + 3] = 128;                    // the top half half-covered
  test::WriteBytes(dir + "ghost.png", test::EncodePng(64, 64, rgba, true));
  ASSERT_TRUE(ThumbnailCache().RenderThumbnailFile(dir + "ghost.png", dir + "ghost.png.thu", 64, 64));
  const std::unique_ptr<Picture> thumb = LoadPicture(dir + "ghost.png.thu", nullptr);
  ASSERT_TRUE(thumb);
  const std::array<int, 3> top = test::RgbAt(*thumb, 32, 8), bottom = test::RgbAt(*thumb, 32, 56);
  EXPECT_NEAR(top[0], 127, 6);
  EXPECT_NEAR(top[2], 255, 6);
  EXPECT_NEAR(bottom[0], 255, 6);
  EXPECT_NEAR(bottom[1], 255, 6);
}

// Damaged and hostile files fail cleanly; a header claiming more pixels than its file can justify
// is refused before anything is allocated, so a file under 1 MB stays within 150 MB.
TEST(PngDecoder, DamagedAndHostileFilesFail) {
  const std::vector<uint8_t> good = test::EncodePng(7, 5, Sample(7, 5, true), true);
  std::vector<uint8_t> badCrc = good;
  badCrc[good.size() - 20] ^= 0x40;  // inside the picture data
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in its data", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"damaged data", badCrc},
      {"16384 x 16384", test::WithPngSize(good, 16384, 16384)},
      {"zero width", test::WithPngSize(good, 0, 5)},
      {"2^31 x 1", test::WithPngSize(good, 0x80000000u, 1)},
  };
  for (const auto& c : cases) {
    Picture picture(Picture::Format::Png, 2, 2, 24);
    EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), picture)) << c.name;
    EXPECT_TRUE(picture.isEmpty()) << c.name;
  }
  const std::string dir = test::MakeTempDirectory();
  test::WriteBytes(dir + "bomb.png", test::WithPngSize(good, 16384, 16384));
  int loaded = -1;
  const long peak = test::PeakOfLoadInChild(dir + "bomb.png", &loaded);
  EXPECT_EQ(loaded, 0);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 150 * 1000) << peak << " kB";
}

}  // namespace
}  // namespace pixmere
