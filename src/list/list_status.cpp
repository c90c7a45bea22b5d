/*
 * Builds the status line in one call, collecting the optional parts in a prefix so that the three
 * size formats stay the same.
 */
#include "list/list_status.h"

#include <cinttypes>
#include <cstdio>

#include "resources/string_table.h"

namespace pixmere {

std::optional<std::string> ListStatusText(int fileCount, int64_t totalBytes, bool filling, int ofCount) {
  // Tests the shown count before it is replaced below; 0 passes, so an empty list already gets a
  // text.
  if (filling && fileCount % 50 != 0) return std::nullopt;
  std::string prefix;
  if (filling) prefix = std::string(LoadString(kStrLoadingImageList)) + " ";
  if (ofCount >= 0) {
    prefix += std::to_string(fileCount) + " of ";
    fileCount = ofCount;
  }
  char text[160];
  // The unit follows the exact byte count, not the rounded figure: 1048575 bytes still print as
  // 1024.00 KBytes.
  if (totalBytes < 1024) {
    std::snprintf(text, sizeof text, "%s%d Files (%" PRId64 " bytes)", prefix.c_str(), fileCount, totalBytes);
  } else if (totalBytes < 1048576) {
    std::snprintf(text, sizeof text, "%s%d Files (%.2f KBytes)", prefix.c_str(), fileCount,
                  static_cast<double>(totalBytes) * (1.0 / 1024));
  } else {
    std::snprintf(text, sizeof text, "%s%d Files (%.2f MBytes)", prefix.c_str(), fileCount,
                  static_cast<double>(totalBytes) * (1.0 / 1048576));
  }
  return std::string(text);
}

}  // namespace pixmere
