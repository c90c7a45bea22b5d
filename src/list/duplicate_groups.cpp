#include "list/duplicate_groups.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <utility>

namespace pixmere {
namespace {

// Beyond this many blocks (a loose strictness) a block holds too few bits to sort the pictures
// apart, and comparing every pair costs less.
constexpr int kMostBlocks = 10;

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
  // The same picture made again.
  if (maxDistance + 1 > kMostBlocks) {
    // Loose: every pair is compared.
    for (size_t i = 0; i < count; ++i)
      for (size_t j = i + 1; j < count; ++j)
        if (std::popcount(pictures[i].perceptual ^ pictures[j].perceptual) <= maxDistance) joined.Join(i, j);
  } else if (maxDistance >= 0) {
    // Two hashes within maxDistance bits agree wholly on at least one of maxDistance + 1 blocks of
    // their bits: only pictures that share a block's value are compared.
    const int blocks = maxDistance + 1;
    std::vector<std::pair<uint64_t, size_t>> keys(count);
    for (int block = 0; block < blocks; ++block) {
      const int from = block * 64 / blocks, to = (block + 1) * 64 / blocks;
      const uint64_t mask = (to - from == 64 ? ~uint64_t{0} : ((uint64_t{1} << (to - from)) - 1)) << from;
      for (size_t i = 0; i < count; ++i) keys[i] = {pictures[i].perceptual & mask, i};
      std::sort(keys.begin(), keys.end());
      for (size_t start = 0; start < count;) {
        size_t end = start + 1;
        while (end < count && keys[end].first == keys[start].first) ++end;
        for (size_t a = start; a < end; ++a)
          for (size_t b = a + 1; b < end; ++b) {
            const size_t i = keys[a].second, j = keys[b].second;
            if (joined.Root(i) == joined.Root(j)) continue;
            if (std::popcount(pictures[i].perceptual ^ pictures[j].perceptual) <= maxDistance)
              joined.Join(i, j);
          }
        start = end;
      }
    }
  }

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
