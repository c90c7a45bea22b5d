#include "pictures/thumbnail_files.h"

#include <unistd.h>

#include "app/file_helpers.h"

namespace pixmere {

void DeleteThumbnail(const std::string& picturePath) { ::unlink(ThumbnailPathOf(picturePath).c_str()); }

bool IsThumbnailName(std::string_view name) { return EndsWithNoCase(name, ".thu"); }

}  // namespace pixmere
