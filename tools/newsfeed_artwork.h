#pragma once

#include <cstdint>

#include "pictures/picture.h"

// The sample newsreader's pictures, drawn here rather than shipped: dusk landscapes, night
// skies, fractals, soft lights and flowing silk. Each comes out the same for the same seed and
// size, so a run can be repeated. Any thread.

namespace pixmere::newsfeed {

enum class Theme { kLandscape, kNightSky, kFractal, kBokeh, kSilk };
inline constexpr int kThemeCount = 5;

// A 24-bit picture of width x height (both at least 16) of the theme, made to be saved in format.
Picture DrawSamplePicture(Theme theme, uint32_t seed, int width, int height, Picture::Format format);

}  // namespace pixmere::newsfeed
