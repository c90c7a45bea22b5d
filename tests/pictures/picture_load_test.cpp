#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "jpeg_test_support.h"
#include "pictures/decoders.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

struct TypeCase {
  const char* name;
  PictureType type;
};

class PictureTypeOfName : public testing::TestWithParam<TypeCase> {};

TEST_P(PictureTypeOfName, DecidedByTheEndingAlone) {
  EXPECT_EQ(PictureTypeOf(GetParam().name), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PictureTypeOfName,
    testing::Values(TypeCase{"IMAGE.JPEG", PictureType::Jpeg}, TypeCase{"image.Jpg", PictureType::Jpeg},
                    TypeCase{"imagejpg", PictureType::Jpeg}, TypeCase{"/a/b/c.gif.thu", PictureType::Jpeg},
                    TypeCase{"x.THU", PictureType::Jpeg}, TypeCase{"a.GiF", PictureType::Gif},
                    TypeCase{"pic.bmp", PictureType::Bmp}, TypeCase{"BMP", PictureType::Bmp},
                    TypeCase{"shot.PNG", PictureType::Png}, TypeCase{"shotpng", PictureType::Png},
                    TypeCase{"a.WebP", PictureType::Webp}, TypeCase{"b.avif", PictureType::Avif},
                    TypeCase{"c.JXL", PictureType::Jxl}, TypeCase{"image.jpe", PictureType::None},
                    TypeCase{"image.tif", PictureType::None}, TypeCase{"photo.jpg.txt", PictureType::None},
                    TypeCase{"pg", PictureType::None}, TypeCase{"", PictureType::None}));

// A 2 x 1 GIF87a: white, black.
const std::vector<uint8_t> kGif = {'G', 'I', 'F', '8', '7', 'a', 2,   0,    1,    0, 0x80, 0,
                                   0,   0,   0,   0,   255, 255, 255, 0x2C, 0,    0, 0,    0,
                                   2,   0,   1,   0,   0,   2,   2,   0x4C, 0x0A, 0, 0x3B};

class LoadPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDirectory();
    test::JpegFixture fixture;
    fixture.width = 5;
    fixture.height = 4;
    fixture.samples = test::GradientRgb(5, 4);
    jpeg_ = test::EncodeJpeg(fixture);
  }
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteBytes(dir_ + name, bytes);
    return dir_ + name;
  }
  static std::string Text(const char* format, const std::string& path) {
    std::string text = format;
    return text.replace(text.find("%s"), 2, path);
  }

  std::string dir_;
  std::vector<uint8_t> jpeg_;
};

TEST_F(LoadPictureTest, JpegLoadsUnderEveryJpegName) {
  for (const char* name : {"a.jpg", "B.JPEG", "cjpg", "d.png.thu"}) {
    std::string error = "untouched";
    const std::unique_ptr<Picture> picture = LoadPicture(Put(name, jpeg_), &error);
    ASSERT_TRUE(picture) << name << ": " << error;
    EXPECT_EQ(picture->width(), 5);
    EXPECT_EQ(picture->height(), 4);
    EXPECT_EQ(picture->format(), Picture::Format::Jpeg);
    EXPECT_EQ(error, "untouched");
  }
}

// One fallback each way between GIF and JPEG, none from BMP; the format follows the decoder that
// succeeded.
TEST_F(LoadPictureTest, FallsBackBetweenGifAndJpegOnly) {
  const std::unique_ptr<Picture> jpegAsGif = LoadPicture(Put("really-jpeg.gif", jpeg_), nullptr);
  ASSERT_TRUE(jpegAsGif);
  EXPECT_EQ(jpegAsGif->format(), Picture::Format::Jpeg);

  const std::unique_ptr<Picture> gifAsJpeg = LoadPicture(Put("really-gif.jpg", kGif), nullptr);
  ASSERT_TRUE(gifAsJpeg);
  EXPECT_EQ(gifAsJpeg->format(), Picture::Format::Gif);
  EXPECT_EQ(gifAsJpeg->width(), 2);

  std::string error;
  const std::string asBmp = Put("really-jpeg.bmp", jpeg_);
  EXPECT_FALSE(LoadPicture(asBmp, &error));
  EXPECT_EQ(error, Text("Error loading the file %s", asBmp));

  // DecodeAs itself never falls back.
  std::unique_ptr<Picture> picture = std::make_unique<Picture>();
  EXPECT_FALSE(DecodeAs(dir_ + "really-jpeg.gif", PictureType::Gif, picture, &error));
  EXPECT_FALSE(picture);
  EXPECT_TRUE(DecodeAs(dir_ + "really-jpeg.gif", PictureType::Jpeg, picture, &error));
  EXPECT_TRUE(picture);
}

