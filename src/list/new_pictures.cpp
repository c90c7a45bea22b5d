/*
 * Orders and searches pictures by newness, asking isNew about entry numbers, never about rows.
 */
#include "list/new_pictures.h"

#include <algorithm>

namespace pixmere {

std::vector<int> NewFirst(std::vector<int> dateOrder, const std::vector<int>& entryOfRow,
                          const IsNewEntry& isNew) {
  std::stable_partition(dateOrder.begin(), dateOrder.end(),
                        [&](int row) { return isNew(entryOfRow[static_cast<size_t>(row)]); });
  return dateOrder;
}

int NextNewPosition(const ListPositions& list, int position, const IsNewEntry& isNew) {
  const int count = list.ItemCount();
  if (count <= 0) return -1;
  // Starting from the last item makes step 1 wrap to 0, the top.
  if (position < 0 || position >= count) position = count - 1;
  for (int step = 1; step <= count; ++step) {
    // With 5 items and position 3 the candidates are 4, 0, 1, 2, 3.
    const int candidate = (position + step) % count;
    if (isNew(list.EntryIndexAt(candidate))) return candidate;
  }
  return -1;
}

}  // namespace pixmere
