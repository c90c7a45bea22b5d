/*
 * Moves option values between the settings store and plain structs, and turns the text of a number
 * box into a checked integer. Check box values are reduced to 0 or 1 on the way in and on the way
 * out, while numbers pass through unchanged, so their range has to be checked before a save.
 * CheckBoxInteger builds on ParseBoxInteger and adds the range and the message.
 */
#include "frame/options_rules.h"

#include <charconv>
#include <cstdio>

#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

int32_t AsCheck(int32_t value) {
  return value != 0 ? 1 : 0;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

GeneralOptions LoadGeneralOptions(const SettingsStore& settings) {
  GeneralOptions o;
  o.externalViewer = AsCheck(settings.Get(settings::kExternalViewer));
  o.fullPath = AsCheck(settings.Get(settings::kFullPath));
  // Not clamped: a stored size outside the limits is handed on as it is.
  o.thumbWidth = settings.Get(settings::kThumbWidth);
  o.thumbHeight = settings.Get(settings::kThumbHeight);
  o.askBeforeDelete = AsCheck(settings.Get(settings::kAskBeforeDelete));
  o.askBeforeMove = AsCheck(settings.Get(settings::kAskBeforeMove));
  o.halftone = AsCheck(settings.Get(settings::kHalftone));
  // The setting is stored the other way round: a stored 0 gives 1, any other value gives 0.
  // SaveGeneralOptions turns it back.
  o.autoDisplay = settings.Get(settings::kNoAutoDisplay) == 0 ? 1 : 0;
  o.saveThumbnails = AsCheck(settings.Get(settings::kSaveThumbnails));
  o.applyOrientation = AsCheck(settings.Get(settings::kApplyOrientation));
  o.useTrash = AsCheck(settings.Get(settings::kUseTrash));
  o.fitLargePictures = AsCheck(settings.Get(settings::kFitLargePictures));
  return o;
}

void SaveGeneralOptions(SettingsStore& settings, const GeneralOptions& o) {
  settings.Set(settings::kExternalViewer, AsCheck(o.externalViewer));
  settings.Set(settings::kFullPath, AsCheck(o.fullPath));
  settings.Set(settings::kThumbWidth, o.thumbWidth);
  settings.Set(settings::kThumbHeight, o.thumbHeight);
  settings.Set(settings::kAskBeforeDelete, AsCheck(o.askBeforeDelete));
  settings.Set(settings::kAskBeforeMove, AsCheck(o.askBeforeMove));
  settings.Set(settings::kHalftone, AsCheck(o.halftone));
  settings.Set(settings::kNoAutoDisplay, o.autoDisplay == 0 ? 1 : 0);
  settings.Set(settings::kSaveThumbnails, AsCheck(o.saveThumbnails));
  settings.Set(settings::kApplyOrientation, AsCheck(o.applyOrientation));
  settings.Set(settings::kUseTrash, AsCheck(o.useTrash));
  settings.Set(settings::kFitLargePictures, AsCheck(o.fitLargePictures));
}

SlideshowOptions LoadSlideshowOptions(const SettingsStore& settings) {
  SlideshowOptions o;
  o.frameSeconds = settings.Get(settings::kFrameSeconds);
  o.continuousLoop = AsCheck(settings.Get(settings::kContinuousLoop));
  o.fullScreen = AsCheck(settings.Get(settings::kFullScreen));
  return o;
}

void SaveSlideshowOptions(SettingsStore& settings, const SlideshowOptions& o) {
  settings.Set(settings::kFrameSeconds, o.frameSeconds);
  settings.Set(settings::kContinuousLoop, AsCheck(o.continuousLoop));
  settings.Set(settings::kFullScreen, AsCheck(o.fullScreen));
}

// Trims first, then takes the sign: " +12 " shrinks to "+12", the plus is skipped and 12 is
// returned.
std::optional<int32_t> ParseBoxInteger(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // from_chars takes '-' but not '+'.
  if (begin < end && text[begin] == '+') {
    ++begin;
    // Without this test "+-5" would be read as -5, because from_chars accepts the minus left after
    // the plus.
    if (begin < end && text[begin] == '-') return std::nullopt;
  }
  // An empty text, blanks alone and a single "+" all end here.
  if (begin == end) return std::nullopt;
  int32_t value = 0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // The error code catches "abc" and 2147483648; the pointer test catches "12a", where from_chars
  // stops after 12 without an error.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::optional<std::string> CheckBoxInteger(std::string_view text, int32_t min, int32_t max, int32_t& value) {
  const std::optional<int32_t> parsed = ParseBoxInteger(text);
  if (!parsed) return std::string("Please enter an integer.");
  // Both limits belong to the range: with 8 and 256, the texts "8" and "256" pass and "257" fails.
  if (*parsed < min || *parsed > max) {
    char message[96];
    std::snprintf(message, sizeof message, "Please enter an integer between %d and %d.",
                  static_cast<int>(min), static_cast<int>(max));
    return std::string(message);
  }
  // Written on success only, so after a message the caller's value is unchanged.
  value = *parsed;
  return std::nullopt;
}

ListLook ReadListLook(const SettingsStore& settings) {
  // Three integers in the field order of ListLook; swapping two would still compile.
  return ListLook{settings.Get(settings::kFullPath), settings.Get(settings::kThumbWidth),
                  settings.Get(settings::kThumbHeight)};
}

}  // namespace pixmere
