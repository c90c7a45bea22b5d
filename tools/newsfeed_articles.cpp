/*
 * Makes up the names, subjects and newsgroups of sample posts from one seeded generator and a
 * running number. NextDrawn also chooses what to draw and builds its title first, because the file
 * name and most subjects are made from it; NextCopied keeps the name it is given. Both advance the
 * same number and the same generator, so the order of calls, and of the draws inside them, shapes
 * everything that comes later.
 */
#include "newsfeed_articles.h"

#include <cctype>
#include <cstdio>

namespace pixmere::newsfeed {
namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480},  {800, 600},  {1024, 768}, {1280, 960}, {600, 800},
                           {768, 1024}, {1280, 720}, {960, 540},  {900, 900}};

// Runs of other characters shrink to one underscore, with none left at either end: "Kelvane ridge,
// evening" gives kelvane_ridge_evening.
std::string Slug(const std::string& words) {
  std::string slug;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!slug.empty() && slug.back() != '_')
      slug += '_';
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return slug;
}

// The format must take exactly one int; snprintf cuts the result to 31 characters.
std::string Numbered(const char* format, int number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

}  // namespace

// Takes one draw. The list must not be empty, because Below takes a remainder by its size.
std::string ArticleMaker::Pick(std::initializer_list<const char*> choices) {
  return *(choices.begin() + Below(static_cast<int>(choices.size())));
}

SampleArticle ArticleMaker::NextDrawn() {
  SampleArticle article;
  const int number = ++number_;
  article.theme = static_cast<Theme>(Below(kThemeCount));
  const Size size = kSizes[Below(std::size(kSizes))];
  article.width = size.width;
  article.height = size.height;
  article.format = Below(5) == 0 ? Picture::Format::Bmp : Picture::Format::Jpeg;
  article.pictureSeed = static_cast<uint32_t>(random_());

  // What the poster called it, and the words the subject is made of.
  std::string title;
  switch (article.theme) {
    case Theme::kLandscape:
      article.newsgroup = "alt.binaries.pictures.landscapes";
      title = Pick({"Kelvane ridge", "Orsk valley", "Lake Miren", "The Tarrow hills", "Brennock pass",
                    "Saltmere"}) +
              Pick({" at dusk", " at first light", ", evening", " in late summer", ", after the rain"});
      break;
    case Theme::kNightSky:
      article.newsgroup = "alt.binaries.pictures.astronomy";
      title = Pick({"Aurora over Vennholm", "Moonrise, north shore", "Winter sky", "Northern lights",
                    "Green curtains over the fells"});
      break;
    case Theme::kFractal:
      article.newsgroup = "alt.binaries.pictures.fractals";
      title = Pick(
          {"Julia set", "Mandelbrot zoom", "Seahorse valley", "Escape time study", "Spirals, deep zoom"});
      break;
    case Theme::kBokeh:
      article.newsgroup = "alt.binaries.pictures.abstract";
      title = Pick({"Soft lights", "Bokeh, warm tones", "City lights out of focus", "Festival lights"});
      break;
    case Theme::kSilk:
      article.newsgroup = "alt.binaries.pictures.art.digital";
      title = Pick({"Silk waves", "Flowing ribbons", "Folded light", "Satin, blue and gold"});
      break;
  }
  // Has to agree with the format chosen above. Half of the BMPs and a quarter of the JPEGs get
  // upper case.
  const std::string extension =
      article.format == Picture::Format::Bmp ? (Below(2) ? ".bmp" : ".BMP") : (Below(4) ? ".jpg" : ".JPG");
  const std::string serial = Numbered("%04d", number);
  // Draws 2 and 3 share the default, so half the names use the underscore. "Silk waves" as number
  // 7 can become silk_waves,0007.jpg, IMG_0007.jpg or silk_waves_0007.jpg.
  switch (Below(4)) {
    case 0:  // a comma in the name itself
      article.fileName = Slug(title) + "," + serial + extension;
      break;
    case 1:
      article.fileName = "IMG_" + serial + extension;
      break;
    default:
      article.fileName = Slug(title) + "_" + serial + extension;
      break;
  }
  const int parts = 1 + Below(4);
  switch (Below(5)) {
    case 0:
      article.subject = "\"" + title + "\" - " + article.fileName + Numbered(" (1/%d)", parts);
      break;
    case 1:
      // The total is never below the running number: number 12 with a draw of 5 starts the subject
      // with [12/17].
      article.subject = Numbered("[%d/", number) + Numbered("%d] - \"", number + Below(20)) +
                        article.fileName + "\" yEnc" + Numbered(" (1/%d)", parts);
      break;
    case 2:
      article.subject = title + ", posted by request - " + article.fileName + " yEnc";
      break;
    case 3:
      article.subject = "Desktop set \\ " + title + " - " + article.fileName;
      break;
    default:
      article.subject = title + " - " + article.fileName + Numbered(" (%d parts)", parts);
      break;
  }
  return article;
}

// Theme, size, format and picture seed keep their defaults, since the picture already exists.
SampleArticle ArticleMaker::NextCopied(const std::string& fileName) {
  SampleArticle article;
  ++number_;
  article.fileName = fileName;
  article.newsgroup =
      Pick({"alt.binaries.pictures.misc", "alt.binaries.pictures.photos", "alt.binaries.pictures.reposts"});
  switch (Below(3)) {
    case 0:
      article.subject = "\"" + fileName + "\" yEnc (1/1)";
      break;
    case 1:
      article.subject = "Repost, as asked - " + fileName;
      break;
    default:
      article.subject = Numbered("[%d] ", number_) + fileName + Numbered(" (1/%d)", 1 + Below(3));
      break;
  }
  return article;
}

}  // namespace pixmere::newsfeed
