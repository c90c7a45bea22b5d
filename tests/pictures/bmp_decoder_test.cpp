// DecodeBmp on small BMP files built here byte by byte: every depth and header kind, bit fields,
// run-length coding, short colour tables, and the damaged and hostile files that must fail.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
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

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct BmpFile {
  uint32_t headerSize = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative for top-down rows
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint16_t planes = 1;
  std::vector<Rgb> table;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> masks;  // after a 40-byte header, else inside the header
  std::vector<uint8_t> pixels;  // as stored
  int64_t pixelOffset = -1;     // -1: right after the table
  int64_t fileSize = -1;        // the file header's size field; -1: the real size
  uint32_t imageSize = 0;
  uint32_t xDensity = 2835;  // pixels per metre
  uint32_t yDensity = 2835;
};

std::vector<uint8_t> Build(const BmpFile& f) {
  const size_t entry = f.headerSize == 12 ? 3 : 4;
  const size_t maskBytes = f.headerSize == 40 ? f.masks.size() * 4 : 0;
  const size_t tableAt = 14 + f.headerSize + maskBytes;
  const size_t pixelsAt =
      f.pixelOffset >= 0 ? static_cast<size_t>(f.pixelOffset) : tableAt + entry * f.table.size();
  std::vector<uint8_t> out(std::max(pixelsAt, tableAt + entry * f.table.size()), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 10, static_cast<uint32_t>(pixelsAt));
  Put32(out, 14, f.headerSize);
  if (f.headerSize == 12) {
    Put16(out, 18, static_cast<uint32_t>(f.width));
    Put16(out, 20, static_cast<uint32_t>(f.height));
    Put16(out, 22, f.planes);
    Put16(out, 24, f.bits);
  } else {
    Put32(out, 18, static_cast<uint32_t>(f.width));
    Put32(out, 22, static_cast<uint32_t>(f.height));
    Put16(out, 26, f.planes);
    Put16(out, 28, f.bits);
    if (f.headerSize >= 40) {
      Put32(out, 30, f.compression);
      Put32(out, 34, f.imageSize);
      Put32(out, 38, f.xDensity);
      Put32(out, 42, f.yDensity);
      Put32(out, 46, f.coloursUsed);
    }
  }
  for (size_t i = 0; i < f.masks.size(); ++i) Put32(out, 14 + 40 + 4 * i, f.masks[i]);
  for (size_t i = 0; i < f.table.size(); ++i) {
    out[tableAt + entry * i] = static_cast<uint8_t>(f.table[i][2]);
    out[tableAt + entry * i + 1] = static_cast<uint8_t>(f.table[i][1]);
    out[tableAt + entry * i + 2] = static_cast<uint8_t>(f.table[i][0]);
  }
  out.resize(pixelsAt);
  out.insert(out.end(), f.pixels.begin(), f.pixels.end());
  Put32(out, 2, f.fileSize >= 0 ? static_cast<uint32_t>(f.fileSize) : static_cast<uint32_t>(out.size()));
  return out;
}

// Rows of indices (top row first) packed at bits per pixel, padded to 4 bytes, in the file's
// row order.
std::vector<uint8_t> PackIndices(const std::vector<std::vector<int>>& rows, int bits, bool bottomUp) {
  std::vector<uint8_t> out;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<int>& row = rows[bottomUp ? rows.size() - 1 - r : r];
    std::vector<uint8_t> packed(Picture::StrideFor(static_cast<int>(row.size()), bits), 0);
    for (size_t x = 0; x < row.size(); ++x) {
      const size_t bit = x * bits;
      packed[bit / 8] |= static_cast<uint8_t>(row[x] << (8 - bits - bit % 8));
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

std::vector<Rgb> Colours(const Picture& picture) {
  std::vector<Rgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.push_back(RgbAt(picture, x, y));
  }
  return colours;
}

bool Decode(const std::vector<uint8_t>& bytes, Picture& picture) {
  return DecodeBmp(bytes.data(), bytes.size(), picture);
}

// The same 3 x 2 picture at every indexed depth and both row orders.
TEST(BmpDecoder, IndexedDepthsKeepTheirBitsAndTable) {
  const std::vector<std::vector<int>> rows = {{0, 1, 1}, {1, 0, 0}};
  const std::vector<Rgb> expected = {kRed, kGreen, kGreen, kGreen, kRed, kRed};
  for (int bits : {1, 4, 8}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
      BmpFile file;
      file.width = 3;
      file.height = topDown ? -2 : 2;
      file.bits = static_cast<uint16_t>(bits);
      file.table = {kRed, kGreen};
      file.pixels = PackIndices(rows, bits, !topDown);
      Picture picture;
      ASSERT_TRUE(Decode(Build(file), picture));
      EXPECT_EQ(picture.bitsPerPixel(), bits);
      EXPECT_EQ(picture.format(), Picture::Format::Bmp);
      EXPECT_EQ(picture.colourTable().size(), 2u);
      EXPECT_EQ(Colours(picture), expected);
    }
  }
}

