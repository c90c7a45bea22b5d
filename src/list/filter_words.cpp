/*
 * Turns typed text into a short list of search words and tests an item's text against them by
 * plain substring search. Both sides are lower-cased for ASCII letters only, so other characters
 * must match byte for byte.
 */
#include "list/filter_words.h"

#include <algorithm>

#include "base/ascii_case.h"

namespace pixmere {
namespace {

// Fixed characters keep this independent of the locale, and no byte of a multi-byte UTF-8
// character counts as blank.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::vector<std::string> FilterWords(std::string_view typed) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < typed.size()) {
    while (i < typed.size() && IsBlank(typed[i])) ++i;
    const size_t start = i;
    while (i < typed.size() && !IsBlank(typed[i])) ++i;
    // Blanks at the end of the text leave i at start, which adds no word.
    if (i > start) words.push_back(LowerAscii(typed.substr(start, i - start)));
  }
  // Longest first, and no word that a longer one holds: each item is then tested against as few
  // words as mean anything, and the rarest first, however long the text pasted in.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> kept;
  for (std::string& word : words) {
    // Any holder is at least as long and so already in kept. Equal words hold each other: "cat
    // category cat" leaves only "category".
    const bool held = std::any_of(kept.begin(), kept.end(), [&](const std::string& longer) {
      return longer.find(word) != std::string::npos;
    });
    if (!held) kept.push_back(std::move(word));
  }
  return kept;
}

std::string FilterText(const ImageEntry& entry) {
  const size_t slash = entry.path.rfind('/');
  const std::string_view name = slash == std::string::npos ? std::string_view(entry.path)
                                                           : std::string_view(entry.path).substr(slash + 1);
  std::string text;
  text.reserve(name.size() + entry.subject.size() + entry.newsgroup.size() + 2);
  text.append(name).append(1, '\n').append(entry.subject).append(1, '\n').append(entry.newsgroup);
  for (char& c : text) c = LowerAsciiChar(c);
  return text;
}

bool MatchesFilter(std::string_view filterText, const std::vector<std::string>& words) {
  // An empty list passes every item.
  for (const std::string& word : words)
    if (filterText.find(word) == std::string_view::npos) return false;
  return true;
}

}  // namespace pixmere
