#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pictures/thumbnail_cache.h"

// Making the thumbnails of whole directories ahead of time, on several threads, by the rules of
// the picture list. Used by pixmere-thumbs; called on one thread, which it blocks until done.

namespace pixmere {

// The files of a directory that the picture list shows, sorted by name: every regular file
// (a link to one too) whose name does not end in "thu" in any case and is none of the program's
// temporary names, as the directory scan takes them; temporaries that killed runs left are
// removed on the way. Nothing, with the reason in error, when the directory cannot be read.
std::optional<std::vector<std::string>> ListThumbnailFiles(const std::string& directory, std::string* error);

struct ThumbnailTally {
  size_t made = 0;
  size_t reused = 0;
  size_t failed = 0;
  size_t done() const { return made + reused + failed; }
};

// Makes or confirms the thumbnail of every file on the given number of threads. progress, when
// given, is called on the calling thread about every interval while the work goes on.
ThumbnailTally BuildThumbnails(const std::vector<std::string>& files, const ThumbnailCache& cache,
                               const ThumbnailOptions& options, unsigned threads,
                               const std::function<void(const ThumbnailTally&)>& progress = {},
                               std::chrono::milliseconds interval = std::chrono::milliseconds(100));

}  // namespace pixmere
