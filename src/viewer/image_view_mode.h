#pragma once

// How the image view walks the list: one picture at a time within the selection, or a timed
// show of every item or of the tagged ones. The numbers are those the document passes along.

namespace pixmere {

enum class ImageViewMode : int {
  Single = 0,           // opened from the list (Enter, a double-click) or by the newsreader
  SlideshowAll = 1,     // every list item, on the slide-show timer
  SlideshowTagged = 2,  // the tagged items only
};

inline bool IsSlideShow(ImageViewMode mode) {
  return mode != ImageViewMode::Single;
}

}  // namespace pixmere
