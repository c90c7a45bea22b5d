#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jpeg_test_support.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

using test::ReadBytes;

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// 3 x 2 at 24 bits: rows of 9 pixel bytes padded to 12, with junk in memory's padding.
Picture SmallTrueColour(Picture::Format format) {
  Picture picture(format, 3, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 9; ++i) picture.row(y)[i] = static_cast<uint8_t>(10 * (y + 1) + i);
    for (int i = 9; i < 12; ++i) picture.row(y)[i] = 0xEE;
  }
  return picture;
}

TEST(SaveBmp, TrueColourFileIsExact) {
  const std::string dir = test::MakeTempDirectory();
  ASSERT_EQ(SmallTrueColour(Picture::Format::Bmp).SaveToFile(dir + "out.bmp"), 0);
  const std::vector<uint8_t> expected = {
      'B', 'M', 78, 0,  0,  0,  0,  0,  0,  0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0,  3,  0,  0,  0,  2,  0, 0,  0, 1, 0,
      24,  0,   0,  0,  0,  0,  // size, width, height, planes, bits
      0,   0,   0,  0,  0,  0,  0,  0,  0,  0, 0,  0, 0, 0,
      0,   0,   0,  0,  0,  0,                         // image size 0, no colours
      20,  21,  22, 23, 24, 25, 26, 27, 28, 0, 0,  0,  // the bottom row first
      10,  11,  12, 13, 14, 15, 16, 17, 18, 0, 0,  0,
  };
  EXPECT_EQ(ReadBytes(dir + "out.bmp"), expected);
}

TEST(SaveBmp, ColourTableFollowsTheHeaderAndSetsTheOffset) {
  const std::string dir = test::MakeTempDirectory();
  Picture picture(Picture::Format::Bmp, 9, 2, 1);  // 1 bit: 2 bytes of pixels, padded to 4
  picture.colourTable() = {{0, 0, 0, 0}, {255, 128, 64, 0}};
  picture.row(0)[0] = 0x80;
  picture.row(0)[1] = 0x80;  // pixels 0 and 8 of the top row
  picture.row(1)[0] = 0x01;
  picture.MakeInfoHeader();
  ASSERT_EQ(picture.SaveToFile(dir + "one.bmp"), 0);
  const std::vector<uint8_t> bytes = ReadBytes(dir + "one.bmp");
  ASSERT_EQ(bytes.size(), 14u + 40 + 8 + 8);
  EXPECT_EQ(bytes[2], bytes.size());
  EXPECT_EQ(bytes[10], 62);      // 14 + 40 + 4 x 2
  EXPECT_EQ(bytes[14 + 14], 1);  // bits per pixel
  EXPECT_EQ(bytes[14 + 32], 2);  // colours used
  const std::vector<uint8_t> tail(bytes.begin() + 54, bytes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 0, 0, 255, 128, 64, 0, 0x01, 0, 0, 0, 0x80, 0x80, 0, 0}));
}

