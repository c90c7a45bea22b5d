#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "newsfeed_artwork.h"
#include "pictures/picture.h"

// The made-up Usenet articles the sample newsreader "decodes": file names, subjects and
// newsgroups in the style of the picture groups, some with commas (and the odd backslash) so
// that the catalogue's escaping is exercised. The same seed gives the same articles. One thread.

namespace pixmere::newsfeed {

struct SampleArticle {
  std::string fileName;  // as the poster named the attachment
  std::string subject;
  std::string newsgroup;
  // For a drawn picture: what to draw.
  Theme theme = Theme::kLandscape;
  int width = 0;
  int height = 0;
  Picture::Format format = Picture::Format::Jpeg;
  uint32_t pictureSeed = 0;
};

class ArticleMaker {
 public:
  explicit ArticleMaker(uint32_t seed) : random_(seed) {}

  // The next article with a picture to draw.
  SampleArticle NextDrawn();
  // The next article for a picture copied from a folder, under its own file name.
  SampleArticle NextCopied(const std::string& fileName);

 private:
  std::string Pick(std::initializer_list<const char*> choices);
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  std::mt19937 random_;
  int number_ = 0;
};

}  // namespace pixmere::newsfeed
