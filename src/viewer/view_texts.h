#pragma once

#include <string>
#include <string_view>

// What the image view writes about the shown picture: the main window's title and the status
// line. Paths and subjects are the catalogue's bytes; the file name is the part after the last '/'.

namespace pixmere {

// "%s [%s -- %s]": the application's title, the file name and the subject.
std::string ImageTitle(std::string_view applicationTitle, const std::string& path, std::string_view subject);

// "%d/%d %s%s -- %s": the ordinal and total of the walk, "(pre-fetching...) " while the prefetch
// worker decodes, the file name and the subject; then " (%d%%)" with the zoom shown when it is
// not 100%.
std::string ImageStatusLine(int ordinal, int total, bool prefetching, const std::string& path,
                            std::string_view subject, int zoomPercent = 100);

}  // namespace pixmere
