// DecodeGif on small GIF files built here byte by byte, so that each one shows one rule: the
// logical screen and the background, clipping, the colour table chosen, interlacing, truncated
// data, and the files that must fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gifbmp_test_helpers.h"
#include "pictures/decoders.h"

namespace pixmere::test {
namespace {

using Rgb = std::array<int, 3>;

const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<Rgb> local;       // no local table when empty
  std::vector<uint8_t> pixels;  // in natural row order
  int codeSize = 0;             // LZW minimum code size; 0 picks one from the tables
  int transparent = -1;         // a graphic control extension with this transparent index
  size_t stored = SIZE_MAX;     // how many pixels the file holds, in its row order
};

struct GifFile {
  std::string signature = "GIF89a";
  int screenWidth = 0;
  int screenHeight = 0;
  int background = 0;
  std::vector<Rgb> global;  // no global table when empty
  std::vector<GifImage> images;
};

int TableBits(size_t count) {
  int bits = 1;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutTable(std::vector<uint8_t>& out, const std::vector<Rgb>& table) {
  const size_t size = size_t{1} << TableBits(table.size());
  for (size_t i = 0; i < size; ++i) {
    const Rgb colour = i < table.size() ? table[i] : kBlack;
    for (int c : colour) out.push_back(static_cast<uint8_t>(c));
  }
}

// LZW data that never grows past the first code width: a clear code before every run of a few
// literals. Valid GIF, and the byte offsets stay easy to reason about.
std::vector<uint8_t> LzwData(const std::vector<uint8_t>& pixels, int codeSize) {
  const int clear = 1 << codeSize;
  const int width = codeSize + 1;
  const size_t run = static_cast<size_t>(clear) - 3;
  std::vector<uint8_t> bytes;
  uint32_t buffer = 0;
  int bits = 0;
  auto put = [&](int code) {
    buffer |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(static_cast<uint8_t>(buffer));
      buffer >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % run == 0) put(clear);
    put(pixels[i]);
  }
  put(clear + 1);
  if (bits > 0) bytes.push_back(static_cast<uint8_t>(buffer));
  return bytes;
}

std::vector<uint8_t> Build(const GifFile& file) {
  std::vector<uint8_t> out(file.signature.begin(), file.signature.end());
  PutLe16(out, file.screenWidth);
  PutLe16(out, file.screenHeight);
  out.push_back(
      file.global.empty() ? 0 : static_cast<uint8_t>(0x80 | 0x70 | (TableBits(file.global.size()) - 1)));
  out.push_back(static_cast<uint8_t>(file.background));
  out.push_back(0);
  if (!file.global.empty()) PutTable(out, file.global);
  for (const GifImage& image : file.images) {
    if (image.transparent >= 0) {
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(image.transparent), 0});
    }
    out.push_back(0x2C);
    PutLe16(out, image.left);
    PutLe16(out, image.top);
    PutLe16(out, image.width);
    PutLe16(out, image.height);
    uint8_t flags = image.interlaced ? 0x40 : 0;
    if (!image.local.empty()) flags |= static_cast<uint8_t>(0x80 | (TableBits(image.local.size()) - 1));
    out.push_back(flags);
    if (!image.local.empty()) PutTable(out, image.local);
    // The file stores interlaced rows pass by pass; short data is cut in that order.
    std::vector<uint8_t> full = image.pixels;
    full.resize(static_cast<size_t>(image.width) * image.height);
    std::vector<uint8_t> stored;
    if (image.interlaced) {
      const int start[] = {0, 4, 2, 1};
      const int step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < image.height; y += step[pass]) {
          const auto row = full.begin() + static_cast<ptrdiff_t>(y) * image.width;
          stored.insert(stored.end(), row, row + image.width);
        }
      }
    } else {
      stored = full;
    }
    stored.resize(std::min({stored.size(), image.pixels.size(), image.stored}));
    const int codeSize = image.codeSize != 0
                             ? image.codeSize
                             : std::max(2, TableBits(std::max(image.local.size(), file.global.size())));
    out.push_back(static_cast<uint8_t>(codeSize));
    const std::vector<uint8_t> lzw = LzwData(stored, codeSize);
    for (size_t at = 0; at < lzw.size(); at += 255) {
      const size_t length = std::min<size_t>(255, lzw.size() - at);
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), lzw.begin() + at, lzw.begin() + at + length);
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

bool Decode(const std::vector<uint8_t>& bytes, Picture& picture) {
  return DecodeGif(bytes.data(), bytes.size(), picture);
}

