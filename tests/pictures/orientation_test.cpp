#include "pictures/orientation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "jpeg_test_support.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture.h"

// Pictures whose file records a camera orientation: the EXIF reader, the turn itself, and the
// loader's use of both, on files made here and on the shared photograph in its nine orientations.

namespace pixmere {
namespace {

// A TIFF block as cameras write it: header, then the first directory with the given entries.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint16_t value;
};

std::vector<uint8_t> Tiff(const std::vector<Entry>& entries, bool bigEndian, bool exifName = true) {
  std::vector<uint8_t> out;
  if (exifName) out = {'E', 'x', 'i', 'f', 0, 0};
  const auto u16 = [&](uint16_t v) {
    if (bigEndian) {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    } else {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    }
  };
  const auto u32 = [&](uint32_t v) {
    if (bigEndian) {
      u16(static_cast<uint16_t>(v >> 16));
      u16(static_cast<uint16_t>(v));
    } else {
      u16(static_cast<uint16_t>(v));
      u16(static_cast<uint16_t>(v >> 16));
    }
  };
  out.push_back(bigEndian ? 'M' : 'I');
  out.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    u16(e.value);
    u16(0);
  }
  u32(0);
  return out;
}

std::vector<uint8_t> OrientationTiff(uint16_t value, bool bigEndian = false) {
  // A few entries before it, as cameras write make and model first.
  return Tiff({{0x010F, 2, 4, 0}, {0x0110, 2, 4, 0}, {0x0112, 3, 1, value}, {0x011A, 5, 1, 0}}, bigEndian);
}

TEST(ExifOrientationTest, ReadsTheTagInBothByteOrdersAndTreatsEveryOtherBlockAsUpright) {
  for (const bool bigEndian : {false, true}) {
    for (uint16_t value = 1; value <= 8; ++value)
      EXPECT_EQ(ExifOrientation(OrientationTiff(value, bigEndian)), value) << value << " " << bigEndian;
    EXPECT_EQ(ExifOrientation(OrientationTiff(0, bigEndian)), 1) << "0 means nothing";
    EXPECT_EQ(ExifOrientation(OrientationTiff(9, bigEndian)), 1);
    EXPECT_EQ(ExifOrientation(OrientationTiff(0x0600, bigEndian)), 1);
  }
  // WebP, AVIF and JPEG XL carry the TIFF structure without the APP1 name.
  EXPECT_EQ(ExifOrientation(Tiff({{0x0112, 3, 1, 6}}, true, false)), 6);

  const std::vector<uint8_t> good = OrientationTiff(8);
  const struct {
    const char* what;
    std::vector<uint8_t> block;
  } broken[] = {
      {"empty", {}},
      {"the name alone", {'E', 'x', 'i', 'f', 0, 0}},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"cut before the orientation entry",
       std::vector<uint8_t>(good.begin(), good.begin() + 6 + 10 + 2 * 12 + 4)},
      {"neither II nor MM",
       [&] {
         auto b = good;
         b[6] = 'X';
         return b;
       }()},
      {"not 42",
       [&] {
         auto b = good;
         b[8] = 43;
         return b;
       }()},
      {"directory far beyond the block",
       [&] {
         auto b = good;
         b[10] = b[11] = b[12] = b[13] = 0xFF;
         return b;
       }()},
      {"orientation as a LONG", Tiff({{0x0112, 4, 1, 6}}, false)},
      {"orientation with no values", Tiff({{0x0112, 3, 0, 6}}, false)},
      {"no orientation entry", Tiff({{0x010F, 2, 4, 6}}, false)},
  };
  for (const auto& b : broken) EXPECT_EQ(ExifOrientation(b.block), 1) << b.what;

  // An entry count that claims more entries than the block holds reads what is there and stops.
  auto many = Tiff({{0x010F, 2, 4, 0}}, false);
  many[6 + 8] = many[6 + 9] = 0xFF;
  EXPECT_EQ(ExifOrientation(many), 1);
}

// Pixels named by letters: a b c over d e f, stored 3 x 2.
Picture Lettered(int bitsPerPixel, int orientation) {
  Picture picture(Picture::Format::Jpeg, 3, 2, bitsPerPixel);
  const char letters[] = "abcdef";
  const int bytes = bitsPerPixel / 8;
  for (int i = 0; i < 6; ++i)
    for (int b = 0; b < bytes; ++b)
      picture.row(i / 3)[(i % 3) * bytes + b] = static_cast<uint8_t>(letters[i] + b);
  picture.setOrientation(orientation);
  return picture;
}