TEST(BmpDecoder, TwoBitPixelsBecomeEightBit) {
  BmpFile file;
  file.width = 4;
  file.height = 1;
  file.bits = 2;
  file.table = {kRed, kGreen, kBlue, kWhite};
  file.pixels = PackIndices({{3, 2, 1, 0}}, 2, true);
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 8);
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kWhite, kBlue, kGreen, kRed}));
}

TEST(BmpDecoder, TrueColourRowsAreBlueGreenRed) {
  // 2 x 2, bottom-up: the file's first row is the picture's bottom row.
  BmpFile file;
  file.width = 2;
  file.height = 2;
  file.bits = 24;
  file.pixels = {0,   0, 255, 0,   255, 0,   0, 0,   // bottom: red, green, padding
                 255, 0, 0,   255, 255, 255, 0, 0};  // top: blue, white, padding
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 24);
  EXPECT_TRUE(picture.colourTable().empty());
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kBlue, kWhite, kRed, kGreen}));
}

// The same pixels under every header kind; header() keeps the file's own info header.
TEST(BmpDecoder, EveryHeaderKindGivesTheSamePicture) {
  for (uint32_t headerSize : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    SCOPED_TRACE(headerSize);
    BmpFile file;
    file.headerSize = headerSize;
    file.width = 3;
    file.height = 1;
    file.table = {kBlack, kBlue, kWhite};
    file.pixels = PackIndices({{2, 1, 0}}, 8, true);
    const std::vector<uint8_t> bytes = Build(file);
    Picture picture;
    ASSERT_TRUE(Decode(bytes, picture));
    EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kWhite, kBlue, kBlack}));
    EXPECT_EQ(picture.header(), std::vector<uint8_t>(bytes.begin() + 14, bytes.begin() + 14 + headerSize));
  }
}

// Channels are scaled to the full range: a 5-bit 31 is 255, a 6-bit 1 is 4.
TEST(BmpDecoder, BitFieldsAreScaledToEightBits) {
  struct Case {
    const char* what;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint32_t headerSize;
    uint32_t pixel;
    Rgb expected;
  } cases[] = {
      {"16-bit default 555, white", 16, 0, {}, 40, 0x7FFF, kWhite},
      {"16-bit default 555, top bit ignored", 16, 0, {}, 40, 0xFC00, kRed},
      {"565 white", 16, 3, {0xF800, 0x07E0, 0x001F}, 40, 0xFFFF, kWhite},
      {"565 low steps", 16, 3, {0xF800, 0x07E0, 0x001F}, 40, (1 << 11) | (1 << 5) | 1, {8, 4, 8}},
      {"565 mid grey", 16, 3, {0xF800, 0x07E0, 0x001F}, 40, (16 << 11) | (32 << 5) | 16, {132, 130, 132}},
      {"565 masks inside a V5 header", 16, 3, {0xF800, 0x07E0, 0x001F}, 124, 0xF800, kRed},
      {"32-bit default", 32, 0, {}, 40, 0x00123456, {0x12, 0x34, 0x56}},
      {"32-bit fields in an odd order",
       32,
       3,
       {0x000000FF, 0xFF000000, 0x00FF0000},
       40,
       0x12345678,
       {0x78, 0x12, 0x34}},
      {"alpha bit fields",
       32,
       6,
       {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
       40,
       0x80102030,
       {0x10, 0x20, 0x30}},
      {"10-bit channels", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 40, 0x3FFFFFFF, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFile file;
    file.headerSize = c.headerSize;
    file.width = 1;
    file.height = 1;
    file.bits = c.bits;
    file.compression = c.compression;
    file.masks = c.masks;
    file.pixels.resize(4, 0);
    for (int i = 0; i < c.bits / 8; ++i) file.pixels[i] = static_cast<uint8_t>(c.pixel >> (8 * i));
    Picture picture;
    ASSERT_TRUE(Decode(Build(file), picture));
    EXPECT_EQ(picture.bitsPerPixel(), 24);
    EXPECT_EQ(RgbAt(picture, 0, 0), c.expected);
  }
}

// A table shorter than the depth allows is read as far as the file holds it; a pixel whose index
// lies past the table shows black, the table growing with black entries as far as the pixels reach.
TEST(BmpDecoder, ShortColourTables) {
  struct Case {
    const char* what;
    size_t entries;
    uint32_t coloursUsed;
    int index;
    bool decodes;
    size_t tableSize;
    Rgb second;
  } cases[] = {
      {"three entries fit before the pixels", 3, 0, 2, true, 3, kBlue},
      {"an index past the table", 3, 0, 3, true, 4, kBlack},
      {"colours used shorter than the room", 3, 2, 2, true, 3, kBlack},
      {"colours used beyond the file", 3, 400, 0, false, 0, {}},
      {"no table at all", 0, 0, 0, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFile file;
    file.width = 2;
    file.height = 1;
    file.table.assign(c.entries, kBlue);
    if (c.entries > 0) file.table[0] = kRed;
    file.coloursUsed = c.coloursUsed;
    file.pixels = PackIndices({{0, c.index}}, 8, true);
    Picture picture;
    ASSERT_EQ(Decode(Build(file), picture), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(picture.colourTable().size(), c.tableSize);
      EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kRed, c.second}));
    }
  }
}