// A picture read from an RLE or top-down BMP keeps that file's header; what is written must
// still describe the plain bottom-up rows that follow.
TEST(SaveBmp, WritesAPlainHeaderWhateverThePictureHeld) {
  const std::string dir = test::MakeTempDirectory();
  Picture picture(Picture::Format::Bmp, 2, 2, 8);
  picture.colourTable().resize(4);
  std::vector<uint8_t>& header = picture.header();
  header.assign(124, 0);
  header[0] = 124;
  header[8] = 0xFE;  // height -2: top-down
  header[9] = header[10] = header[11] = 0xFF;
  header[16] = 1;     // RLE8
  header[20] = 99;    // an image size
  header[24] = 0x13;  // 2835 pixels a metre, kept
  header[25] = 0x0B;
  ASSERT_EQ(picture.SaveToFile(dir + "v5.bmp"), 0);
  const std::vector<uint8_t> bytes = ReadBytes(dir + "v5.bmp");
  ASSERT_EQ(bytes.size(), 14u + 40 + 16 + 8);
  const std::vector<uint8_t> info(bytes.begin() + 14, bytes.begin() + 54);
  EXPECT_EQ(info, (std::vector<uint8_t>{40, 0, 0, 0, 2,    0,    0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
                                        0,  0, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
}

// What is saved loads back as the same picture, at every depth held in memory.
TEST(SaveBmp, LoadsBackUnchanged) {
  const std::string dir = test::MakeTempDirectory();
  for (const int bits : {1, 4, 8, 24}) {
    Picture picture(Picture::Format::Bmp, 13, 5, bits);
    const size_t used = (13 * static_cast<size_t>(bits) + 7) / 8;
    for (int y = 0; y < 5; ++y) {
      for (size_t i = 0; i < used; ++i) picture.row(y)[i] = static_cast<uint8_t>(y * 31 + i * 7);
      if (bits == 1) picture.row(y)[1] &= 0xF8;  // the bits past pixel 12 stay clear
      if (bits == 4) picture.row(y)[6] &= 0xF0;
    }
    if (bits < 24) {
      for (int i = 0; i < (1 << bits); ++i)
        picture.colourTable().push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0});
      picture.MakeInfoHeader();
    }
    const std::string path = dir + "round" + std::to_string(bits) + ".bmp";
    ASSERT_EQ(picture.SaveToFile(path), 0);
    std::string error;
    const std::unique_ptr<Picture> loaded = LoadPicture(path, &error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->bitsPerPixel(), bits);
    ASSERT_EQ(loaded->width(), 13);
    ASSERT_EQ(loaded->height(), 5);
    for (int y = 0; y < 5; ++y) {
      const std::vector<uint8_t> want(picture.row(y), picture.row(y) + used);
      const std::vector<uint8_t> got(loaded->row(y), loaded->row(y) + used);
      EXPECT_EQ(got, want) << bits << " bits, row " << y;
    }
    ASSERT_EQ(loaded->colourTable().size(), picture.colourTable().size());
    for (size_t i = 0; i < picture.colourTable().size(); ++i) {
      EXPECT_EQ(loaded->colourTable()[i].red, picture.colourTable()[i].red);
      EXPECT_EQ(loaded->colourTable()[i].green, picture.colourTable()[i].green);
    }
  }
}

// JPEG files are what libjpeg itself writes for the same RGB pixels at its defaults and quality
// 75; colour-table pictures are expanded through their table first.
TEST(SaveJpeg, FileIsLibjpegsOwnAtQuality75) {
  const std::string dir = test::MakeTempDirectory();
  const int width = 19, height = 7;
  const std::vector<uint8_t> rgb = test::GradientRgb(width, height);
  for (const int bits : {24, 8, 4, 1}) {
    Picture picture(Picture::Format::Jpeg, width, height, bits);
    if (bits < 24) {
      for (int i = 0; i < (1 << bits); ++i)
        picture.colourTable().push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i * 3),
                                         static_cast<uint8_t>(i * 40), 0});
      picture.MakeInfoHeader();
    }
    test::JpegFixture expected;
    expected.width = width;
    expected.height = height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = rgb.data() + (y * width + x) * 3;
        uint8_t* row = picture.row(y);
        if (bits == 24) {
          row[3 * x] = p[2], row[3 * x + 1] = p[1], row[3 * x + 2] = p[0];
          expected.samples.insert(expected.samples.end(), p, p + 3);
          continue;
        }
        const unsigned index = (x + y) % (1u << bits);
        if (bits == 8) row[x] = static_cast<uint8_t>(index);
        if (bits == 4) row[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4));
        if (bits == 1) row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
        const ColourEntry& c = picture.colourTable()[index];
        expected.samples.insert(expected.samples.end(), {c.red, c.green, c.blue});
      }
    }
    const std::string path = dir + "out" + std::to_string(bits) + ".jpg";
    ASSERT_EQ(picture.SaveToFile(path), 0) << bits;
    EXPECT_EQ(ReadBytes(path), test::EncodeJpeg(expected)) << bits << " bits per pixel";
  }
}

TEST(SaveJpeg, ThumbnailFileLoadsBack) {
  const std::string dir = test::MakeTempDirectory();
  const Picture picture = SmallTrueColour(Picture::Format::Jpeg);
  ASSERT_EQ(picture.SaveToFile(dir + "a.jpg.thu"), 0);
  std::string error;
  const std::unique_ptr<Picture> loaded = LoadPicture(dir + "a.jpg.thu", &error);
  ASSERT_TRUE(loaded) << error;
  int w = 0, h = 0;
  EXPECT_EQ(test::PictureRgb(*loaded), test::DecodeJpegToRgb(ReadBytes(dir + "a.jpg.thu"), &w, &h));
  EXPECT_EQ(loaded->width(), 3);
  EXPECT_EQ(loaded->height(), 2);
}

// Saving goes through a temporary file beside the target: a success replaces the target and
// leaves nothing else; a failure leaves the old file as it was and nothing else either.
TEST(SaveToFile, ReplacesTheTargetOnlyWhenComplete) {
  const std::string dir = test::MakeTempDirectory();
  const std::string target = dir + "pic.bmp";
  test::WriteBytes(target, {1, 2, 3});
  const Picture good = SmallTrueColour(Picture::Format::Bmp);
  ASSERT_EQ(good.SaveToFile(target), 0);
  EXPECT_EQ(ReadBytes(target).size(), 78u);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"pic.bmp"});

  const mode_t mask = umask(022);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  const Picture gif(Picture::Format::Gif, 2, 2, 8);    // no GIF writer
  const Picture deep(Picture::Format::Bmp, 2, 2, 16);  // no 16-bit rows in memory
  const Picture empty;
  for (const Picture* bad : {&gif, &deep, &empty}) {
    EXPECT_EQ(bad->SaveToFile(target), 1);
    EXPECT_EQ(ReadBytes(target).size(), 78u);
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"pic.bmp"});
  }
}

TEST(SaveToFile, UnwritablePlacesReturnOne) {
  const std::string dir = test::MakeTempDirectory();
  ASSERT_EQ(mkdir((dir + "sub").c_str(), 0700), 0);
  const Picture picture = SmallTrueColour(Picture::Format::Jpeg);
  EXPECT_EQ(picture.SaveToFile(dir + "missing/pic.jpg"), 1);
  EXPECT_EQ(picture.SaveToFile(dir + "sub"), 1);  // a directory is in the way
  EXPECT_EQ(NamesIn(dir + "sub"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"sub"});
  if (geteuid() != 0) {  // root writes anywhere
    ASSERT_EQ(chmod((dir + "sub").c_str(), 0500), 0);
    EXPECT_EQ(picture.SaveToFile(dir + "sub/pic.jpg"), 1);
    chmod((dir + "sub").c_str(), 0700);
  }
}

}  // namespace
}  // namespace pixmere
