#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The options sheet's rules without the widgets: what each page reads and writes, the check of
// its number boxes, and whether the picture list must be rebuilt afterwards.

namespace pixmere {

class SettingsStore;

// The General page's values, 0 or 1 for the check boxes.
struct GeneralOptions {
  int32_t externalViewer = 0;
  int32_t fullPath = 0;
  int32_t thumbHeight = 0;
  int32_t thumbWidth = 0;
  int32_t askBeforeDelete = 0;
  int32_t halftone = 0;
  int32_t autoDisplay = 0;  // the negation of "No Auto Display"
  int32_t saveThumbnails = 0;
  int32_t askBeforeMove = 0;
  int32_t applyOrientation = 0;
  int32_t useTrash = 0;
  int32_t fitLargePictures = 0;
};

struct SlideshowOptions {
  int32_t frameSeconds = 0;
  int32_t continuousLoop = 0;
  int32_t fullScreen = 0;
};

GeneralOptions LoadGeneralOptions(const SettingsStore& settings);
// Writes all twelve values, also the unchanged ones.
void SaveGeneralOptions(SettingsStore& settings, const GeneralOptions& options);
SlideshowOptions LoadSlideshowOptions(const SettingsStore& settings);
void SaveSlideshowOptions(SettingsStore& settings, const SlideshowOptions& options);

inline constexpr int32_t kThumbSizeMin = 8;
inline constexpr int32_t kThumbSizeMax = 256;
inline constexpr int32_t kFrameSecondsMin = 1;
inline constexpr int32_t kFrameSecondsMax = 999;

// The text of a number box read as an integer: blanks around it and a sign allowed, nothing else;
// nothing for an empty text, other characters or a number outside 32 bits.
std::optional<int32_t> ParseBoxInteger(std::string_view text);

// The check of one number box: nothing when it holds an integer from min to max (stored in value),
// else the message to show ("Please enter an integer." or "Please enter an integer between
// <min> and <max>.").
std::optional<std::string> CheckBoxInteger(std::string_view text, int32_t min, int32_t max, int32_t& value);

// The settings that shape the picture list's items: a change of any makes the list rebuild.
struct ListLook {
  int32_t fullPath = 0;
  int32_t thumbWidth = 0;
  int32_t thumbHeight = 0;
  bool operator==(const ListLook&) const = default;
};
ListLook ReadListLook(const SettingsStore& settings);

}  // namespace pixmere
