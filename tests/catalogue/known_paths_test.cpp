#include "catalogue/known_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

namespace pixmere {
namespace {

// Random sets, erases and lookups, checked against std::unordered_map: the table grows many
// times and probes past erased slots.
TEST(KnownPaths, BehavesLikeAMap) {
  KnownPaths paths;
  std::unordered_map<std::string, int32_t> reference;
  std::mt19937 random(7);
  auto keyOf = [](unsigned n) {
    return n % 97 == 0 ? std::string() : "/dl/group/" + std::to_string(n) + ".jpg";
  };
  for (int step = 0; step < 200000; ++step) {
    const std::string key = keyOf(random() % 20000);
    switch (random() % 4) {
      case 0:
        paths.Set(key, static_cast<int32_t>(step % 2));
        reference[key] = step % 2;
        break;
      case 1:
        paths.Erase(key);
        reference.erase(key);
        break;
      case 2: {
        const auto it = reference.find(key);
        const bool wasLive = it != reference.end() && it->second != 0;
        EXPECT_EQ(paths.InsertIfNotLive(key), !wasLive) << key;
        reference[key] = 1;
        break;
      }
      default: {
        const auto it = reference.find(key);
        const std::optional<int32_t> expected =
            it == reference.end() ? std::nullopt : std::optional<int32_t>(it->second);
        ASSERT_EQ(paths.Find(key), expected) << key << " at step " << step;
      }
    }
    ASSERT_EQ(paths.Size(), reference.size());
  }
  paths.Clear();
  EXPECT_EQ(paths.Size(), 0u);
  EXPECT_FALSE(paths.Find("/dl/group/1.jpg"));
  EXPECT_TRUE(paths.InsertIfNotLive("/dl/group/1.jpg"));
}

}  // namespace
}  // namespace pixmere
