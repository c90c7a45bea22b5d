// The GIF decoder over public GIF suites: giflib's pictures with their raw RGB dumps, the GIF test
// suite's first frames, wuffs' bricks and pjw pictures with their PNGs and palette indices, and
// wuffs' hand-made oddities.

#include <gtest/gtest.h>

#include <map>

#include "gifbmp_test_helpers.h"
#include "pictures/decoders.h"

namespace pixmere::test {
namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_CORPORA() \
  if (!CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

bool Decode(const fs::path& path, Picture& picture) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return DecodeGif(bytes.data(), bytes.size(), picture);
}

void ExpectMatchesPng(const fs::path& gif, const fs::path& png) {
  SCOPED_TRACE(gif.filename().string());
  Picture picture;
  ASSERT_TRUE(Decode(gif, picture));
  EXPECT_EQ(picture.bitsPerPixel(), 8);
  PngImage reference;
  std::string error;
  ASSERT_TRUE(ReadPng(png, reference, &error)) << error;
  const Comparison comparison = Compare(picture, reference);
  EXPECT_TRUE(comparison.matches()) << comparison.differing << " pixels differ, first " << comparison.first;
}

TEST(GiflibPictures, FirstImagesMatchTheirRgbDumps) {
  SKIP_WITHOUT_CORPORA();
  for (const char* name : {"gifgrid", "porsche", "solid2", "treescap", "treescap-interlaced", "x-trans"}) {
    SCOPED_TRACE(name);
    Picture picture;
    ASSERT_TRUE(Decode(Corpora() / "giflib" / "pic" / (std::string(name) + ".gif"), picture));
    const std::vector<uint8_t> rgb = ReadBytes(Corpora() / "giflib" / "rgb" / (std::string(name) + ".rgb"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(picture.width()) * picture.height() * 3);
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    const Comparison comparison = Compare(picture, picture.width(), picture.height(), rgba.data());
    EXPECT_TRUE(comparison.matches()) << comparison.differing << " pixels differ, first " << comparison.first;
  }
}

// Their dumps paint every frame, so only the first frame's size and success are checked.
TEST(GiflibPictures, AnimationsGiveTheirFirstFrame) {
  SKIP_WITHOUT_CORPORA();
  const std::map<std::string, std::pair<int, int>> sizes = {{"fire", {30, 60}}, {"welcome2", {290, 48}}};
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE(name);
    Picture picture;
    ASSERT_TRUE(Decode(Corpora() / "giflib" / "pic" / (name + ".gif"), picture));
    EXPECT_EQ(picture.width(), size.first);
    EXPECT_EQ(picture.height(), size.second);
  }
}

// Every suite file against its first frame; transparent pixels show their colour-table colour,
// and the frame lying wholly off its screen leaves the background.
TEST(GifTestSuite, EveryFileGivesItsFirstFrame) {
  SKIP_WITHOUT_CORPORA();
  const fs::path gifs = Corpora() / "peterdn-gif" / "gifs";
  int checked = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(gifs)) {
    if (file.path().extension() != ".gif") continue;
    const std::string stem = file.path().stem().string();
    fs::path frame = gifs / "frames" / (stem + "-0.png");
    if (!fs::exists(frame)) frame = gifs / "frames" / (stem + ".png");
    ExpectMatchesPng(file.path(), frame);
    ++checked;
  }
  EXPECT_EQ(checked, 13);
}

TEST(WuffsGifs, BricksAndPjwMatchTheirPngs) {
  SKIP_WITHOUT_CORPORA();
  for (const char* name : {"bricks-dither", "bricks-gray", "bricks-nodither", "pjw-thumbnail"}) {
    ExpectMatchesPng(Corpora() / "wuffs" / (std::string(name) + ".gif"),
                     Corpora() / "wuffs" / (std::string(name) + ".png"));
  }
}