// RLE8 on a 6 x 3 picture (bottom row first in the data). Skipped pixels stay index 0.
TEST(BmpDecoder, RunLengthEightBit) {
  BmpFile file;
  file.width = 6;
  file.height = 3;
  file.compression = 1;
  file.table = {kBlack, kRed, kGreen, kBlue};
  file.pixels = {
      3, 1,              // bottom row: three red
      0, 3, 2, 3, 2, 0,  // absolute run of three (green, blue, green), padded
      0, 0,              // end of line
      0, 2, 2, 1,        // delta: two right, one up (to the top row)
      2, 3,              // two blue at x 2, 3
      0, 1,              // end of bitmap
  };
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 8);
  const Rgb K = kBlack, R = kRed, G = kGreen, B = kBlue;
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{K, K, B, B, K, K,  // top
                                                K, K, K, K, K, K,  // middle, skipped over
                                                R, R, R, G, B, G}));
}

TEST(BmpDecoder, RunLengthFourBit) {
  BmpFile file;
  file.width = 5;
  file.height = 2;
  file.bits = 4;
  file.compression = 2;
  file.table = {kBlack, kRed, kGreen, kBlue};
  file.pixels = {
      5, 0x12,              // bottom row: red, green, red, green, red
      0, 0,                 // end of line
      0, 3,    0x32, 0x10,  // absolute run of three nibbles: blue, green, red (padded)
      0, 1,
  };
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(picture.bitsPerPixel(), 4);
  const Rgb K = kBlack, R = kRed, G = kGreen, B = kBlue;
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{B, G, R, K, K, R, G, R, G, R}));
}

