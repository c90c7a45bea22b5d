#include "catalogue/known_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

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

// Keys match ignoring ASCII case and nothing else: the hash lower-cases eight bytes at a time,
// so the bytes next to the letters, and bytes above 127 whose low bits look like letters, must
// stay apart, at every length and place in a word.
TEST(KnownPaths, MatchesIgnoringAsciiCaseOnly) {
  struct Case {
    std::string stored;
    std::string asked;
    bool found;
  };
  const Case cases[] = {
      {"A", "a", true},
      {"/DL/PICS", "/dl/pics", true},
      {"/DL/Group/Picture.JPG", "/dl/group/picture.jpg", true},
      {"/dl/ABCDEFGHIJKLMNOPQRSTUVWXYZ", "/dl/abcdefghijklmnopqrstuvwxyz", true},
      {"/dl/@[", "/dl/`{", false},
      {"/dl/x@y.jpg", "/dl/x`y.jpg", false},
      {"/dl/\xc1\xda.jpg", "/dl/\xe1\xfa.jpg", false},
      {"/dl/a.jpg", "/dl/a.jpg ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.asked);
    KnownPaths paths;
    paths.Set(c.stored, 1);
    EXPECT_EQ(paths.IsLive(c.asked), c.found);
    if (c.found) {
      EXPECT_EQ(KnownPaths::HashOf(c.stored), KnownPaths::HashOf(c.asked));
    }
    std::vector<ImageEntry> entries{ImageEntry{c.stored, "", "", 0, 0, 0, false, false}};
    KnownPaths ofEntries(&entries);
    EXPECT_TRUE(ofEntries.InsertIfNotLive(c.stored, KnownPaths::HashOf(c.stored), 0));
    EXPECT_EQ(ofEntries.IsLive(c.asked), c.found);
  }
}

}  // namespace
}  // namespace pixmere
