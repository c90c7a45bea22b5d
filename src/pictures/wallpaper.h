#pragma once

#include <string>
#include <string_view>

#include "pictures/wallpaper_runner.h"

// Making a picture the desktop wallpaper: the picture is written at its full size as the BMP
// file "ipixmere.bmp" in the user's backgrounds directory (the same file every time) and the
// desktop is told to show it. Shows no message: a caller given 1 shows "Could not set wallpaper".
// Blocks while the picture is decoded and the desktop's tool runs; any thread.

namespace pixmere {

inline constexpr const char* kWallpaperFileName = "ipixmere.bmp";

// $XDG_DATA_HOME/backgrounds/ (~/.local/share/backgrounds/ when unset), created when missing;
// empty when there is no such directory and it cannot be made.
std::string WallpaperDirectory();

// Decodes the picture and writes it, at its own depth and with its colour table, as a BMP file
// (through a temporary file, so an earlier file stays whole until the new one is complete).
// 0 when written; 1 when the picture cannot be decoded or the file cannot be written. With
// applyOrientation (General/"Apply Orientation") a photo is written upright.
int SavePictureAsBmp(const std::string& path, const std::string& bmpPath, bool applyOrientation = true);

struct WallpaperContext {
  std::string directory;            // where the BMP goes, ending with '/'; WallpaperDirectory() when empty
  std::string wallpaperCommand;     // General/"Wallpaper Command"
  std::string currentDesktop;       // XDG_CURRENT_DESKTOP
  ProgramRunner* runner = nullptr;  // a SystemProgramRunner when null
  bool applyOrientation = true;     // General/"Apply Orientation"
};

// 0 when the wallpaper was set; 1 when the directory, the BMP file or the desktop's tool failed.
int SetWallpaper(const std::string& path, const WallpaperContext& context);

// The same in the real environment: the desktop from XDG_CURRENT_DESKTOP, real programs.
int SetWallpaper(const std::string& path, std::string_view wallpaperCommand, bool applyOrientation = true);

}  // namespace pixmere
