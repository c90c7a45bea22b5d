// One duplicate search over the JPEGs of a directory, as the search window runs it (worker
// threads, the cache file), for bench/duplicates.sh to time beside pixmere-thumbs:
//   duplicates_bench DIR CACHE_FILE
// Reads CACHE_FILE when it is there and writes it back; prints what it hashed and how long the
// search and the grouping took.

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "list/duplicate_groups.h"
#include "list/duplicate_search.h"
#include "pictures/hash_cache.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: duplicates_bench DIR CACHE_FILE\n");
    return 2;
  }
  const std::string directory = argv[1];
  std::vector<pixmere::DuplicateSearch::Input> inputs;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
        inputs.push_back({static_cast<int>(inputs.size()), directory + "/" + name});
    }
    ::closedir(dir);
  }
  pixmere::HashCache cache;
  cache.Load(argv[2]);
  const auto start = std::chrono::steady_clock::now();
  const int maxDistance = pixmere::MaxDistanceFor(pixmere::kDefaultStrictness);
  pixmere::DuplicateSearch search(inputs, cache, static_cast<int>(std::thread::hardware_concurrency()),
                                  maxDistance);
  search.Start();
  while (!search.done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto hashed = std::chrono::steady_clock::now();
  // Once more here, to tell the comparing apart from the hashing.
  const auto groups = pixmere::DuplicateGroups(search.pictures(), maxDistance);
  const auto grouped = std::chrono::steady_clock::now();
  search.StoreInto(cache);
  if (search.hashedNow() > 0 && cache.Save(argv[2]) != 0)
    std::fprintf(stderr, "duplicates_bench: cache not saved\n");
  const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  std::printf("pictures=%zu hashed=%d groups=%zu search_ms=%.1f (grouping included) group_ms=%.1f\n",
              inputs.size(), search.hashedNow(), groups.size(), ms(start, hashed), ms(hashed, grouped));
  return 0;
}
