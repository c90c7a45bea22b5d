#pragma once

#include <functional>
#include <vector>

#include "list/list_navigation.h"

// The rules of new pictures in the list: the "New" sort order and the way to the next new one.
// Which entry is new is the caller's question (the seen state), passed in.

namespace pixmere {

// The sort order after the five columns: new pictures first, each part in decode-date order.
inline constexpr int kSortNew = 5;

using IsNewEntry = std::function<bool(int entryIndex)>;

// The rows of dateOrder (rows in decode-date order) with the new ones first, each part keeping
// its order; entryOfRow gives each row's entry.
std::vector<int> NewFirst(std::vector<int> dateOrder, const std::vector<int>& entryOfRow,
                          const IsNewEntry& isNew);

// The first new picture after position in list order, going round to the top once; the
// position itself only when it is the one new picture. -1 when none is new. A position outside
// the list starts the search at the top.
int NextNewPosition(const ListPositions& list, int position, const IsNewEntry& isNew);

}  // namespace pixmere
