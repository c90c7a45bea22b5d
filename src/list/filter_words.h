#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/image_entry.h"

// The list's filter as the user types it: every word must be found, ignoring ASCII case, in the
// item's file name, its subject or its newsgroup. Plain functions, so that the list can keep one
// lower-cased text per item and test a keystroke's words against a large directory quickly.

namespace pixmere {

// The words of a typed filter, lower-cased, split at blanks (spaces, tabs, line breaks), longest
// first; empty words and words that a longer one holds are dropped (they can change nothing).
// No words: the filter is off.
std::vector<std::string> FilterWords(std::string_view typed);

// What the words are looked for in: the file name (after the last '/'), the subject and the
// newsgroup, lower-cased, one per line, so that no word matches across two of them.
std::string FilterText(const ImageEntry& entry);

// Every word occurs in the text made by FilterText.
bool MatchesFilter(std::string_view filterText, const std::vector<std::string>& words);

}  // namespace pixmere
