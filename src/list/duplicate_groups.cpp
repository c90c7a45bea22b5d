#include "list/duplicate_groups.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <utility>

namespace pixmere {
namespace {

class Joined {
 public:
  explicit Joined(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), size_t{0}); }
  size_t Root(size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(size_t a, size_t b) {
    a = Root(a);
    b = Root(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> parent_;
};

}  // namespace

int MaxDistanceFor(int strictness) {
  return 2 * (kMaxStrictness - std::clamp(strictness, kMinStrictness, kMaxStrictness));
}

std::vector<std::vector<int>> DuplicateGroups(const std::vector<HashedPicture>& pictures, int maxDistance) {
  const size_t count = pictures.size();
  Joined joined(count);
  // Exact copies: equal size and content.
  std::map<std::pair<int64_t, uint64_t>, size_t> firstCopy;
  for (size_t i = 0; i < count; ++i) {
    if (!pictures[i].content) continue;
    const auto [it, fresh] = firstCopy.emplace(std::make_pair(pictures[i].bytes, *pictures[i].content), i);
    if (!fresh) joined.Join(it->second, i);
  }
  // The same picture made again: every pair is compared, which a few hundred thousand pairs per
  // millisecond allow for the tens of thousands a search meets.
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (std::popcount(pictures[i].perceptual ^ pictures[j].perceptual) <= maxDistance) joined.Join(i, j);

  std::map<size_t, std::vector<int>> byRoot;
  for (size_t i = 0; i < count; ++i) byRoot[joined.Root(i)].push_back(static_cast<int>(i));
  std::vector<std::vector<int>> groups;
  for (auto& [root, members] : byRoot) {
    if (members.size() < 2) continue;
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
      const HashedPicture& x = pictures[static_cast<size_t>(a)];
      const HashedPicture& y = pictures[static_cast<size_t>(b)];
      const int64_t px = int64_t{x.width} * x.height, py = int64_t{y.width} * y.height;
      if (px != py) return px > py;
      return x.bytes > y.bytes;
    });
    groups.push_back(std::move(members));
  }
  // Roots are the lowest index of each group, so the map gave them in order of the first picture.
  return groups;
}

std::vector<int> SmallerCopies(const std::vector<int>& group) {
  if (group.size() < 2) return {};
  return std::vector<int>(group.begin() + 1, group.end());
}

}  // namespace pixmere
