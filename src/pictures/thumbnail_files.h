#pragma once

#include <string>
#include <string_view>

// The file rules around thumbnail files: a picture's thumbnail is its path followed by ".thu".

namespace pixmere {

inline std::string ThumbnailPathOf(const std::string& picturePath) { return picturePath + ".thu"; }

// Deletes picturePath + ".thu" if it exists; a missing file is fine.
void DeleteThumbnail(const std::string& picturePath);

// The name's last four characters are ".thu" in any case.
bool IsThumbnailName(std::string_view name);

}  // namespace pixmere
