/*
 * Turns catalogue entries into what the list shows: the column texts, the decision whether an
 * entry becomes an item, the sort order, and the last grid position that may be on screen. The
 * functions share no state and change none of their inputs. SortedRows reduces each row to one
 * 64-bit number, sorts those, and returns to the entries only when two text numbers tie.
 */
#include "list/list_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "base/natural_order.h"
#include "catalogue/entry_rules.h"

namespace pixmere {

std::string ItemLabel(const std::string& path, bool fullPath) {
  return fullPath ? path : FileNameOf(path);
}

std::string DateText(int32_t decodeTime) {
  const time_t time = decodeTime;
  tm local{};
  // A time that cannot be converted gives an empty text.
  if (!::localtime_r(&time, &local)) return {};
  char text[48];
  // tm counts months from 0 and years from 1900: tm_mon 2, tm_mday 7 and tm_year 98 give
  // "3/7/1998".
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
  // This test and the next stand before force, so forcing cannot bring in a deleted entry or a
  // program file.
  if (entry.isDeleted) return false;
  if (!filter.programDirectory.empty() && IsProgramFile(entry.path, filter.programDirectory)) return false;
  if (force) return true;
  return IsEntryVisible(entry, filter.directory, filter.sessionOnly, filter.sessionStartTime);
}

namespace {

// The first eight bytes of a text, lower-cased, as one number that orders as the texts do: a
// text ending earlier counts as padded with zero bytes, which is also how it orders.
uint64_t TextPrefix(std::string_view text) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    // Going through unsigned char keeps bytes from 0x80 up above ASCII instead of sign-extending
    // them. "Ab" becomes 0x61, 0x62 and six zero bytes.
    const auto byte = i < text.size() ? static_cast<unsigned char>(LowerAsciiChar(text[i])) : 0u;
    key = (key << 8) | byte;
  }
  return key;
}

// Null for a column that is not text. SortedRows dereferences the result without a check, so its
// own test for text columns must name the same ones.
const std::string* TextOf(const ImageEntry& entry, int column) {
  switch (column) {
    case kSortFileName:
      return &entry.path;
    case kSortNewsgroup:
      return &entry.newsgroup;
    case kSortSubject:
      return &entry.subject;
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<int> SortedRows(const std::vector<ImageEntry>& entries, const std::vector<int>& entryOfRow,
                            int column, bool natural) {
  struct Key {
    int64_t number;  // a signed size or time, or the text's prefix
    int row;
  };
  const bool text = column == kSortFileName || column == kSortNewsgroup || column == kSortSubject;
  std::vector<Key> keys(entryOfRow.size());
  for (size_t row = 0; row < entryOfRow.size(); ++row) {
    const ImageEntry& e = entries[static_cast<size_t>(entryOfRow[row])];
    int64_t number;
    if (text) {
      // Shifted down one bit so that the signed comparison keeps the unsigned order.
      const std::string& key = *TextOf(e, column);
      const bool naturalKey = natural && column != kSortNewsgroup;
      number = static_cast<int64_t>((naturalKey ? NaturalPrefixKey(key) : TextPrefix(key)) >> 1);
    } else {
      // Any column that is neither text nor the size sorts by decode time.
      number = column == kSortSize ? e.size : e.decodeTime;
    }
    keys[row] = {number, static_cast<int>(row)};
  }
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    // Differing numbers settle the order without a look at the texts, so a prefix key must never
    // contradict CompareEntries.
    if (a.number != b.number) return a.number < b.number;
    // Equal sizes or times count as equal both ways, and the stable sort then keeps their rows in
    // the old order.
    if (!text) return false;
    // The prefixes tie: the whole texts decide (the bit shifted out included).
    const ImageEntry& x = entries[static_cast<size_t>(entryOfRow[static_cast<size_t>(a.row)])];
    const ImageEntry& y = entries[static_cast<size_t>(entryOfRow[static_cast<size_t>(b.row)])];
    return CompareEntries(x, y, column, natural) < 0;
  });
  std::vector<int> order(keys.size());
  // Sizes 30, 10, 20 give 1, 2, 0: the old row that belongs at each new position.
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].row;
  return order;
}

int LastPossiblyVisible(int first, int count, int viewWidth, int viewHeight, int cellWidth, int cellHeight) {
  // Must precede the clamp, whose upper bound would otherwise fall below its lower one.
  if (count <= 0) return -1;
  first = std::clamp(first, 0, count - 1);
  const int columns = std::max(1, viewWidth / std::max(1, cellWidth));
  const int rows = std::max(0, viewHeight) / std::max(1, cellHeight) + 2;
  // For first 10 in a 400 by 300 view with cells of 100 by 90: 4 columns, 3 + 2 rows, so 10 + 20 -
  // 1 = 29. The sum is 64-bit because a huge view with tiny cells could overflow an int.
  const int64_t last = static_cast<int64_t>(first) + static_cast<int64_t>(columns) * rows - 1;
  return static_cast<int>(std::min<int64_t>(last, count - 1));
}

}  // namespace pixmere
