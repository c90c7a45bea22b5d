#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/image_entry.h"

// What one list item shows and which entries become items. Plain functions: the list passes in
// the settings values it read.

namespace pixmere {

// The label: the whole path with "Full Path" on, else the name after the last '/'.
std::string ItemLabel(const std::string& path, bool fullPath);
// The decode date as a local calendar date, month/day/year without leading zeros: "3/7/1998".
std::string DateText(int32_t decodeTime);
// The text of a details column: 0 the label, 1 the size in decimal, 2 the newsgroup, 3 the
// subject, 4 the date; "" for any other column.
std::string ColumnText(const ImageEntry& entry, int column, bool fullPath);

// The rules of the list's filters: the directory shown and "This Session Only".
struct ListFilter {
  std::string directory;
  bool sessionOnly = false;
  int32_t sessionStartTime = 0;  // General/"Session Start Time"
  std::string programDirectory;  // whose own files are never items (none when empty)
};

// A live entry becomes an item when it lies in the directory (ignoring case) and, with the
// session filter on, was decoded at or after the session's start. Forced entries (a picture the
// newsreader asks to show, a dropped file) skip both tests; a dead entry never becomes one, nor
// does a file of the program's own (IsProgramFile).
bool PassesListFilter(const ImageEntry& entry, const ListFilter& filter, bool force);

// The rows of a list in ascending order of the column (CompareEntries), rows that compare
// equal keeping their order: the new order as old row numbers. entryOfRow holds each row's entry
// index. The keys are read once per row, so a large list sorts without touching the entries at
// every comparison. natural: as CompareEntries takes it.
std::vector<int> SortedRows(const std::vector<ImageEntry>& entries, const std::vector<int>& entryOfRow,
                            int column, bool natural = false);

// The last position that can be visible in a grid whose first visible item is first: as many
// whole columns as the view is wide, and its rows plus one, for the row cut at the top and at
// the bottom. A cell without size counts as one pixel. -1 for an empty list.
int LastPossiblyVisible(int first, int count, int viewWidth, int viewHeight, int cellWidth, int cellHeight);

}  // namespace pixmere
