#pragma once

#include <cstdint>
#include <string>

// Every value the program keeps in its settings, with its section and default, in one place.

namespace pixmere {

struct IntSetting {
  const char* section;
  const char* name;
  int32_t defaultValue;
};

struct TextSetting {  // texts have no default but the empty text
  const char* section;
  const char* name;
};

inline constexpr const char* kGeneral = "General";
inline constexpr const char* kMainWindow = "Main Window";

namespace settings {

inline constexpr IntSetting kBuild{kGeneral, "Build", 0};
inline constexpr IntSetting kShowThumbnails{kGeneral, "Show Thumbnails", 0};
inline constexpr IntSetting kThisSessionOnly{kGeneral, "This Session Only", 0};
inline constexpr IntSetting kSessionStartTime{kGeneral, "Session Start Time", 0};
inline constexpr IntSetting kSortColumn{kGeneral, "Sort Column", 4};
inline constexpr TextSetting kLastDirectory{kGeneral, "Last Directory"};
inline constexpr IntSetting kExternalViewer{kGeneral, "External Viewer", 0};
inline constexpr IntSetting kFullPath{kGeneral, "Full Path", 0};
inline constexpr IntSetting kThumbWidth{kGeneral, "Thumb Width", 64};
inline constexpr IntSetting kThumbHeight{kGeneral, "Thumb Height", 64};
inline constexpr IntSetting kSaveThumbnails{kGeneral, "Save Thumbnails", 1};
inline constexpr IntSetting kAskBeforeDelete{kGeneral, "Ask Before Delete", 1};
inline constexpr IntSetting kAskBeforeMove{kGeneral, "Ask Before Move", 1};
// Delete sends pictures to the desktop's Trash, where Undo and the file manager can find them;
// 0 deletes them for good, as Shift+Delete always does.
inline constexpr IntSetting kUseTrash{kGeneral, "Use Trash", 1};
inline constexpr IntSetting kHalftone{kGeneral, "Halftone", 0};
// Pictures whose file records a camera orientation (EXIF) are turned upright to be shown,
// thumbnailed and made the wallpaper; 0 shows the rows as stored.
inline constexpr IntSetting kApplyOrientation{kGeneral, "Apply Orientation", 1};
inline constexpr IntSetting kNoAutoDisplay{kGeneral, "No Auto Display", 0};
inline constexpr IntSetting kFrameSeconds{kGeneral, "Frame Seconds", 5};
inline constexpr IntSetting kContinuousLoop{kGeneral, "Continuous Loop", 0};
inline constexpr IntSetting kFullScreen{kGeneral, "Full Screen", 1};
inline constexpr IntSetting kDirectoryBar{kGeneral, "Directory Bar", 1};
inline constexpr IntSetting kDirbarposInitialized{kGeneral, "Dirbarpos initialized", 0};
// A picture larger than the view area the window can have is shown shrunk to fit it.
inline constexpr IntSetting kFitLargePictures{kGeneral, "Fit Large Pictures", 1};
// File Name and Subject sort runs of digits by their value ("part2" before "part10").
inline constexpr IntSetting kNaturalSort{kGeneral, "Natural Sort", 1};
// Program and arguments for telling the desktop of a new wallpaper, %f for the file; empty
// chooses the desktop's own tool.
inline constexpr TextSetting kWallpaperCommand{kGeneral, "Wallpaper Command"};

inline constexpr int kRecentDirectoryCount = 10;
// "DirMRU0".."DirMRU9": the directory bar's remembered directories, most recent first.
std::string DirMruName(int index);
// "MoveDirMRU0".."MoveDirMRU9": the Move command's remembered targets.
std::string MoveDirMruName(int index);

inline constexpr IntSetting kHorizontalPosition{kMainWindow, "Horizontal Position", 10};
inline constexpr IntSetting kVerticalPosition{kMainWindow, "Vertical Position", 10};
inline constexpr IntSetting kWidth{kMainWindow, "Width", 600};
inline constexpr IntSetting kHeight{kMainWindow, "Height", 400};
inline constexpr IntSetting kMin{kMainWindow, "Min", 0};
inline constexpr IntSetting kMax{kMainWindow, "Max", 0};

// "Column Width 0".."Column Width 4" in "Main Window": File Name, Size, Newsgroup, Subject, Date.
inline constexpr int kColumnCount = 5;
inline constexpr int kDefaultColumnWidths[kColumnCount] = {100, 70, 140, 190, 70};
std::string ColumnWidthName(int index);

}  // namespace settings
}  // namespace pixmere
