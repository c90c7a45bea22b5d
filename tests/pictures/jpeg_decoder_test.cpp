#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "jpeg_test_support.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

using test::DecodeJpegToRgb;
using test::EncodeJpeg;
using test::JpegFixture;
using test::PictureRgb;
using test::FlatEightByEight;
using test::PaddedWithComment;
using test::WithFrameSize;

JpegFixture Gradient(int width, int height) {
  JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.samples = test::GradientRgb(width, height);
  return fixture;
}

bool Decode(const std::vector<uint8_t>& bytes, Picture& picture) {
  return DecodeJpeg(bytes.data(), bytes.size(), picture);
}

// The rows come out top-down as blue, green, red, exactly as libjpeg decodes them to RGB; odd
// widths check that each row starts at its padded stride.
TEST(JpegDecoder, DeliversLibjpegPixelsTopDownInPaddedRows) {
  for (const auto& [width, height] : {std::pair{37, 21}, std::pair{64, 48}, std::pair{1, 1}}) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(width, height));
    Picture picture;
    ASSERT_TRUE(Decode(jpeg, picture)) << width << "x" << height;
    EXPECT_EQ(picture.width(), width);
    EXPECT_EQ(picture.height(), height);
    EXPECT_EQ(picture.bitsPerPixel(), 24);
    EXPECT_EQ(picture.stride() % 4, 0u);
    EXPECT_TRUE(picture.colourTable().empty());
    ASSERT_EQ(picture.header().size(), 40u);
    EXPECT_EQ(picture.header()[14], 24);  // bits per pixel in the info header
    int w = 0, h = 0;
    EXPECT_EQ(PictureRgb(picture), DecodeJpegToRgb(jpeg, &w, &h)) << width << "x" << height;
  }
}

TEST(JpegDecoder, GreyscaleBecomesGreyTrueColour) {
  JpegFixture fixture;
  fixture.width = 20;
  fixture.height = 10;
  fixture.components = 1;
  for (int i = 0; i < 200; ++i) fixture.samples.push_back(static_cast<uint8_t>(i));
  const std::vector<uint8_t> jpeg = EncodeJpeg(fixture);
  Picture picture;
  ASSERT_TRUE(Decode(jpeg, picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  int w = 0, h = 0;
  const std::vector<uint8_t> grey = DecodeJpegToRgb(jpeg, &w, &h);
  const std::vector<uint8_t> rgb = PictureRgb(picture);
  EXPECT_EQ(rgb, grey);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    ASSERT_EQ(rgb[i], rgb[i + 1]);
    ASSERT_EQ(rgb[i], rgb[i + 2]);
  }
}

// Four-component files: ink values (0 = no ink) and the RGB a user expects to see for them.
struct InkCase {
  uint8_t cmyk[4];
  uint8_t rgb[3];
};
constexpr InkCase kInks[] = {
    {{0, 0, 0, 0}, {255, 255, 255}}, {{0, 255, 255, 0}, {255, 0, 0}},   {{255, 0, 255, 0}, {0, 255, 0}},
    {{0, 0, 0, 255}, {0, 0, 0}},     {{0, 0, 0, 128}, {127, 127, 127}}, {{64, 128, 192, 32}, {167, 111, 56}},
};

struct FourComponentCase {
  const char* name;
  bool ycck;
  bool adobeMarker;  // Adobe files store the inks inverted
};

class JpegFourComponents : public testing::TestWithParam<FourComponentCase> {};

TEST_P(JpegFourComponents, LoadWithTheColoursOfTheirInks) {
  const FourComponentCase& c = GetParam();
  // One flat 16 x 16 block per ink, side by side, so that compression barely touches them.
  constexpr int kBlock = 16;
  constexpr int kCount = static_cast<int>(std::size(kInks));
  JpegFixture fixture;
  fixture.width = kBlock * kCount;
  fixture.height = kBlock;
  fixture.components = 4;
  fixture.quality = 100;
  fixture.ycck = c.ycck;
  fixture.adobeMarker = c.adobeMarker;
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < fixture.width; ++x)
      for (int k = 0; k < 4; ++k) {
        const uint8_t ink = kInks[x / kBlock].cmyk[k];
        fixture.samples.push_back(c.adobeMarker ? static_cast<uint8_t>(255 - ink) : ink);
      }
  Picture picture;
  ASSERT_TRUE(Decode(EncodeJpeg(fixture), picture));
  ASSERT_EQ(picture.bitsPerPixel(), 24);
  for (int i = 0; i < kCount; ++i) {
    const uint8_t* bgr = picture.row(kBlock / 2) + (i * kBlock + kBlock / 2) * 3;
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(bgr[2 - channel], kInks[i].rgb[channel], 3)
          << c.name << " ink " << i << " channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegFourComponents,
                         testing::Values(FourComponentCase{"AdobeCmyk", false, true},
                                         FourComponentCase{"PlainCmyk", false, false},
                                         FourComponentCase{"AdobeYcck", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that ends early loads at full size, exactly as libjpeg completes it (djpeg gives the same).
TEST(JpegDecoder, TruncatedFileLoadsAsFarAsItsDataGoes) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(64, 64));
  for (const size_t keep : {jpeg.size() * 6 / 10, jpeg.size() - 2, size_t{700}}) {
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(keep));
    Picture picture;
    ASSERT_TRUE(Decode(cut, picture)) << keep;
    ASSERT_EQ(picture.width(), 64);
    ASSERT_EQ(picture.height(), 64);
    int w = 0, h = 0;
    EXPECT_EQ(PictureRgb(picture), DecodeJpegToRgb(cut, &w, &h)) << keep;
  }
}

TEST(JpegDecoder, ProgressiveFilesLoadUpToAScanLimit) {
  JpegFixture fixture;
  fixture.width = 16;
  fixture.height = 16;
  fixture.components = 1;
  fixture.samples.assign(256, 0);
  for (int i = 0; i < 256; ++i) fixture.samples[i] = static_cast<uint8_t>(i * 7 % 256);
  fixture.progression = JpegFixture::Progression::Simple;
  const std::vector<uint8_t> simple = EncodeJpeg(fixture);
  Picture picture;
  ASSERT_TRUE(Decode(simple, picture));
  int w = 0, h = 0;
  EXPECT_EQ(PictureRgb(picture), DecodeJpegToRgb(simple, &w, &h));
  // A file of hundreds of scans is valid JPEG, but what it costs to decode is out of all
  // proportion to its size: it is refused.
  fixture.progression = JpegFixture::Progression::EveryBit;
  const std::vector<uint8_t> everyBit = EncodeJpeg(fixture);
  EXPECT_FALSE(Decode(everyBit, picture));
  EXPECT_TRUE(picture.isEmpty());
}

// Damaged or hostile files fail and leave the picture empty, never crash or allocate on trust.
TEST(JpegDecoder, DamagedFilesFailCleanly) {
  const std::vector<uint8_t> good = EncodeJpeg(Gradient(32, 32));
  std::vector<uint8_t> noFrame(good.begin(), good.begin() + 20);
  std::vector<uint8_t> badTable = good;
  for (size_t i = 0; i + 4 < badTable.size(); ++i)
    if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) badTable[i + 4] = 0x7F;  // Huffman class 7
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0xFF}},
      {"just SOI", {0xFF, 0xD8}},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"ends before the frame", noFrame},
      {"bad Huffman table", badTable},
      {"65000 x 65000 pixels", WithFrameSize(good, 65000, 65000)},
      {"zero width", WithFrameSize(good, 0, 32)},
  };
  for (const auto& c : cases) {
    Picture picture(Picture::Format::Jpeg, 2, 2, 24);
    EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), picture)) << c.name;
    EXPECT_TRUE(picture.isEmpty()) << c.name;
  }
}

