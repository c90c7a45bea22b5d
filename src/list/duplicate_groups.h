#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The rules of the duplicate search: which hashed pictures are the same picture, and which of a
// group are the smaller copies. Plain functions over the fingerprints.

namespace pixmere {

struct HashedPicture {
  int entry = -1;  // catalogue index
  int64_t bytes = 0;
  int width = 0;
  int height = 0;
  uint64_t perceptual = 0;
  std::optional<uint64_t> content;  // only for pictures whose byte size another one shares
};

// "Strictness" as the search window offers it, 1 (loose) to 10 (the same fingerprint only).
inline constexpr int kMinStrictness = 1;
inline constexpr int kMaxStrictness = 10;
inline constexpr int kDefaultStrictness = 6;
// The most bits two perceptual hashes may differ in at that strictness: 18 down to 0.
int MaxDistanceFor(int strictness);

// The groups of two or more pictures that are the same: exact copies (same byte size and content
// hash), and pictures whose perceptual hashes lie within maxDistance of each other, joined
// through any chain of such pairs. Each group as indices into pictures, largest first (pixels,
// then bytes); the groups in the order of their first picture.
std::vector<std::vector<int>> DuplicateGroups(const std::vector<HashedPicture>& pictures, int maxDistance);

// All of a group but its largest picture (the group as DuplicateGroups gives it).
std::vector<int> SmallerCopies(const std::vector<int>& group);

}  // namespace pixmere