TEST_F(LoadPictureTest, FailuresSayWhyWithThePath) {
  const std::string missing = dir_ + "no such file";  // no picture ending: the existence test comes first
  const std::string unknown = Put("image.tif", jpeg_);
  const std::string empty = Put("empty.jpg", {});
  const std::string damaged = Put("50% off.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 0});
  ASSERT_EQ(mkdir((dir_ + "folder.jpg").c_str(), 0700), 0);
  const struct {
    std::string path;
    const char* format;
  } cases[] = {
      {missing, "Error loading the file %s"},
      {unknown, "Unknown file type: %s"},
      {empty, "Error loading the file %s"},
      {damaged, "Error loading the file %s"},
      {dir_ + "folder.jpg", "Error loading the file %s"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(LoadPicture(c.path, &error)) << c.path;
    EXPECT_EQ(error, Text(c.format, c.path));
    // Without an error text a failure reports nothing and leaves nothing behind.
    EXPECT_FALSE(LoadPicture(c.path, nullptr)) << c.path;
  }
  std::unique_ptr<Picture> picture;
  std::string error;
  EXPECT_FALSE(DecodeAs(unknown, PictureType::None, picture, &error));
  EXPECT_EQ(error, Text("Unknown file type: %s", unknown));
}

TEST_F(LoadPictureTest, UnreadableFileGivesErrorLoading) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const std::string locked = Put("locked.jpg", jpeg_);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  std::string error;
  EXPECT_FALSE(LoadPicture(locked, &error));
  EXPECT_EQ(error, Text("Error loading the file %s", locked));
}

TEST_F(LoadPictureTest, FifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = dir_ + "pipe.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(LoadPicture(fifo, &error));
  EXPECT_EQ(error, Text("Error loading the file %s", fifo));
}

// Files of many reads load exactly as their bytes decode in memory: a JPEG whose pixel data lies
// past marker segments skipped across reads, a GIF whose comment runs across reads, a BMP whose
// rows start far past its headers.
TEST_F(LoadPictureTest, FilesOfManyReadsGiveThePictureTheirBytesDo) {
  test::JpegFixture fixture;
  fixture.width = 300;
  fixture.height = 200;
  fixture.samples = test::GradientRgb(300, 200);
  std::vector<uint8_t> jpeg = test::EncodeJpeg(fixture);
  for (int i = 0; i < 3; ++i) {  // APP15 segments of 65,533 bytes after the start marker
    std::vector<uint8_t> segment = {0xFF, 0xEF, 0xFF, 0xFF};
    segment.resize(2 + 65535, static_cast<uint8_t>(i));
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  }

  std::vector<uint8_t> gif = kGif;
  std::vector<uint8_t> comment = {0x21, 0xFE};
  for (int block = 0; block < 400; ++block) {
    comment.push_back(255);
    comment.resize(comment.size() + 255, 'x');
  }
  comment.push_back(0);
  gif.insert(gif.begin() + 19, comment.begin(), comment.end());

  // 300 x 100 at 24 bits, its rows 200,000 bytes into the file.
  const size_t offset = 200000;
  std::vector<uint8_t> bmp(offset + 900 * 100, 0);
  const uint8_t header[] = {'B', 'M', 0, 0,  0, 0, 0, 0,   0, 0, 0x40, 0x0D, 0x03, 0,  40,
                            0,   0,   0, 44, 1, 0, 0, 100, 0, 0, 0,    1,    0,    24, 0};
  std::copy(std::begin(header), std::end(header), bmp.begin());
  for (size_t i = offset; i < bmp.size(); ++i) bmp[i] = static_cast<uint8_t>(i * 7);

  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    bool (*decode)(const uint8_t*, size_t, Picture&);
  } cases[] = {{"long.jpg", jpeg, DecodeJpeg}, {"long.gif", gif, DecodeGif}, {"long.bmp", bmp, DecodeBmp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture expected;
    ASSERT_TRUE(c.decode(c.bytes.data(), c.bytes.size(), expected));
    const std::unique_ptr<Picture> loaded = LoadPicture(Put(c.name, c.bytes), nullptr);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->width(), expected.width());
    ASSERT_EQ(loaded->height(), expected.height());
    ASSERT_EQ(loaded->stride(), expected.stride());
    for (int y = 0; y < expected.height(); ++y)
      ASSERT_EQ(std::memcmp(loaded->row(y), expected.row(y), expected.stride()), 0) << "row " << y;
    EXPECT_EQ(loaded->colourTable().size(), expected.colourTable().size());
  }
}