// A few hundred bytes claiming 16384 x 16384 pixels used to take 800 MB (baseline) or 1.6 GB
// (progressive) and give a grey picture: a frame of more 8 x 8 blocks than its file has bits
// cannot be there, and is refused before anything is allocated. A cut file whose frame its size
// could hold still loads, completed by libjpeg.
TEST(JpegDecoder, AFrameTheFileCannotHoldIsRefused) {
  using Progression = JpegFixture::Progression;
  for (const Progression progression : {Progression::None, Progression::Simple}) {
    SCOPED_TRACE(progression == Progression::None ? "baseline" : "progressive");
    const std::vector<uint8_t> small = FlatEightByEight(3, progression);
    ASSERT_LT(small.size(), 1000u);
    Picture picture;
    EXPECT_FALSE(Decode(WithFrameSize(small, 16384, 16384), picture));
    EXPECT_TRUE(picture.isEmpty());
    // 64 x 64 at 4:2:0 is 96 blocks, fewer than the file's bits.
    ASSERT_TRUE(Decode(WithFrameSize(small, 64, 64), picture));
    EXPECT_EQ(picture.width(), 64);
  }
}

// Padding makes a file large enough for its blocks, but not for the memory its picture and
// libjpeg's own buffers take together: a progressive decode holds every coefficient of the
// picture, and past what the file justifies that fails instead of allocating. The baseline twin,
// which needs only the picture itself, loads.
TEST(JpegDecoder, LibjpegsMemoryStaysWithinWhatTheFileJustifies) {
  using Progression = JpegFixture::Progression;
  const int side = 5200;  // 81 MB of picture; its coefficients take 54 MB more
  const std::vector<uint8_t> progressive =
      PaddedWithComment(WithFrameSize(FlatEightByEight(1, Progression::Simple), side, side), 60000);
  const std::vector<uint8_t> baseline =
      PaddedWithComment(WithFrameSize(FlatEightByEight(1, Progression::None), side, side), 60000);
  Picture picture;
  EXPECT_FALSE(Decode(progressive, picture));
  EXPECT_TRUE(picture.isEmpty());
  ASSERT_TRUE(Decode(baseline, picture));
  EXPECT_EQ(picture.width(), side);
  EXPECT_EQ(picture.height(), side);
}

}  // namespace
}  // namespace pixmere
