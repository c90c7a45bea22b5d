#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The picture list's status text: how many files it shows and how many bytes they hold.

namespace pixmere {

// "%d Files (%d bytes)", "(%.2f KBytes)" from 1024 bytes, "(%.2f MBytes)" from 1048576. While the
// list is being filled the text starts with "Loading image list... " and changes only every 50
// files: nothing for a count that is not a multiple of 50.
// A filter that hides items makes it "%d of %d Files (...)": the items shown of the directory's,
// with the bytes of those shown (ofCount below 0: no filter).
std::optional<std::string> ListStatusText(int fileCount, int64_t totalBytes, bool filling, int ofCount = -1);

}  // namespace pixmere
