/*
 * Checks that pixels, colour table and info header move together when a picture is copied or taken
 * over, while the receiver keeps its own format, and pins the header bytes and row padding.
 */
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pixmere {
namespace {

Picture Indexed() {
  Picture picture(Picture::Format::Gif, 3, 2, 8);
  picture.colourTable() = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  // Comes after the table is filled, as the header's colour count (byte 32) must be 2.
  picture.MakeInfoHeader();
  picture.row(1)[2] = 1;
  return picture;
}

TEST(Picture, CopyIsDeepAndKeepsItsOwnFormat) {
  Picture original = Indexed();
  Picture copy(Picture::Format::Jpeg, 1, 1, 24);
  copy.CopyFrom(original);
  // These edits would show in the copy if it shared pixels or table.
  original.row(1)[2] = 0;
  original.colourTable()[1].red = 99;
  EXPECT_EQ(copy.width(), 3);
  EXPECT_EQ(copy.height(), 2);
  EXPECT_EQ(copy.bitsPerPixel(), 8);
  EXPECT_EQ(copy.row(1)[2], 1);
  // Entries run blue, green, red, so {4, 5, 6, 0} has red 6.
  EXPECT_EQ(copy.colourTable()[1].red, 6);
  EXPECT_EQ(copy.header(), Indexed().header());
  EXPECT_EQ(copy.format(), Picture::Format::Jpeg);
}

TEST(Picture, TakeLeavesTheOtherEmpty) {
  Picture other = Indexed();
  const uint8_t* pixels = other.bits();
  Picture taker(Picture::Format::Bmp, 1, 1, 24);
  taker.TakeFrom(other);
  EXPECT_EQ(taker.bits(), pixels);  // no copy
  EXPECT_EQ(taker.colourTable().size(), 2u);
  EXPECT_EQ(taker.format(), Picture::Format::Bmp);
  EXPECT_TRUE(other.isEmpty());
  EXPECT_TRUE(other.colourTable().empty());
  EXPECT_TRUE(other.header().empty());
}

TEST(Picture, InfoHeaderDescribesTheRows) {
  const Picture picture = Indexed();
  EXPECT_EQ(picture.stride(), 4u);
  const std::vector<uint8_t> expected = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
                                         0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(picture.header(), expected);
  // Rows round up to whole bytes, then to a multiple of 4: 33 bits take 5 bytes, so 8.
  EXPECT_EQ(Picture::StrideFor(9, 1), 4u);
  EXPECT_EQ(Picture::StrideFor(33, 1), 8u);
  EXPECT_EQ(Picture::StrideFor(5, 24), 16u);
  EXPECT_THROW(Picture(Picture::Format::Bmp, -1, 2, 24), std::invalid_argument);
}

}  // namespace
}  // namespace pixmere
