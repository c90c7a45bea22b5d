// The JPEG XL decoder: the conformance cases as the suite's README says (the size of the
// reference, 40 dB against it, broken files refused), pictures libjxl's own tool makes, and the
// bounds every decoder keeps.

#include <gtest/gtest.h>

#include "format_test_support.h"
#include "gifbmp_test_helpers.h"
#include "jpeg_test_support.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

using test::Corpora;

#define SKIP_WITHOUT_CORPORA() \
  if (!test::CorporaPresent()) GTEST_SKIP() << "no picture corpora at " << Corpora()

TEST(JxlConformance, EveryCaseShowsAtItsSizeAndMatchesItsReference) {
  SKIP_WITHOUT_CORPORA();
  const struct {
    const char* name;
    int width, height;
    bool compared;  // against ref.png at 40 dB; the README finds no tool that matches the others
  } cases[] = {
      {"alpha_nonpremultiplied", 1024, 1024, true},
      {"alpha_premultiplied", 1024, 1024, false},
      {"alpha_triangles", 1024, 1024, true},
      {"animation_newtons_cradle", 480, 360, false},
      {"animation_spline", 320, 320, false},
      {"bench_oriented_brg", 606, 500, true},
      {"blendmodes", 1024, 1024, true},
      {"cmyk_layers", 512, 512, false},
      {"delta_palette", 555, 751, true},
      {"grayscale", 200, 200, true},
      {"grayscale_jpeg", 200, 200, false},
      {"lz77_flower", 834, 244, true},
      {"patches_lossless", 1600, 1096, true},
      {"sunset_logo", 924, 1386, true},
      {"upsampling", 800, 600, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path dir = Corpora() / "jxl-conformance" / c.name;
    const std::unique_ptr<Picture> picture = LoadPicture((dir / "input.jxl").string(), nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), c.width);
    EXPECT_EQ(picture->height(), c.height);
    if (!c.compared) continue;
    test::PngImage reference;
    ASSERT_TRUE(test::ReadPng((dir / "ref.png").string(), reference));
    EXPECT_GE(test::Psnr(*picture, reference), 40.0);
  }
  // General/"Apply Orientation" 0: the oriented ones as stored.
  DecodeRequest asStored;
  asStored.applyOrientation = false;
  for (const auto& [name, width, height] :
       {std::tuple{"bench_oriented_brg", 500, 606}, {"sunset_logo", 1386, 924}}) {
    const auto stored =
        LoadPicture((Corpora() / "jxl-conformance" / name / "input.jxl").string(), nullptr, asStored);
    ASSERT_TRUE(stored) << name;
    EXPECT_EQ(stored->width(), width) << name;
    EXPECT_EQ(stored->height(), height) << name;
  }
  for (const char* broken : {"grayscale_bad_signature.jxl", "lz77_flower_truncated_1000.jxl"}) {
    EXPECT_FALSE(LoadPicture((Corpora() / "jxl-conformance" / "derived-broken" / broken).string(), nullptr))
        << broken;
  }
}

// A lossless picture with alpha, made by cjxl from a PNG libpng writes, comes back exactly; a
// header claiming more pixels than its file can justify is refused within 150 MB of peak memory.
TEST(JxlDecoder, PicturesCjxlMakesComeBackAndHostileSizesAreRefused) {
  const std::string dir = test::MakeTempDirectory();
  const int w = 33, h = 17;
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(),
                  {uint8_t(7 * x), uint8_t(13 * y), uint8_t(200), uint8_t(1 + (x * 31 + y) % 255)});
  test::WriteBytes(dir + "in.png", test::EncodePng(w, h, rgba, true));
  const std::string cjxl = "cjxl -d 0 -e 3 '" + dir + "in.png' '" + dir + "out.jxl' >/dev/null 2>&1";
  if (std::system(cjxl.c_str()) != 0) GTEST_SKIP() << "no cjxl (libjxl-tools) to make a picture with";
  const std::vector<uint8_t> file = test::ReadBytes(dir + "out.jxl");
  Picture picture;
  ASSERT_TRUE(DecodeJxl(file.data(), file.size(), picture));
  EXPECT_TRUE(picture.hasAlpha());
  EXPECT_EQ(test::RgbaOf(picture), rgba);
  for (const size_t cut : {size_t{0}, size_t{2}, file.size() / 2})
    EXPECT_FALSE(DecodeJxl(file.data(), cut, picture)) << cut;

  // A flat picture of 3000 x 3000 takes a few hundred bytes, far too few for its 9 megapixels.
  const int side = 3000;
  const std::vector<uint8_t> grey(static_cast<size_t>(side) * side * 4, 128);
  test::WriteBytes(dir + "flat.png", test::EncodePng(side, side, grey, false));
  const std::string flat = "cjxl -d 0 -e 1 '" + dir + "flat.png' '" + dir + "flat.jxl' >/dev/null 2>&1";
  ASSERT_EQ(std::system(flat.c_str()), 0);
  ASSERT_LT(test::ReadBytes(dir + "flat.jxl").size(), 10000u);
  int loaded = -1;
  const long peak = test::PeakOfLoadInChild(dir + "flat.jxl", &loaded);
  EXPECT_EQ(loaded, 0);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 150 * 1000) << peak << " kB";
}

}  // namespace
}  // namespace pixmere
