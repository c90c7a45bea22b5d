/*
 * Turns a picture file into a BMP in the backgrounds directory and then has the desktop pointed at
 * it. The short SetWallpaper fills a WallpaperContext from the environment and passes it to the
 * full one, which settles the directory, calls SavePictureAsBmp and goes on to
 * TellDesktopOfWallpaper only after a successful write. A step that fails gives an empty string or
 * a 1, and the next is then not started.
 */
#include "pictures/wallpaper.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "pictures/picture.h"
#include "pictures/wallpaper_command.h"

namespace pixmere {
namespace {

// Every missing directory of the path, each private to the user.
bool MakeDirectories(const std::string& path) {
  // Parents come before children: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the empty
  // prefix in front of a leading '/'.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string part = path.substr(0, at);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so this last check decides
  // whether the path really is a directory.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string WallpaperDirectory() {
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  const std::string dir = data + "/backgrounds";
  return MakeDirectories(dir) ? dir + "/" : std::string();
}

int SavePictureAsBmp(const std::string& path, const std::string& bmpPath, bool applyOrientation) {
  try {
    DecodeRequest request;
    request.applyOrientation = applyOrientation;
    std::unique_ptr<Picture> decoded = LoadPicture(path, nullptr, request);
    if (!decoded) return 1;
    // The desktop shows the picture alone, as the full-screen view does: on black.
    decoded->FlattenOnto(ColourEntry{});
    Picture bmp;
    bmp.setFormat(Picture::Format::Bmp);
    bmp.TakeFrom(*decoded);
    decoded.reset();
    return bmp.SaveToFile(bmpPath) == 0 ? 0 : 1;
  } catch (...) {
    // Out of memory for the picture or its file: the wallpaper simply is not set.
    return 1;
  }
}

int SetWallpaper(const std::string& path, const WallpaperContext& context) {
  const std::string directory = context.directory.empty() ? WallpaperDirectory() : context.directory;
  if (directory.empty()) return 1;
  // A caller's directory may lack the final '/'; WallpaperDirectory's result has it.
  const std::string file = directory + (directory.back() == '/' ? "" : "/") + kWallpaperFileName;
  if (SavePictureAsBmp(path, file, context.applyOrientation) != 0) return 1;

  SystemProgramRunner system;
  ProgramRunner& runner = context.runner ? *context.runner : system;
  return TellDesktopOfWallpaper(file, context.wallpaperCommand, context.currentDesktop, runner);
}

int SetWallpaper(const std::string& path, std::string_view wallpaperCommand, bool applyOrientation) {
  WallpaperContext context;
  context.applyOrientation = applyOrientation;
  context.wallpaperCommand = wallpaperCommand;
  // getenv gives null for an unset variable, which a std::string must not be assigned;
  // currentDesktop then stays empty and counts as DesktopKind::Other.
  if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) context.currentDesktop = desktop;
  return SetWallpaper(path, context);
}

}  // namespace pixmere
