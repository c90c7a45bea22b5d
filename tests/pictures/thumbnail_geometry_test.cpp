/*
 * Checks where a picture lands in a thumbnail box and which of its pixels are drawn there.
 * Placement is compared with worked numbers, then swept over many box sizes for exact fits. The
 * drawing cases fill a source, start from a white box, let DrawNearest paint one rectangle of it
 * and read pixels back. PutPixel and PixelAt share the notation 0xRRGGBB, so colours written and
 * colours expected compare directly.
 */
#include "pictures/thumbnail_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pixmere {
namespace {

TEST(ThumbnailGeometry, PlacesThePictureInTheBoxKeepingItsProportions) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    // In the order x, y, width, height. The shorter side is rounded down and the space left is
    // halved: 1000x100 in 128x64 gives 100 * 128 / 1000 = 12 rows, then y = (64 - 12) / 2 = 26.
    ThumbnailPlacement want;
  } cases[] = {
      {640, 480, 64, 64, {0, 8, 64, 48}},
      {480, 640, 64, 64, {8, 0, 48, 64}},
      {100, 100, 64, 64, {0, 0, 64, 64}},
      {1000, 10, 64, 64, {0, 32, 64, 0}},  // nothing visible: a plain white thumbnail
      {10, 1000, 64, 64, {32, 0, 0, 64}},
      {1920, 1080, 64, 64, {0, 14, 64, 36}},
      {1, 1, 8, 8, {0, 0, 8, 8}},
      // Boxes that are not square: the picture is fitted, never stretched.
      {400, 200, 128, 64, {0, 0, 128, 64}},
      {300, 200, 128, 64, {16, 0, 96, 64}},
      {200, 400, 128, 64, {48, 0, 32, 64}},
      {1000, 100, 128, 64, {0, 26, 128, 12}},
      {400, 200, 64, 128, {0, 48, 64, 32}},
  };
  for (const Case& c : cases) {
    const ThumbnailPlacement got = PlaceInBox(c.width, c.height, c.boxWidth, c.boxHeight);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                             std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight);
    EXPECT_EQ(got.x, c.want.x) << what;
    EXPECT_EQ(got.y, c.want.y) << what;
    EXPECT_EQ(got.width, c.want.width) << what;
    EXPECT_EQ(got.height, c.want.height) << what;
  }
}

