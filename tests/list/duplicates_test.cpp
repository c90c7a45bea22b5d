// The duplicate search without the window: the perceptual hash against re-encoded and resized
// copies (the quality asked of it), the groups and the smaller copies, the cache file and the
// search on its worker threads.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jpeg_test_support.h"
#include "list/duplicate_groups.h"
#include "list/duplicate_search.h"
#include "pictures/hash_cache.h"
#include "pictures/picture.h"
#include "pictures/picture_hash.h"

namespace pixmere {
namespace {

// A picture of its own for every seed: a gradient under a few soft blobs and bars of random
// colours, with a little grain, as unlike each other as photographs of different things.
std::vector<uint8_t> MakeScene(int seed, int width, int height) {
  // The multiplication is unsigned and wraps, so any seed gives a defined start value. One engine
  // feeds every draw below, so adding, dropping or reordering a draw changes the whole scene for a
  // given seed.
  std::mt19937 random(static_cast<uint32_t>(seed) * 2654435761u + 17);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Blob {
    double x, y, radius, r, g, b;
  };
  // Four to eight blobs for seeds from 0 up: seed 7 gives 4 + 7 % 5 = 6. Seeds with the same
  // remainder still differ, as places and colours come from the engine.
  std::vector<Blob> blobs(4 + seed % 5);
  for (Blob& blob : blobs)
    blob = {unit(random) * width, unit(random) * height, (0.08 + unit(random) * 0.3) * width,
            unit(random) * 255,   unit(random) * 255,    unit(random) * 255};
  const double angle = unit(random) * 6.283;
  const double base[3] = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::normal_distribution<double> grain(0, 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Runs from about -1.41 to 1.41 depending on the angle, so the factor below can fall under
      // zero (0.4 - 0.6 * 1.41 is about -0.45). The clamp at the end of the pixel takes care of
      // that.
      const double along = (std::cos(angle) * x / width + std::sin(angle) * y / height);
      double c[3];
      for (int k = 0; k < 3; ++k) c[k] = base[k] * (0.4 + 0.6 * along);
      for (const Blob& blob : blobs) {
        // The distance in radii. The radius is at least 0.08 of the width, so this never divides
        // by zero. The weight is 1 at the centre, about 0.37 one radius out and 0.02 at two. Blobs
        // are mixed in order, so a later one covers an earlier one.
        const double d = std::hypot(x - blob.x, y - blob.y) / blob.radius;
        const double w = std::exp(-d * d);
        c[0] = c[0] * (1 - w) + blob.r * w;
        c[1] = c[1] * (1 - w) + blob.g * w;
        c[2] = c[2] * (1 - w) + blob.b * w;
      }
      // The grain is drawn separately for each channel. Clamping has to come before the cast,
      // because converting a double outside 0 to 255 to a byte is undefined.
      for (int k = 0; k < 3; ++k)
        rgb[(static_cast<size_t>(y) * width + x) * 3 + k] =
            static_cast<uint8_t>(std::clamp(c[k] + grain(random), 0.0, 255.0));
    }
  return rgb;
}

// Half the size, each pixel the mean of four.
std::vector<uint8_t> Halve(const std::vector<uint8_t>& rgb, int width, int height) {
  // With an odd width or height the last column or row is dropped, which also keeps the 2 by 2
  // reads below inside the source.
  std::vector<uint8_t> half(static_cast<size_t>(width / 2) * (height / 2) * 3);
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x)
      for (int k = 0; k < 3; ++k) {
        // An int, since four samples can add up to 1020. The mean is cut, not rounded: 10, 11, 11,
        // 11 add up to 43 and give 10.
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            sum += rgb[((static_cast<size_t>(2 * y + dy)) * width + 2 * x + dx) * 3 + k];
        half[(static_cast<size_t>(y) * (width / 2) + x) * 3 + k] = static_cast<uint8_t>(sum / 4);
      }
  return half;
}

// Takes the samples by value so that they can be moved into the fixture; a caller that still needs
// its scene passes a copy. Returns the path so that the call can stand where the file name is
// wanted.
std::string SaveJpeg(const std::string& path, std::vector<uint8_t> rgb, int width, int height, int quality) {
  test::JpegFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.samples = std::move(rgb);
  fixture.quality = quality;
  test::WriteBytes(path, test::EncodeJpeg(fixture));
  return path;
}

// Each scene is saved twice, full size at quality 92 and halved at quality 60, and both files are
// fingerprinted from disk. The originals alone are then grouped, where any group at all is a false
// match.
TEST(PictureHash, ARepostReEncodedAndHalvedIsFoundAndDifferentPicturesAreNot) {
  const std::string dir = test::MakeTempDirectory();
  constexpr int kPictures = 200, kWidth = 480, kHeight = 360;
  std::vector<HashedPicture> originals;
  int found = 0;
  const int maxDistance = MaxDistanceFor(kDefaultStrictness);
  for (int i = 0; i < kPictures; ++i) {
    const std::vector<uint8_t> scene = MakeScene(i, kWidth, kHeight);
    const std::string original = SaveJpeg(dir + "/" + std::to_string(i) + ".jpg", scene, kWidth, kHeight, 92);
    const std::string repost = SaveJpeg(dir + "/" + std::to_string(i) + "-repost.jpg",
                                        Halve(scene, kWidth, kHeight), kWidth / 2, kHeight / 2, 60);
    const auto a = FingerprintFile(original);
    const auto b = FingerprintFile(repost);
    // Has to stop the test here, as both results are dereferenced from the next line on.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, kWidth);
    EXPECT_EQ(b->width, kWidth / 2);
    if (HashDistance(a->perceptual, b->perceptual) <= maxDistance) ++found;
    // No content hash is given, so the perceptual hash alone decides whether two originals are
    // grouped.
    originals.push_back({i, 0, a->width, a->height, a->perceptual, std::nullopt});
  }
  // Allows 5 of the 200 reposts to be missed.
  EXPECT_GE(found, 195);
  // No two of the different pictures are taken for one.
  EXPECT_TRUE(DuplicateGroups(originals, maxDistance).empty());
  // 64 is the largest distance two 64-bit hashes can have, so the first pair already replaces or
  // equals it. The result is only printed: that it lies above maxDistance already follows from
  // there being no groups.
  int closest = 64;
  for (size_t i = 0; i < originals.size(); ++i)
    for (size_t j = i + 1; j < originals.size(); ++j)
      closest = std::min(closest, HashDistance(originals[i].perceptual, originals[j].perceptual));
  std::printf("reposts found: %d of %d at distance <= %d; closest different pair: %d bits\n", found,
              kPictures, maxDistance, closest);
}

TEST(PictureHash, DistanceCountsTheDifferingBits) {
  struct Case {
    uint64_t a, b;
    // For example 0xf0f0 and 0x0ff0 differ in 0xff00, which is 8 bits.
    int distance;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {~0ull, 0, 64}, {0xf0f0, 0x0ff0, 8}, {1ull << 63, 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(HashDistance(c.a, c.b), c.distance);
  EXPECT_EQ(PerceptualHash(Picture()), 0u);
  // Strictness runs from loose to the same fingerprint only, and holds to its range.
  EXPECT_EQ(MaxDistanceFor(kMaxStrictness), 0);
  // The scale runs backwards: the higher the strictness, the fewer bits two pictures may differ
  // in.
  EXPECT_EQ(MaxDistanceFor(kMinStrictness), 18);
  EXPECT_EQ(MaxDistanceFor(99), 0);
  EXPECT_EQ(MaxDistanceFor(-5), 18);
}

TEST(DuplicateGroups, ExactCopiesAndNearHashesLargestFirst) {
  const std::vector<HashedPicture> pictures = {
      {0, 500, 100, 100, 0x0000, std::nullopt},
      {1, 900, 200, 200, 0x0003, std::nullopt},  // 2 bits from 0: the same picture, larger
      {2, 300, 50, 50, 0xffff0000ull, 42},       // exact copy of 3 ...
      {3, 300, 50, 50, 0x0f0f0f0f0ull, 42},      // ... whatever the hashes say
      {4, 300, 50, 50, 0xf0f0f0f0f0ull, 43},     // same size, other content
      {5, 700, 100, 100, 0x0007, std::nullopt},  // joins 0 and 1 through 1
      {6, 800, 100, 100, 0xffffffffffff0000ull, std::nullopt},
  };
  // At 2 bits, 0 and 5 are 3 apart and meet only through 1, which is 2 from the one and 1 from the
  // other. Pictures 2 and 3 are 16 bits apart and are joined by equal size and content; 4 is 4
  // bits from 3 and stays out.
  const auto groups = DuplicateGroups(pictures, 2);
  ASSERT_EQ(groups.size(), 2u);
  // 1 leads with 40000 pixels; 5 and 0 both have 10000, so 700 bytes go before 500. SmallerCopies
  // relies on this order, giving all but the first.
  EXPECT_EQ(groups[0], (std::vector<int>{1, 5, 0}));  // pixels, then bytes
  EXPECT_EQ(groups[1], (std::vector<int>{2, 3}));
  EXPECT_EQ(SmallerCopies(groups[0]), (std::vector<int>{5, 0}));
  EXPECT_TRUE(SmallerCopies({7}).empty());
  // At distance 0 only the exact copies stay together.
  EXPECT_EQ(DuplicateGroups(pictures, 0).size(), 1u);
}

TEST(DuplicateGroups, TheSameGroupsAsComparingEveryPairAtEveryStrictness) {
  // Hashes in families: each a few bits away from its family's, so that groups form at every
  // distance; the groups must be those of comparing every pair.
  std::mt19937_64 random(7);
  std::vector<HashedPicture> pictures;
  for (int family = 0; family < 60; ++family) {
    const uint64_t base = random();
    for (int member = 0; member < 5; ++member) {
      uint64_t hash = base;
      // Up to 11 flips, and a bit hit twice flips back. Two members can thus be up to 22 bits
      // apart, more than the loosest limit of 18, so a family need not hold together even there.
      for (int flip = static_cast<int>(random() % 12); flip > 0; --flip)
        hash ^= uint64_t{1} << (random() % 64);
      // The id equals the position in the vector, which lets the ids in the result be compared
      // with the positions collected below.
      pictures.push_back({static_cast<int>(pictures.size()), 1, 1, 1, hash, std::nullopt});
    }
  }
  for (int strictness = kMinStrictness; strictness <= kMaxStrictness; ++strictness) {
    const int distance = MaxDistanceFor(strictness);
    // Every pair, joined by hand.
    std::vector<int> root(pictures.size());
    std::iota(root.begin(), root.end(), 0);
    const auto find = [&](int i) {
      while (root[static_cast<size_t>(i)] != i) i = root[static_cast<size_t>(i)];
      return i;
    };
    for (size_t i = 0; i < pictures.size(); ++i)
      for (size_t j = i + 1; j < pictures.size(); ++j)
        if (HashDistance(pictures[i].perceptual, pictures[j].perceptual) <= distance) {
          const int a = find(static_cast<int>(i)), b = find(static_cast<int>(j));
          // The larger root always goes under the smaller, so each root is the lowest position of
          // its group and find, which only climbs downwards in number, must end. With a equal to b
          // this changes nothing.
          root[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    // Keyed by the root, so the groups come out ordered by their lowest member. The comparison
    // below therefore checks the order of the groups too.
    std::map<int, std::vector<int>> expected;
    for (size_t i = 0; i < pictures.size(); ++i)
      expected[find(static_cast<int>(i))].push_back(static_cast<int>(i));
    std::vector<std::vector<int>> wanted;
    for (auto& [r, members] : expected)
      if (members.size() > 1) wanted.push_back(members);
    std::vector<std::vector<int>> got = DuplicateGroups(pictures, distance);
    // Members come largest first, while the expected lists run by position, so only the order
    // within a group is evened out.
    for (auto& group : got) std::sort(group.begin(), group.end());
    EXPECT_EQ(got, wanted) << "strictness " << strictness;
  }
}

TEST(HashCache, KeptByPathSizeAndTimeAndRebuiltWhenDamaged) {
  const std::string dir = test::MakeTempDirectory();
  const std::string file = dir + "/" + HashCache::kFileName;
  HashCache cache;
  EXPECT_TRUE(cache.Load(file));  // none yet
  // The first two numbers are the size and time that Find must be given again; then come the
  // perceptual hash, width, height and the optional content hash.
  cache.Put("/d/a b,c.jpg", {10, 20, 0xabcdef, 640, 480, std::nullopt});
  cache.Put("/d/b.jpg", {11, 21, 0x1, 1, 2, 0x77});
  cache.Put("/d/odd\nname.jpg", {12, 22, 0x2, 3, 4, std::nullopt});
  ASSERT_EQ(cache.Save(file), 0);

  HashCache read;
  EXPECT_TRUE(read.Load(file));
  EXPECT_EQ(read.size(), 2u);  // a name with a line break is hashed again instead
  const HashRecord* a = read.Find("/d/a b,c.jpg", 10, 20);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->perceptual, 0xabcdefu);
  EXPECT_EQ(a->width, 640);
  EXPECT_FALSE(a->content);
  EXPECT_EQ(*read.Find("/d/b.jpg", 11, 21)->content, 0x77u);
  // A wrong time alone, or on the next line a wrong size alone, is enough for no record to be
  // found.
  EXPECT_FALSE(read.Find("/d/b.jpg", 11, 99));  // changed since
  EXPECT_FALSE(read.Find("/d/b.jpg", 12, 21));

  // Damaged lines go, the good ones stay; a file that is not ours is read as empty.
  const std::vector<uint8_t> saved = test::ReadBytes(file);
  std::string text(saved.begin(), saved.end());
  // Three bad lines after the good ones. The \x02 escape ends only because g is no hex digit; text
  // starting with a to f there would be read as part of it.
  text += "zz 1 2 3 4 - /d/bad.jpg\n12 1 2 3\n\x01\x02garbage\n";
  test::WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
  HashCache damaged;
  // False reports the damage, yet the two good records are loaded and can be used.
  EXPECT_FALSE(damaged.Load(file));
  EXPECT_EQ(damaged.size(), 2u);
  const std::string foreign = "\x89PNG\r\n\x1a\n not a cache";
  test::WriteBytes(file, std::vector<uint8_t>(foreign.begin(), foreign.end()));
  HashCache rebuilt;
  EXPECT_FALSE(rebuilt.Load(file));
  EXPECT_EQ(rebuilt.size(), 0u);
}

TEST(DuplicateSearch, HashesOnWorkersSkipsWhatVanishedAndUsesTheCacheTheSecondTime) {
  const std::string dir = test::MakeTempDirectory();
  std::vector<DuplicateSearch::Input> inputs;
  for (int i = 0; i < 6; ++i) {
    const std::string path = dir + "/" + std::to_string(i) + ".jpg";
    // Copies share scene, size and quality, so their files have equal sizes and the search has
    // cause to compare contents.
    SaveJpeg(path, MakeScene(i % 3, 96, 64), 96, 64, 85);  // 0 and 3, 1 and 4, 2 and 5 are copies
    inputs.push_back({100 + i, path});
  }
  inputs.push_back({200, dir + "/gone.jpg"});
  const std::string text = dir + "/notes.jpg";
  // This file exists but holds no picture, so it must count as unreadable, whereas gone.jpg was
  // never written and counts as vanished.
  test::WriteBytes(text, std::vector<uint8_t>{'n', 'o', 't', 'e'});
  inputs.push_back({201, text});

  HashCache cache;
  {
    DuplicateSearch search(inputs, cache, 3, 0);
    search.Start();
    // A limit on the wait, so that a search that never finishes fails the assertion below instead
    // of looping here for good.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!search.done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(search.done());
    EXPECT_FALSE(search.cancelled());
    // The 6 pictures, the missing file and the unreadable one: everything looked at counts,
    // whatever came of it.
    EXPECT_EQ(search.looked(), 8);
    EXPECT_EQ(search.hashedNow(), 6);
    EXPECT_EQ(search.vanished(), 1);
    EXPECT_EQ(search.unreadable(), 1);
    EXPECT_EQ(search.groups().size(), 3u);
    for (const HashedPicture& picture : search.pictures()) EXPECT_TRUE(picture.content);  // equal sizes met
    search.StoreInto(cache);
  }
  // One record for each readable path, copies included; the vanished and the unreadable file leave
  // none.
  EXPECT_EQ(cache.size(), 6u);
  DuplicateSearch again(inputs, cache, 2, 0);
  again.Start();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!again.done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(again.done());
  // All six fingerprints come from the cache, and the two bad inputs do not count as hashed
  // either.
  EXPECT_EQ(again.hashedNow(), 0);
  EXPECT_EQ(again.pictures().size(), 6u);
}

TEST(DuplicateSearch, CancelledItEndsWithoutLookingAtEverything) {
  std::vector<DuplicateSearch::Input> inputs;
  for (int i = 0; i < 5000; ++i) inputs.push_back({i, "/nonexistent/" + std::to_string(i) + ".jpg"});
  HashCache cache;
  DuplicateSearch search(inputs, cache, 2, 0);
  // Cancelled before the start, so that no worker can get to an input first and the count of 0
  // below is certain. Start must still bring the search to done.
  search.Cancel();
  search.Start();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!search.done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(search.done());
  EXPECT_TRUE(search.cancelled());
  EXPECT_EQ(search.looked(), 0);
}

}  // namespace
}  // namespace pixmere
