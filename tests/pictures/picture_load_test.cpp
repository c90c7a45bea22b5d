#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jpeg_test_support.h"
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
                    TypeCase{"image.jpe", PictureType::None}, TypeCase{"image.tif", PictureType::None},
                    TypeCase{"photo.jpg.txt", PictureType::None}, TypeCase{"pg", PictureType::None},
                    TypeCase{"", PictureType::None}));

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

}  // namespace
}  // namespace pixmere