std::vector<Rgb> Colours(const Picture& picture) {
  std::vector<Rgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.push_back(RgbAt(picture, x, y));
  }
  return colours;
}

// A global table of four colours; index 3 is the background in most cases below.
const std::vector<Rgb> kFour = {kRed, kGreen, kBlue, kWhite};

TEST(GifDecoder, FirstImageIsPlacedOnTheLogicalScreen) {
  const Rgb R = kRed, G = kGreen, B = kBlue, W = kWhite;
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    GifImage image;
    std::vector<Rgb> expected;  // row by row, screen sized
  } cases[] = {
      {"covers the screen", 2, 2, {0, 0, 2, 2, false, {}, {0, 1, 2, 0}}, {R, G, B, R}},
      {"inside, background around",
       4,
       3,
       {1, 1, 2, 1, false, {}, {0, 1}},
       {W, W, W, W, W, R, G, W, W, W, W, W}},
      {"past the right and bottom edges", 3, 2, {2, 1, 2, 2, false, {}, {0, 1, 2, 2}}, {W, W, W, W, W, R}},
      {"wholly off the screen", 2, 1, {5, 0, 1, 1, false, {}, {0}}, {W, W}},
      {"zero width", 2, 1, {0, 0, 0, 1, false, {}, {}}, {W, W}},
      {"screen of zero size takes the image's extent", 0, 0, {1, 0, 1, 2, false, {}, {0, 1}}, {W, R, W, G}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifFile file;
    file.screenWidth = c.screenWidth;
    file.screenHeight = c.screenHeight;
    file.background = 3;
    file.global = kFour;
    file.images = {c.image};
    Picture picture;
    ASSERT_TRUE(Decode(Build(file), picture));
    EXPECT_EQ(picture.bitsPerPixel(), 8);
    EXPECT_EQ(picture.format(), Picture::Format::Gif);
    EXPECT_EQ(Colours(picture), c.expected);
    EXPECT_EQ(picture.colourTable().size(), 4u) << "the global table, background included";
  }
}

TEST(GifDecoder, LocalTableGetsTheGlobalBackgroundColour) {
  std::vector<Rgb> full(256);
  for (int i = 0; i < 256; ++i) full[i] = {i, i, 0};  // no white among them; {255,255,0} is nearest
  struct Case {
    const char* what;
    std::vector<Rgb> local;
    size_t tableSize;
    Rgb background;
  } cases[] = {
      {"appended when there is room", {kRed, kGreen}, 3, kWhite},
      {"found in the local table", {kRed, kWhite}, 2, kWhite},
      {"nearest entry of a full table", full, 256, {255, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifFile file;
    file.screenWidth = 3;
    file.screenHeight = 1;
    file.background = 3;
    file.global = kFour;
    file.images = {{0, 0, 2, 1, false, c.local, {1, 0}}};
    Picture picture;
    ASSERT_TRUE(Decode(Build(file), picture));
    EXPECT_EQ(picture.colourTable().size(), c.tableSize);
    EXPECT_EQ(Colours(picture), (std::vector<Rgb>{c.local[1], c.local[0], c.background}));
  }
}

TEST(GifDecoder, LocalTableWithoutGlobalTableUsesBlackBackground) {
  GifFile file;
  file.screenWidth = 2;
  file.screenHeight = 1;
  file.images = {{0, 0, 1, 1, false, {kRed, kGreen}, {1}}};
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kGreen, kBlack}));
}

TEST(GifDecoder, InterlacedRowsComeOutInNaturalOrder) {
  GifImage image{0, 0, 1, 11, true, {}, {}};
  std::vector<Rgb> table;
  for (int y = 0; y < 11; ++y) {
    image.pixels.push_back(static_cast<uint8_t>(y));
    table.push_back({y * 20, 0, 0});
  }
  GifFile file;
  file.screenWidth = 1;
  file.screenHeight = 11;
  file.global = table;
  file.images = {image};
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  for (int y = 0; y < 11; ++y) EXPECT_EQ(picture.row(y)[0], y);
}

TEST(GifDecoder, OnlyTheFirstImageIsShown) {
  GifFile file;
  file.screenWidth = 2;
  file.screenHeight = 1;
  file.global = kFour;
  file.images = {{0, 0, 2, 1, false, {}, {0, 1}}, {0, 0, 2, 1, false, {}, {2, 2}}};
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kRed, kGreen}));
}

