#pragma once

#include <string>
#include <string_view>

// What the image view writes about the shown picture: the main window's title and the status
// line. Paths and subjects are the catalogue's bytes; the file name is the part after the last '/'.

namespace pixmere {

// "%s [%s -- %s]": the application's title, the file name and the subject.
std::string ImageTitle(std::string_view applicationTitle, const std::string& path, std::string_view subject);

// "%d/%d %s%s -- %s": the ordinal and total of the walk, "(loading...) " while the picture named
// is still being decoded (the one before stays shown meanwhile), else "(pre-fetching...) " while
// pictures ahead are, the file name and the subject; then " (%d%%)" with the zoom shown when it
// is not 100%.
enum class ShowState { kShown, kPrefetching, kLoading };
std::string ImageStatusLine(int ordinal, int total, ShowState state, const std::string& path,
                            std::string_view subject, int zoomPercent = 100);

}  // namespace pixmere