// A picture of exactly the box's shape fills the box, whatever the box's sizes: the fit is exact,
// never a pixel short from rounding (64 x 49 in a 64 x 49 box once came out 63 x 49).
TEST(ThumbnailGeometry, APictureOfTheBoxsShapeFillsEveryBox) {
  // Counted rather than expected one by one: the loops make 249 * 249 * 2 = 124002 checks, and a
  // broken fit could print thousands of failures.
  int wrong = 0;
  std::string first;
  for (int boxWidth = 8; boxWidth <= 256; ++boxWidth) {
    for (int boxHeight = 8; boxHeight <= 256; ++boxHeight) {
      for (const int scale : {1, 3}) {
        const int width = boxWidth * scale, height = boxHeight * scale;
        const ThumbnailPlacement got = PlaceInBox(width, height, boxWidth, boxHeight);
        if (got.x == 0 && got.y == 0 && got.width == boxWidth && got.height == boxHeight) continue;
        if (wrong++ == 0)
          first = std::to_string(width) + "x" + std::to_string(height) + " in " + std::to_string(boxWidth) +
                  "x" + std::to_string(boxHeight) + " drawn " + std::to_string(got.width) + "x" +
                  std::to_string(got.height) + " at " + std::to_string(got.x) + "," + std::to_string(got.y);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "boxes not filled; the first: " << first;
}

uint32_t PixelAt(const Picture& p, int x, int y) {
  // Three bytes a pixel, stored blue, green, red. Nothing checks x and y, so they must lie inside
  // the picture.
  const uint8_t* px = p.row(y) + x * 3;
  return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];  // 0xRRGGBB
}

void PutPixel(Picture& p, int x, int y, uint32_t rgb) {
  uint8_t* px = p.row(y) + x * 3;
  px[0] = static_cast<uint8_t>(rgb);
  px[1] = static_cast<uint8_t>(rgb >> 8);
  px[2] = static_cast<uint8_t>(rgb >> 16);
}

TEST(ThumbnailGeometry, NearestNeighbourRepeatsPixelsAndLeavesTheMarginsWhite) {
  Picture source(Picture::Format::Jpeg, 2, 2, 24);
  PutPixel(source, 0, 0, 0xFF0000);
  PutPixel(source, 1, 0, 0x00FF00);
  PutPixel(source, 0, 1, 0x0000FF);
  PutPixel(source, 1, 1, 0x123456);
  Picture box = WhitePicture(Picture::Format::Jpeg, 8, 6);
  // Covers columns 2 to 5 and rows 1 to 4, so each source pixel becomes a 2 x 2 block.
  DrawNearest(source, box, {2, 1, 4, 4});

  const uint32_t W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, X = 0x123456;
  const uint32_t want[6][8] = {
      {W, W, W, W, W, W, W, W}, {W, W, R, R, G, G, W, W}, {W, W, R, R, G, G, W, W},
      {W, W, B, B, X, X, W, W}, {W, W, B, B, X, X, W, W}, {W, W, W, W, W, W, W, W},
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(box, x, y), want[y][x]) << x << "," << y;
}

TEST(ThumbnailGeometry, ShrinkingSamplesThePixelUnderEachCentre) {
  // Every column of the source has its own colour, so the target tells which column it took.
  Picture source(Picture::Format::Jpeg, 1920, 1080, 24);
  // Blue holds the row modulo 256, green and red the column. Red never exceeds 7 (1919 >> 8), so
  // no source pixel can pass for a white margin.
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) PutPixel(source, x, y, (static_cast<uint32_t>(x) << 8) | (y & 0xFF));
  Picture box = WhitePicture(Picture::Format::Jpeg, 64, 64);
  DrawNearest(source, box, PlaceInBox(1920, 1080, 64, 64));

  for (int x : {0, 1, 31, 63}) {
    // The centre of target pixel x is (x + 1/2) * 1920 / 64, doubled above and below to stay in
    // integers: x = 0 takes column 15, x = 63 column 1905.
    const int column = (2 * x + 1) * 1920 / 128;
    const int row = (2 * 0 + 1) * 1080 / 72;
    EXPECT_EQ(PixelAt(box, x, 14), (static_cast<uint32_t>(column) << 8) | (row & 0xFF)) << x;
  }
  // The picture covers rows 14 to 49, so 13 and 50 are the margin rows next to it.
  EXPECT_EQ(PixelAt(box, 10, 13), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(box, 10, 50), 0xFFFFFFu);
  EXPECT_NE(PixelAt(box, 10, 49), 0xFFFFFFu);
}

TEST(ThumbnailGeometry, ColourTablePicturesOfEveryDepthAreLookedUp) {
  struct Case {
    int bits;
    uint8_t firstByte;  // the two leftmost pixels: index 1 then index 0 (or 1 then 2 at 8 bits)
  } cases[] = {{1, 0x80}, {4, 0x10}, {8, 1}};
  for (const Case& c : cases) {
    Picture source(Picture::Format::Bmp, 2, 1, c.bits);
    // Entries run blue, green, red. There are two at every depth, which puts index 2 out of range
    // at 8 bits.
    source.colourTable() = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    source.row(0)[0] = c.firstByte;
    if (c.bits == 8) source.row(0)[1] = 2;  // beyond the table: drawn black
    Picture box = WhitePicture(Picture::Format::Jpeg, 2, 1);
    DrawNearest(source, box, {0, 0, 2, 1});
    EXPECT_EQ(PixelAt(box, 0, 0), 0x3C3228u) << c.bits;  // red 60, green 50, blue 40
    EXPECT_EQ(PixelAt(box, 1, 0), c.bits == 8 ? 0u : 0x1E140Au) << c.bits;
  }
}

}  // namespace
}  // namespace pixmere