TEST(BmpDecoder, RunLengthDataThatLeavesThePictureFails) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool decodes;
  } cases[] = {
      {"run past the row's end", {5, 1, 0, 1}, false},
      {"absolute run past the row's end", {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, false},
      {"delta past the right edge", {0, 2, 5, 0, 0, 1}, false},
      {"delta past the top", {0, 2, 0, 3, 0, 1}, false},
      {"writing above the last row", {0, 0, 0, 0, 1, 1, 0, 1}, false},
      {"index past the table (black)", {1, 9, 0, 1}, true},
      {"data ends before the end of bitmap", {4, 1, 0, 0}, false},
      {"delta cut short", {0, 2, 1}, false},
      {"data ends after the last row", {4, 1, 0, 0, 4, 1, 0, 0}, true},
      {"delta to the last row's end, then end of bitmap", {0, 2, 4, 1, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFile file;
    file.width = 4;
    file.height = 2;
    file.compression = 1;
    file.table = {kBlack, kRed};
    file.pixels = c.data;
    Picture picture;
    EXPECT_EQ(Decode(Build(file), picture), c.decodes);
  }
}

// Damaged and hostile headers fail at once, before any allocation the file cannot justify.
TEST(BmpDecoder, DamagedHeadersFail) {
  auto good = [] {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.table = {kRed, kGreen};
    file.pixels = PackIndices({{0, 1}, {1, 0}}, 8, true);
    return file;
  };
  auto masked = [](BmpFile& f, std::vector<uint32_t> masks) {
    f.bits = 16;
    f.compression = 3;
    f.table.clear();
    f.masks = std::move(masks);
    f.pixels.assign(8, 0);
  };
  struct Case {
    const char* what;
    std::function<void(BmpFile&)> change;
    std::function<void(std::vector<uint8_t>&)> patch;
  };
  const std::vector<Case> cases = {
      {"3,000,000 x 2,000,000 pixels",
       [](BmpFile& f) { f.width = 3000000, f.height = 2000000, f.bits = 24; },
       {}},
      {"100,000 x 100,000 pixels", [](BmpFile& f) { f.width = 100000, f.height = 100000; }, {}},
      {"RLE claiming 2^30 pixels",
       [](BmpFile& f) {
         f.width = 32768, f.height = 32768, f.compression = 1, f.pixels = {0, 1};
       },
       {}},
      {"pixel offset past the end", {}, [](std::vector<uint8_t>& b) { Put32(b, 10, 5000); }},
      {"pixel offset at the end",
       {},
       [](std::vector<uint8_t>& b) { Put32(b, 10, static_cast<uint32_t>(b.size())); }},
      {"pixel offset inside the header", {}, [](std::vector<uint8_t>& b) { Put32(b, 10, 30); }},
      {"rows cut short", [](BmpFile& f) { f.pixels.resize(5); }, {}},
      {"negative width", [](BmpFile& f) { f.width = -2; }, {}},
      {"zero height", [](BmpFile& f) { f.height = 0; }, {}},
      {"most negative height", [](BmpFile& f) { f.height = INT32_MIN; }, {}},
      {"30000 bits per pixel", [](BmpFile& f) { f.bits = 30000; }, {}},
      {"unknown header size", [](BmpFile& f) { f.headerSize = 66; }, {}},
      {"embedded JPEG", [](BmpFile& f) { f.compression = 4, f.bits = 24; }, {}},
      {"embedded PNG", [](BmpFile& f) { f.compression = 5, f.bits = 24; }, {}},
      {"RLE8 at 4 bits", [](BmpFile& f) { f.compression = 1, f.bits = 4; }, {}},
      {"top-down RLE",
       [](BmpFile& f) {
         f.compression = 1, f.height = -2, f.pixels = {0, 1};
       },
       {}},
      {"bit fields at 8 bits",
       [](BmpFile& f) {
         f.compression = 3, f.masks = {0xE0, 0x1C, 0x03};
       },
       {}},
      {"a zero mask",
       [&](BmpFile& f) {
         masked(f, {0xFF00, 0x00FF, 0});
       },
       {}},
      {"a mask with a gap",
       [&](BmpFile& f) {
         masked(f, {0xF00F, 0x0F00, 0x00F0});
       },
       {}},
      {"a mask wider than the pixel",
       [&](BmpFile& f) {
         masked(f, {0x1F0000, 0x07E0, 0x001F});
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFile file = good();
    if (c.change) c.change(file);
    std::vector<uint8_t> bytes = Build(file);
    if (c.patch) c.patch(bytes);
    Picture picture;
    EXPECT_FALSE(Decode(bytes, picture));
  }
  Picture picture;
  EXPECT_TRUE(Decode(Build(good()), picture)) << "the file the cases start from is sound";
  BmpFile sound = good();
  masked(sound, {0xF800, 0x07E0, 0x001F});
  EXPECT_TRUE(Decode(Build(sound), picture)) << "and so is its bit-field form";
}

// Fields that only describe the file, not its pixels, may be wrong while every row is there: the
// size fields claiming more bytes than the file holds, planes other than 1, and densities no
// device has (negative ones too). Such files are read; only rows that are missing make a file fail.
TEST(BmpDecoder, SizeAndDensityFieldsThatMisstateTheFileAreNoReasonToRefuse) {
  const auto fileSize = [](std::vector<uint8_t>& b, uint32_t extra) {
    Put32(b, 2, static_cast<uint32_t>(b.size()) + extra);
  };
  struct Case {
    const char* what;
    std::function<void(BmpFile&)> change;
    std::function<void(std::vector<uint8_t>&)> patch;
  } cases[] = {
      {"file size a byte beyond the file", {}, [&](std::vector<uint8_t>& b) { fileSize(b, 1); }},
      {"file size sixteen megabytes beyond", {}, [&](std::vector<uint8_t>& b) { fileSize(b, 0x00FF0000); }},
      {"image size beyond the file", [](BmpFile& f) { f.imageSize = 4096; }, {}},
      {"image size fifty megabytes", [](BmpFile& f) { f.imageSize = 50000000; }, {}},
      {"densities a thousand to one", [](BmpFile& f) { f.xDensity = 2835000; }, {}},
      {"densities 2835 to one", [](BmpFile& f) { f.yDensity = 1; }, {}},
      {"densities a hundred thousand to one",
       [](BmpFile& f) { f.xDensity = 100, f.yDensity = 10000000; },
       {}},
      {"densities ten million to one", [](BmpFile& f) { f.xDensity = 30000000, f.yDensity = 3; }, {}},
      {"a negative density", [](BmpFile& f) { f.xDensity = static_cast<uint32_t>(-2835); }, {}},
      {"file size of gigabytes", [](BmpFile& f) { f.fileSize = 0xFDDDDDDD; }, {}},
      {"image size of gigabytes", [](BmpFile& f) { f.imageSize = 0xFEEEEEEE; }, {}},
      {"two planes", [](BmpFile& f) { f.planes = 2; }, {}},
      {"no planes", [](BmpFile& f) { f.planes = 0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.table = {kRed, kGreen};
    file.pixels = PackIndices({{0, 1}, {1, 0}}, 8, true);
    if (c.change) c.change(file);
    std::vector<uint8_t> bytes = Build(file);
    if (c.patch) c.patch(bytes);
    Picture picture;
    ASSERT_TRUE(Decode(bytes, picture));
    EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kRed, kGreen, kGreen, kRed}));

    // The same file with its last row cut short still fails.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(Decode(bytes, picture));
  }
}

TEST(BmpDecoder, TinyAndForeignFilesFail) {
  Picture picture;
  const uint8_t bytes[] = {'B', 'M', 0, 0};
  EXPECT_FALSE(DecodeBmp(nullptr, 0, picture));
  EXPECT_FALSE(DecodeBmp(bytes, 0, picture));
  EXPECT_FALSE(DecodeBmp(bytes, 1, picture));
  EXPECT_FALSE(DecodeBmp(bytes, sizeof bytes, picture));
  BmpFile file;
  file.width = 1;
  file.height = 1;
  file.table = {kRed};
  file.pixels = {0, 0, 0, 0};
  std::vector<uint8_t> array = Build(file);
  array[1] = 'A';  // an OS/2 bitmap array
  EXPECT_FALSE(Decode(array, picture));
}

TEST(BmpDecoder, LastRowMayLackItsPadding) {
  BmpFile file;
  file.width = 1;
  file.height = 2;
  file.table = {kRed, kGreen};
  file.pixels = {1, 0, 0, 0, 0};  // second (top) row: one byte, no padding
  Picture picture;
  ASSERT_TRUE(Decode(Build(file), picture));
  EXPECT_EQ(Colours(picture), (std::vector<Rgb>{kRed, kGreen}));
}

// A file cut anywhere decodes or fails; it never reads past its end.
TEST(BmpDecoder, FileCutAtEveryLengthDecodesOrFails) {
  BmpFile rle;
  rle.width = 6;
  rle.height = 3;
  rle.compression = 1;
  rle.table = {kBlack, kRed, kGreen, kBlue};
  rle.pixels = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1};
  BmpFile masked;
  masked.width = 3;
  masked.height = 2;
  masked.bits = 16;
  masked.compression = 3;
  masked.masks = {0xF800, 0x07E0, 0x001F};
  masked.pixels.assign(14, 0xA5);  // the last row without its padding
  rle.fileSize = 0;                // so that the size field does not give the cut away
  masked.fileSize = 0;
  for (const BmpFile& file : {rle, masked}) {
    const std::vector<uint8_t> whole = Build(file);
    Picture picture;
    ASSERT_TRUE(Decode(whole, picture));
    for (size_t length = 0; length < whole.size(); ++length) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
      EXPECT_FALSE(DecodeBmp(cut.data(), cut.size(), picture)) << length;
    }
  }
}

}  // namespace
}  // namespace pixmere::test
