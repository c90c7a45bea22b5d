#include "list/list_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/file_helpers.h"
#include "catalogue/entry_rules.h"

namespace pixmere {

std::string ItemLabel(const std::string& path, bool fullPath) {
  return fullPath ? path : FileNameOf(path);
}

std::string DateText(int32_t decodeTime) {
  const time_t time = decodeTime;
  tm local{};
  if (!::localtime_r(&time, &local)) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

std::string ColumnText(const ImageEntry& entry, int column, bool fullPath) {
  switch (column) {
    case 0:
      return ItemLabel(entry.path, fullPath);
    case 1:
      return std::to_string(entry.size);
    case 2:
      return entry.newsgroup;
    case 3:
      return entry.subject;
    case 4:
      return DateText(entry.decodeTime);
    default:
      return {};
  }
}

bool PassesListFilter(const ImageEntry& entry, const ListFilter& filter, bool force) {
  if (entry.isDeleted) return false;
  if (force) return true;
  return IsEntryVisible(entry, filter.directory, filter.sessionOnly, filter.sessionStartTime);
}

int LastPossiblyVisible(int first, int count, int viewWidth, int viewHeight, int cellWidth, int cellHeight) {
  if (count <= 0) return -1;
  first = std::clamp(first, 0, count - 1);
  const int columns = std::max(1, viewWidth / std::max(1, cellWidth));
  const int rows = std::max(0, viewHeight) / std::max(1, cellHeight) + 2;
  const int64_t last = static_cast<int64_t>(first) + static_cast<int64_t>(columns) * rows - 1;
  return static_cast<int>(std::min<int64_t>(last, count - 1));
}

}  // namespace pixmere