// The .indexes files hold the first image's palette indices, the .palette files its colour table
// as blue, green, red, alpha.
TEST(WuffsGifs, IndicesAndPaletteAreTheFilesOwn) {
  SKIP_WITHOUT_CORPORA();
  for (const char* name : {"bricks-dither", "bricks-gray", "bricks-nodither"}) {
    SCOPED_TRACE(name);
    Picture picture;
    ASSERT_TRUE(Decode(Corpora() / "wuffs" / (std::string(name) + ".gif"), picture));
    const std::vector<uint8_t> indexes = ReadBytes(Corpora() / "wuffs" / (std::string(name) + ".indexes"));
    ASSERT_EQ(indexes.size(), static_cast<size_t>(picture.width()) * picture.height());
    size_t differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x)
        differing += picture.row(y)[x] != indexes[y * picture.width() + x];
    }
    EXPECT_EQ(differing, 0u);
    const fs::path palettePath = Corpora() / "wuffs" / (std::string(name) + ".palette");
    if (!fs::exists(palettePath)) continue;
    const std::vector<uint8_t> palette = ReadBytes(palettePath);
    ASSERT_EQ(palette.size(), picture.colourTable().size() * 4);
    for (size_t i = 0; i < picture.colourTable().size(); ++i) {
      const ColourEntry& entry = picture.colourTable()[i];
      EXPECT_EQ((std::array<int, 3>{entry.blue, entry.green, entry.red}),
                (std::array<int, 3>{palette[4 * i], palette[4 * i + 1], palette[4 * i + 2]}))
          << "entry " << i;
    }
  }
}

// wuffs' hand-made files, as described in their .make-artificial.txt: each one fails, or gives
// the pixels listed (row by row, as red, green, blue).
TEST(WuffsArtificialGifs, FailOrGiveTheirFirstImage) {
  SKIP_WITHOUT_CORPORA();
  using Rgb = std::array<int, 3>;
  const Rgb c0 = {0x00, 0x00, 0xFF};  // the first four entries most of them use
  const Rgb c1 = {0x11, 0x00, 0xFF};
  struct Case {
    const char* name;
    bool decodes;
    int width;
    int height;
    std::vector<Rgb> pixels;
  };
  const std::vector<Case> cases = {
      {"no-frames.gif", false, 0, 0, {}},
      {"pixel-data-none.gif", false, 0, 0, {}},
      // One pixel of four: not a single row arrives.
      {"pixel-data-not-enough.gif", false, 0, 0, {}},
      {"pixel-data-too-much-good-lzw.gif", true, 2, 2, {c0, c0, c0, c0}},
      {"pixel-data-too-much-bad-lzw.gif", true, 2, 2, {c0, c0, c0, c0}},
      // No pixels at all: the screen shows its background.
      {"zero-width-frame.gif", true, 2, 2, {c0, c0, c0, c0}},
      // The first frame (1,0)-(4,1) clipped to the 2 x 2 screen; background index 0 elsewhere.
      {"frame-out-of-bounds.gif", true, 2, 2, {c0, c1, c0, c0}},
      // No global table: the first frame's own table serves.
      {"empty-palette.gif", true, 1, 1, {c0}},
      {"background-color.gif",
       true,
       4,
       1,
       {{0x80, 0x00, 0x00}, {0x80, 0x00, 0xC1}, {0x80, 0xC3, 0xC3}, {0x80, 0xC3, 0xC3}}},
      {"small-frame-interlaced.gif", true, 5, 5, std::vector<Rgb>(25, c0)},
      {"metadata-empty.gif", true, 2, 2, {c0, c1, c0, c0}},
      {"metadata-full.gif", true, 2, 2, {c0, c1, c0, c0}},
      {"multiple-graphic-controls.gif", true, 1, 1, {c0}},
      {"multiple-loop-counts.gif", true, 2, 2, {c0, c0, c0, c0}},
      {"transparent-index.gif",
       true,
       4,
       2,
       {{0x80, 0, 0},
        {0x90, 0, 0},
        {0xA0, 0, 0},
        {0xB0, 0, 0},
        {0xC0, 0, 0},
        {0xD0, 0, 0},
        {0xE0, 0, 0},
        {0xF0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture;
    const bool decoded = Decode(Corpora() / "wuffs" / "artificial-gif" / c.name, picture);
    ASSERT_EQ(decoded, c.decodes);
    if (!decoded) continue;
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(RgbAt(picture, x, y), c.pixels[y * c.width + x]) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace pixmere::test
