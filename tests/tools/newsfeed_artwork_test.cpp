// The sample newsreader's pictures and articles: pictures to look at, not noise nor a flat
// colour; the same for the same seed; names and subjects that exercise the catalogue's format.

#include "newsfeed_artwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../catalogue/temp_files.h"
#include "newsfeed_articles.h"
#include "pictures/picture.h"

namespace pixmere::newsfeed {
namespace {

// The weights follow the blue, green, red byte order of a row and add up to 1, so the result runs
// from 0 for black to 255 for white.
double Luminance(const uint8_t* bgr) {
  return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2];
}

// Row by row, 3 bytes a pixel: what may follow the last pixel of a row in memory is not compared.
// Both pictures must be 24-bit.
bool SamePixels(const Picture& a, const Picture& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width()) * 3) != 0) return false;
  return true;
}

// Two measures of brightness tell a picture from noise and from a flat colour: the standard
// deviation over the whole picture, and the mean difference between horizontal neighbours. With a
// spread of 40 the mean step must stay below 0.7 * 40 = 28; evenly distributed random pixels would
// step by about 46.
TEST(SampleArtwork, EveryThemeIsVariedButSmooth) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    for (uint32_t seed : {3u, 7922u, 15841u}) {
      const Picture picture =
          DrawSamplePicture(static_cast<Theme>(theme), seed, 200, 150, Picture::Format::Jpeg);
      ASSERT_EQ(picture.width(), 200);
      ASSERT_EQ(picture.bitsPerPixel(), 24);
      double sum = 0, squares = 0, steps = 0;
      for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
          const double l = Luminance(row + 3 * x);
          sum += l;
          squares += l * l;
          if (x > 0) steps += std::fabs(l - Luminance(row + 3 * x - 3));
        }
      }
      const double n = 200.0 * 150.0;
      // The square root of the mean square less the square of the mean.
      const double spread = std::sqrt(squares / n - (sum / n) * (sum / n));
      // A row of 200 pixels has 199 neighbouring pairs.
      const double step = steps / (199.0 * 150.0);
      // Noise steps by more than its spread from pixel to pixel; these pictures by a fraction.
      EXPECT_GT(spread, 10) << "theme " << theme << " seed " << seed << ": nearly one flat colour";
      EXPECT_LT(step, 0.7 * spread) << "theme " << theme << " seed " << seed << ": looks like noise";
    }
  }
}

TEST(SampleArtwork, TheSeedDecidesThePicture) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    const auto draw = [theme](uint32_t seed) {
      return DrawSamplePicture(static_cast<Theme>(theme), seed, 64, 48, Picture::Format::Bmp);
    };
    EXPECT_TRUE(SamePixels(draw(11), draw(11))) << "theme " << theme;
    EXPECT_FALSE(SamePixels(draw(11), draw(12))) << "theme " << theme;
  }
}

TEST(SampleArtwork, SavesAndReadsBackInBothFormats) {
  testing::TempDir dir;
  for (Picture::Format format : {Picture::Format::Jpeg, Picture::Format::Bmp}) {
    const std::string path = dir / (format == Picture::Format::Jpeg ? "a.jpg" : "a.bmp");
    ASSERT_EQ(DrawSamplePicture(Theme::kLandscape, 5, 320, 200, format).SaveToFile(path), 0);
    std::string error;
    const std::unique_ptr<Picture> loaded = LoadPicture(path, &error);
    ASSERT_TRUE(loaded) << error;
    // JPEG does not keep pixels exactly, so the size is what both formats are held to.
    EXPECT_EQ(loaded->width(), 320);
    EXPECT_EQ(loaded->height(), 200);
  }
}

TEST(SampleArticles, NamesAreOfPicturesAndSomeFieldsNeedEscaping) {
  // Two makers with one seed are stepped together, one article each a turn, so a name that depends
  // on more than the seed and the count shows up.
  ArticleMaker maker(42), again(42);
  bool commaInName = false, commaInSubject = false, backslashInSubject = false;
  for (int i = 0; i < 200; ++i) {
    const SampleArticle article = maker.NextDrawn();
    EXPECT_EQ(article.fileName, again.NextDrawn().fileName);
    EXPECT_NE(PictureTypeOf(article.fileName), PictureType::None) << article.fileName;
    EXPECT_EQ(article.fileName.find('/'), std::string::npos) << article.fileName;
    EXPECT_EQ(article.newsgroup.rfind("alt.binaries.pictures.", 0), 0u) << article.newsgroup;
    EXPECT_EQ(article.format == Picture::Format::Bmp, PictureTypeOf(article.fileName) == PictureType::Bmp);
    // Gathered over the 200 articles: one name with a comma among them is enough.
    commaInName |= article.fileName.find(',') != std::string::npos;
    commaInSubject |= article.subject.find(',') != std::string::npos;
    backslashInSubject |= article.subject.find('\\') != std::string::npos;
  }
  EXPECT_TRUE(commaInName);
  EXPECT_TRUE(commaInSubject);
  EXPECT_TRUE(backslashInSubject);
  // A copied picture keeps its name as given, capitals and space included, and the subject quotes
  // it.
  const SampleArticle copied = maker.NextCopied("Holiday 12.JPG");
  EXPECT_EQ(copied.fileName, "Holiday 12.JPG");
  EXPECT_NE(copied.subject.find("Holiday 12.JPG"), std::string::npos);
}

}  // namespace
}  // namespace pixmere::newsfeed