// The newsreader holds an exclusive lock on a picture while it writes it: until it lets go, the
// picture is unreadable like any other, and no half-written picture is shown. Other readers share.
TEST_F(LoadPictureTest, APictureUnderTheNewsreadersLockIsNotReadYet) {
  const std::string path = Put("arriving.jpg", jpeg_);
  const int writer = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  std::string error;
  EXPECT_FALSE(LoadPicture(path, &error));
  EXPECT_EQ(error, Text("Error loading the file %s", path));
  std::unique_ptr<Picture> picture;
  EXPECT_FALSE(DecodeAs(path, PictureType::Jpeg, picture, nullptr));

  ASSERT_EQ(::flock(writer, LOCK_SH), 0);  // now a reader like the loader itself
  EXPECT_TRUE(LoadPicture(path, nullptr));
  ::close(writer);
  EXPECT_TRUE(LoadPicture(path, nullptr));
}

// A picture is read a piece at a time, never the whole file at once: a picture followed by a
// terabyte of nothing (a sparse file, no disk used) loads as if the rest were not there, and a
// terabyte that is no picture is refused as soon as its first bytes say so.
TEST_F(LoadPictureTest, AHugeFileCostsWhatItsPictureNeeds) {
  constexpr off_t kTerabyte = off_t{1} << 40;
  const std::vector<uint8_t> bmp = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,    1,    0,    24,
      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0};
  const struct {
    const char* name;
    std::vector<uint8_t> start;
    int width;  // 0: refused
  } cases[] = {
      {"photo.jpg", jpeg_, 5}, {"animation.gif", kGif, 2},
      {"scan.bmp", bmp, 1},    {"gif-named.jpg", kGif, 2},  // the fallback reads the file once more
      {"nothing.jpg", {}, 0},  {"nothing.bmp", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put(c.name, c.start);
    if (::truncate(path.c_str(), kTerabyte) != 0) GTEST_SKIP() << "no sparse files of a terabyte here";
    const std::unique_ptr<Picture> picture = LoadPicture(path, nullptr);
    if (c.width == 0) {
      EXPECT_FALSE(picture);
    } else {
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width(), c.width);
    }
    ::unlink(path.c_str());
  }
}