std::string Letters(const Picture& picture) {
  const int bytes = picture.bitsPerPixel() / 8;
  std::string out;
  for (int y = 0; y < picture.height(); ++y) {
    if (y > 0) out += '/';
    for (int x = 0; x < picture.width(); ++x) {
      const uint8_t* pixel = picture.row(y) + x * bytes;
      for (int b = 1; b < bytes; ++b)
        if (pixel[b] != pixel[0] + b) return "pixel torn at " + std::to_string(x) + "," + std::to_string(y);
      out += static_cast<char>(pixel[0]);
    }
  }
  return out;
}

TEST(TurnUprightTest, EachOrientationGivesThePictureAsTheCameraSawIt) {
  // What EXIF means by each value, written out for the picture a b c / d e f.
  const char* const upright[] = {nullptr,    "abc/def",  "cba/fed",  "fed/cba", "def/abc",
                                 "ad/be/cf", "da/eb/fc", "fc/eb/da", "cf/be/ad"};
  for (const int bits : {8, 24, 32}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      Picture picture = Lettered(bits, orientation);
      if (bits == 8) picture.colourTable().assign(200, ColourEntry{1, 2, 3, 0});
      TurnUpright(picture);
      EXPECT_EQ(Letters(picture), upright[orientation])
          << "orientation " << orientation << ", " << bits << " bits";
      EXPECT_EQ(picture.orientation(), 1);
      EXPECT_EQ(picture.bitsPerPixel(), bits);
      EXPECT_EQ(picture.stride(), Picture::StrideFor(picture.width(), bits));
      if (bits == 8) {
        EXPECT_EQ(picture.colourTable().size(), 200u);
      }
      // The info header tells the turned size, as the wallpaper's BMP writes it.
      EXPECT_EQ(picture.header()[4], picture.width());
      EXPECT_EQ(picture.header()[8], picture.height());
    }
  }
}

TEST(TurnUprightTest, AReducedPicturesFullSizeChangesSidesWithIt) {
  Picture picture = Lettered(24, 6);
  picture.setFullSize(24, 16);
  TurnUpright(picture);
  EXPECT_EQ(picture.fullWidth(), 16);
  EXPECT_EQ(picture.fullHeight(), 24);
  Picture whole = Lettered(24, 8);
  TurnUpright(whole);
  EXPECT_EQ(whole.fullWidth(), 2);
  EXPECT_EQ(whole.fullHeight(), 3);
}

// ---- Through the loader ----

// The JPEG with an APP1 EXIF segment right after its start of image.
std::vector<uint8_t> WithExif(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& exif) {
  const auto length = static_cast<uint16_t>(exif.size() + 2);
  std::vector<uint8_t> segment = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length)};
  segment.insert(segment.end(), exif.begin(), exif.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// 64 x 32: the left half red, the right half blue, the top 8 rows of the red half green.
std::vector<uint8_t> QuarteredJpeg() {
  test::JpegFixture fixture;
  fixture.width = 64;
  fixture.height = 32;
  fixture.quality = 95;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool green = x < 32 && y < 8;
      const bool red = x < 32 && !green;
      fixture.samples.insert(fixture.samples.end(),
                             {uint8_t(red ? 255 : 0), uint8_t(green ? 255 : 0), uint8_t(x >= 32 ? 255 : 0)});
    }
  return test::EncodeJpeg(fixture);
}

// The colour at a point as one letter: r, g, b, or ? for anything else.
char ColourAt(const Picture& picture, int x, int y) {
  const uint8_t* p = picture.row(y) + x * 3;  // blue, green, red
  if (p[2] > 200 && p[1] < 60 && p[0] < 60) return 'r';
  if (p[1] > 200 && p[2] < 60 && p[0] < 60) return 'g';
  if (p[0] > 200 && p[2] < 60 && p[1] < 60) return 'b';
  return '?';
}

class OrientedLoadTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    test::WriteBytes(path, bytes);
    return path;
  }
  std::string dir_ = test::MakeTempDirectory();
};