// The picture has no alpha: a transparent pixel shows the colour its index has in the table.
TEST(GifDecoder, TransparentPixelsKeepTheirTableColour) {
  GifFile file;
  file.screenWidth = 2;
  file.screenHeight = 1;
  file.background = 3;
  file.global = kFour;
  file.images = {{0, 0, 2, 1, false, {}, {0, 1}}};
  file.images[0].transparent = 1;
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kRed, kGreen}));
}

TEST(GifDecoder, IndicesBeyondTheTableGetBlackEntries) {
  GifFile file;
  file.screenWidth = 2;
  file.screenHeight = 1;
  file.global = {kRed, kGreen};
  file.images = {{0, 0, 2, 1, false, {}, {1, 9}}};
  file.images[0].codeSize = 4;
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(picture.colourTable().size(), 10u);
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kGreen, kBlack}));
}

// Rows that never arrive take the background; a file without a single whole row fails.
TEST(GifDecoder, ShortPixelDataKeepsTheRowsThatArrived) {
  const Rgb R = kRed, G = kGreen, W = kWhite;
  struct Case {
    const char* what;
    bool interlaced;
    size_t pixelsGiven;
    bool decodes;
    std::vector<Rgb> expected;
  } cases[] = {
      {"two rows and a pixel", false, 5, true, {R, G, R, G, W, W, W, W}},
      // Stored row order 0, 2, 1, 3: rows 0 and 2 arrive whole.
      {"interlaced, two rows and a pixel", true, 5, true, {R, G, W, W, R, G, W, W}},
      {"one pixel", false, 1, false, {}},
      {"no pixels", false, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifImage image{0, 0, 2, 4, c.interlaced, {}, {0, 1, 0, 1, 0, 1, 0, 1}};
    image.stored = c.pixelsGiven;
    GifFile file;
    file.screenWidth = 2;
    file.screenHeight = 4;
    file.background = 3;
    file.global = kFour;
    file.images = {image};
    Picture picture;
    ASSERT_EQ(Decode(Build(file), picture), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(Colours(picture), c.expected);
    }
  }
}

// Some writers and cut downloads end the pixel data without its closing zero-length block (and
// often without the trailer): every row whose data arrived is kept, the last one too.
TEST(GifDecoder, ImageDataWithoutItsClosingBlockKeepsEveryRow) {
  struct Case {
    const char* what;
    int width, height;
    bool interlaced;
    size_t dropped;  // bytes cut from the end: 2 the closing block and the trailer, 1 the block
  } cases[] = {
      {"1 x 1", 1, 1, false, 2},
      {"one row", 3, 1, false, 2},
      {"several rows", 3, 4, false, 2},
      {"interlaced, the last row stored is row 1", 2, 5, true, 2},
      {"the trailer right after the data", 3, 4, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifImage image{0, 0, c.width, c.height, c.interlaced, {}, {}};
    for (int i = 0; i < c.width * c.height; ++i) image.pixels.push_back(static_cast<uint8_t>(i % 3));
    GifFile file;
    file.screenWidth = c.width;
    file.screenHeight = c.height;
    file.background = 3;
    file.global = kFour;
    file.images = {image};
    std::vector<uint8_t> bytes = Build(file);
    ASSERT_EQ(bytes[bytes.size() - 2], 0);
    bytes.resize(bytes.size() - c.dropped);
    if (c.dropped == 1) bytes.push_back(0x3B);
    Picture picture;
    ASSERT_TRUE(Decode(bytes, picture));
    std::vector<Rgb> expected;
    for (const uint8_t index : image.pixels) expected.push_back(kFour[index]);
    EXPECT_EQ(Colours(picture), expected);
  }
}

// A file cut inside its last data block keeps the rows whose codes lie before the cut. Here each
// pixel takes 6 bits (a clear code and a literal of 3 bits), so a row of 4 pixels takes 3 bytes.
TEST(GifDecoder, DataCutInsideABlockKeepsTheRowsBeforeTheCut) {
  const int width = 4, height = 10;
  GifImage image{0, 0, width, height, false, {}, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.push_back(static_cast<uint8_t>(i % 3));
  GifFile file;
  file.screenWidth = width;
  file.screenHeight = height;
  file.background = 3;
  file.global = kFour;
  file.images = {image};
  const std::vector<uint8_t> whole = Build(file);
  // The single data block: its size byte, the LZW data, the closing block, the trailer.
  const size_t dataSize = 31;
  const size_t dataAt = whole.size() - 2 - dataSize;
  ASSERT_EQ(whole[dataAt - 1], dataSize);
  for (size_t present = 3; present <= dataSize; ++present) {
    SCOPED_TRACE(present);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(dataAt + present));
    Picture picture;
    ASSERT_TRUE(Decode(cut, picture));
    const int rows = std::min(height, static_cast<int>(present / 3));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb want = y < rows ? kFour[image.pixels[static_cast<size_t>(y * width + x)]] : kWhite;
        EXPECT_EQ(RgbAt(picture, x, y), want) << x << "," << y;
      }
    }
  }
}