// A JPEG under 1 MB decodes within 150 MB of peak memory whatever its frame header claims: a few
// hundred bytes claiming 16384 x 16384 pixels took 790 MB (baseline) or 2.36 GB (progressive) and
// gave a grey picture. The largest picture such a file can justify still loads; its progressive
// twin, whose coefficients would take as much again, is refused.
TEST_F(LoadPictureTest, AJpegUnderAMegabyteDecodesWithinItsPeakMemory) {
  constexpr long kPeakKilobytes = 150 * 1000;
  const int side = 6400;  // 123 MB of picture
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int loaded;
  } cases[] = {
      {"bomb.jpg", test::JpegBomb(false), 0},
      {"progressive-bomb.jpg", test::JpegBomb(true), 0},
      {"largest.jpg",
       test::PaddedWithComment(
           test::WithFrameSize(test::FlatEightByEight(1, test::JpegFixture::Progression::None), side, side),
           600000),
       3},
      {"largest-progressive.jpg",
       test::PaddedWithComment(
           test::WithFrameSize(test::FlatEightByEight(1, test::JpegFixture::Progression::Simple), side, side),
           600000),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 1000000u);
    int loaded = -1;
    const long peak = test::PeakOfLoadInChild(Put(c.name, c.bytes), &loaded);
    ASSERT_GT(peak, 0);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_LT(peak, kPeakKilobytes) << peak << " kB";
  }
}

// The reduction a box allows: the strongest whose picture still covers the fitted one.
TEST(ReductionFor, StrongestThatStillCoversTheFittedPicture) {
  const struct {
    int width, height, boxWidth, boxHeight, largest, reduction;
  } cases[] = {
      {1920, 1080, 0, 0, 8, 1},        // shown whole
      {1920, 1080, 64, 0, 8, 1},       // no box at all
      {1920, 1080, 64, 64, 8, 8},      // a thumbnail: 240 x 135 covers 64 x 36
      {1920, 1080, 64, 64, 4, 4},      // never beyond what the decoder offers
      {1920, 1080, 1920, 1080, 8, 1},  // fits as it is
      {1920, 1080, 3000, 3000, 8, 1},  // never enlarged
      {1920, 1080, 960, 540, 8, 2},    // exactly half
      {1920, 1080, 961, 540, 8, 2},    // the fit is bounded by the height: 960 x 540
      {1920, 1080, 961, 541, 8, 1},    // 961 x 540 wants more than half the width
      {1000, 10, 64, 64, 8, 8},        // 64 x 0 is covered by anything
      {9, 9, 1, 1, 8, 8},              // rounded up: 2 x 2 covers 1 x 1
      {17, 17, 3, 3, 8, 8},            // 3 x 3 at 1/8: just enough
      {480, 640, 64, 64, 8, 8},        // portrait: 60 x 80 covers 48 x 64
      {480, 640, 64, 81, 8, 4},        // 81 high: 1/8 gives 80 rows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReductionFor(c.width, c.height, {c.boxWidth, c.boxHeight}, c.largest), c.reduction)
        << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
  }
}

// A JPEG asked for a small box comes out reduced by libjpeg's scaled decode, exactly as libjpeg
// decodes it at that scale, and knows its full size; a GIF ignores the box.
TEST_F(LoadPictureTest, AJpegForASmallBoxDecodesReducedAndKnowsItsFullSize) {
  test::JpegFixture fixture;
  fixture.width = 401;
  fixture.height = 203;
  fixture.samples = test::GradientRgb(fixture.width, fixture.height);
  const std::string path = Put("photo.jpg", test::EncodeJpeg(fixture));
  const struct {
    DecodeRequest request;
    int width, height;
  } cases[] = {
      {{}, 401, 203},         {{64, 64}, 101, 51},    {{50, 50}, 51, 26},
      {{150, 150}, 201, 102}, {{201, 300}, 201, 102}, {{400, 203}, 401, 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.request.boxWidth) + "x" + std::to_string(c.request.boxHeight));
    const std::unique_ptr<Picture> picture = LoadPicture(path, nullptr, c.request);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), c.width);
    EXPECT_EQ(picture->height(), c.height);
    EXPECT_EQ(picture->fullWidth(), 401);
    EXPECT_EQ(picture->fullHeight(), 203);
    Picture copy;
    copy.CopyFrom(*picture);
    EXPECT_EQ(copy.fullWidth(), 401);
  }
  const std::unique_ptr<Picture> gif = LoadPicture(Put("a.gif", kGif), nullptr, {1, 1});
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width(), 2);
  EXPECT_EQ(gif->fullWidth(), 2);
}

}  // namespace
}  // namespace pixmere