TEST_F(OrientedLoadTest, AJpegIsTurnedUprightUnlessTheRequestSaysOtherwise) {
  const std::vector<uint8_t> jpeg = QuarteredJpeg();
  // Probes near the corners of the upright picture: top left, top right, bottom left, bottom right.
  const struct {
    int orientation;
    int width, height;
    const char* corners;
  } cases[] = {
      {1, 64, 32, "gbrb"}, {2, 64, 32, "bgbr"}, {3, 64, 32, "brbg"}, {4, 64, 32, "rbgb"},
      {5, 32, 64, "grbb"}, {6, 32, 64, "rgbb"}, {7, 32, 64, "bbrg"}, {8, 32, 64, "bbgr"},
  };
  for (const bool bigEndian : {false, true}) {
    for (const auto& c : cases) {
      const std::string path =
          Write("o" + std::to_string(c.orientation) + ".jpg",
                WithExif(jpeg, OrientationTiff(static_cast<uint16_t>(c.orientation), bigEndian)));
      auto picture = LoadPicture(path, nullptr);
      ASSERT_TRUE(picture) << c.orientation;
      EXPECT_EQ(picture->width(), c.width) << c.orientation;
      EXPECT_EQ(picture->height(), c.height) << c.orientation;
      EXPECT_EQ(picture->orientation(), 1);
      const int w = picture->width() - 1, h = picture->height() - 1;
      const std::string corners = {ColourAt(*picture, 2, 2), ColourAt(*picture, w - 2, 2),
                                   ColourAt(*picture, 2, h - 2), ColourAt(*picture, w - 2, h - 2)};
      EXPECT_EQ(corners, c.corners) << "orientation " << c.orientation;

      DecodeRequest asStored;
      asStored.applyOrientation = false;
      auto stored = LoadPicture(path, nullptr, asStored);
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->width(), 64);
      EXPECT_EQ(stored->height(), 32);
      EXPECT_EQ(std::string({ColourAt(*stored, 2, 2), ColourAt(*stored, 61, 29)}), "gb") << c.orientation;
    }
  }
}

TEST_F(OrientedLoadTest, AReducedDecodeFitsTheUprightPictureIntoTheBox) {
  // Stored 64 x 32 and turned a quarter: 32 x 64 upright. A 16 x 32 box takes it at half size;
  // fitted as stored (the box turned too), it would be cut to a quarter and fall short of the box.
  const std::string path = Write("turned.jpg", WithExif(QuarteredJpeg(), OrientationTiff(6)));
  DecodeRequest request;
  request.boxWidth = 16;
  request.boxHeight = 32;
  auto picture = LoadPicture(path, nullptr, request);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 16);
  EXPECT_EQ(picture->height(), 32);
  EXPECT_EQ(picture->fullWidth(), 32);
  EXPECT_EQ(picture->fullHeight(), 64);
}

// ---- The shared photograph in every orientation ----

const std::string kExifCorpus = std::string(PIXMERE_CORPORA) + "/exif-orientation";

bool CorpusThere() {
  struct stat st;
  return ::stat((kExifCorpus + "/Landscape_1.jpg").c_str(), &st) == 0;
}

double Psnr(const Picture& a, const Picture& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* p = a.row(y);
    const uint8_t* q = b.row(y);
    for (int i = 0; i < a.width() * 3; ++i) sum += (p[i] - q[i]) * (p[i] - q[i]);
  }
  const double mse = sum / (3.0 * a.width() * a.height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ExifCorpusTest, EveryOrientationOfThePhotographIsShownUpright) {
  if (!CorpusThere()) GTEST_SKIP() << kExifCorpus << " is missing: the shared corpus is not checked out";
  const auto reference = LoadPicture(kExifCorpus + "/Landscape_1.jpg", nullptr);
  ASSERT_TRUE(reference);
  for (int n = 0; n <= 8; ++n) {
    const std::string path = kExifCorpus + "/Landscape_" + std::to_string(n) + ".jpg";
    const auto picture = LoadPicture(path, nullptr);
    ASSERT_TRUE(picture) << path;
    ASSERT_EQ(picture->width(), 1800) << path;
    ASSERT_EQ(picture->height(), 1200) << path;
    EXPECT_GE(Psnr(*picture, *reference), 25.0) << path;

    // Left as stored, the turned ones keep their stored size and the mirrored ones are unlike it.
    DecodeRequest asStored;
    asStored.applyOrientation = false;
    const auto stored = LoadPicture(path, nullptr, asStored);
    ASSERT_TRUE(stored) << path;
    EXPECT_EQ(stored->width(), n >= 5 ? 1200 : 1800) << path;
    if (n >= 2 && n <= 4) {
      EXPECT_LT(Psnr(*stored, *reference), 15.0) << path;
    }
  }
  // Half a file: a partial picture or a refusal, never a crash.
  const auto cut = LoadPicture(kExifCorpus + "/derived-broken/Landscape_6_truncated_half.jpg", nullptr);
  if (cut) {
    EXPECT_EQ(cut->width(), 1800);
    EXPECT_EQ(cut->height(), 1200);
  }
}

}  // namespace
}  // namespace pixmere