// A file cut anywhere decodes its screen or fails; it never reads past its end.
TEST(GifDecoder, FileCutAtEveryLengthDecodesOrFails) {
  GifFile file;
  file.screenWidth = 20;
  file.screenHeight = 12;
  file.background = 1;
  file.global = kFour;
  GifImage image{2, 1, 16, 10, true, {kRed, kGreen, kBlue, kWhite, kBlack}, {}};
  for (int i = 0; i < 160; ++i) image.pixels.push_back(static_cast<uint8_t>(i % 5));
  file.images = {image, image};
  const std::vector<uint8_t> whole = Build(file);
  int decoded = 0;
  for (size_t length = 0; length < whole.size(); ++length) {
    // Copied, so that a read past the cut falls outside the allocation.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    Picture picture;
    if (!DecodeGif(cut.data(), cut.size(), picture)) continue;
    ++decoded;
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.height(), 12);
  }
  EXPECT_GT(decoded, 0);
}

TEST(GifDecoder, RefusesWhatIsNoShowableGif) {
  GifFile good;
  good.screenWidth = 1;
  good.screenHeight = 1;
  good.global = kFour;
  good.images = {{0, 0, 1, 1, false, {}, {0}}};

  GifFile old = good;
  old.signature = "GIF87a";
  GifFile unknownVersion = good;
  unknownVersion.signature = "GIF88a";
  GifFile noImage = good;
  noImage.images.clear();
  GifFile noTable = good;
  noTable.global.clear();
  // 65535 x 65535 background pixels from a file of a few dozen bytes.
  GifFile hugeScreen = good;
  hugeScreen.screenWidth = 65535;
  hugeScreen.screenHeight = 65535;
  GifFile bigScreen = good;
  bigScreen.screenWidth = 5000;
  bigScreen.screenHeight = 5000;

  Picture picture;
  EXPECT_TRUE(Decode(Build(good), picture));
  EXPECT_TRUE(Decode(Build(old), picture));
  EXPECT_FALSE(Decode(Build(unknownVersion), picture));
  EXPECT_FALSE(Decode(Build(noImage), picture));
  EXPECT_FALSE(Decode(Build(noTable), picture));
  EXPECT_FALSE(Decode(Build(hugeScreen), picture));
  EXPECT_FALSE(Decode(Build(bigScreen), picture));
  const uint8_t one = 'G';
  EXPECT_FALSE(DecodeGif(&one, 1, picture));
  EXPECT_FALSE(DecodeGif(&one, 0, picture));
  EXPECT_FALSE(DecodeGif(nullptr, 0, picture));
}

// A screen of up to 16 million pixels needs no justification from the file's size.
TEST(GifDecoder, LargeScreenAroundASmallImageDecodes) {
  GifFile file;
  file.screenWidth = 4096;
  file.screenHeight = 4096;
  file.background = 2;
  file.global = kFour;
  file.images = {{0, 0, 1, 1, false, {}, {0}}};
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(RgbAt(picture, 0, 0), kRed);
  EXPECT_EQ(RgbAt(picture, 4095, 4095), kBlue);
}

TEST(GifDecoder, HeaderDescribesTheEightBitPicture) {
  GifFile file;
  file.screenWidth = 3;
  file.screenHeight = 2;
  file.global = {kRed, kGreen, kBlue};
  file.images = {{0, 0, 3, 2, false, {}, {0, 1, 2, 2, 1, 0}}};
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  const std::vector<uint8_t>& header = picture.header();
  ASSERT_EQ(header.size(), 40u);
  EXPECT_EQ(header[0], 40);
  EXPECT_EQ(header[4], 3);   // width
  EXPECT_EQ(header[8], 2);   // height, positive
  EXPECT_EQ(header[14], 8);  // bits per pixel
  EXPECT_EQ(header[32], picture.colourTable().size());
  EXPECT_EQ(picture.colourTable().size(), 4u) << "the table as stored, padded to a power of two";
}

}  // namespace
}  // namespace pixmere::test
