// picture_load_once make FILE   writes the benchmark photo
// picture_load_once FILE        loads FILE once through LoadPicture and reports the peak memory
// Timed side by side with djpeg by bench/picture_load.sh.

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "picture_load_photo.h"
#include "pictures/picture.h"

namespace {

// ru_maxrss is a high-water mark, in kilobytes on Linux: it never falls, so memory already freed
// still counts.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0)
    return pixmere::bench::WriteBenchmarkPhoto(argv[2]) ? 0 : 1;
  if (argc != 2 && !(argc == 3 && std::strcmp(argv[1], "--memory") == 0)) {
    std::fprintf(stderr, "usage: picture_load_once make FILE | picture_load_once [--memory] FILE\n");
    return 2;
  }
  // An argc of 3 can only mean --memory here: make has returned and the check above rejects the
  // rest.
  const bool report = argc == 3;
  const long before = PeakKilobytes();
  std::string error;
  const std::unique_ptr<pixmere::Picture> picture = pixmere::LoadPicture(argv[argc - 1], &error);
  if (!picture) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (report) {
    const double pixelsMb = static_cast<double>(picture->stride()) * picture->height() / 1e6;
    // The limit applies to the whole process, including what it held before loading. A stride of
    // 12000 over 3000 rows is 36.0 MB of pixels, so the limit is 53.2 MB; exceeding it exits with
    // 3, apart from 1 for a failed load.
    const double peakMb = PeakKilobytes() * 1024 / 1e6;
    std::printf(
        "%d x %d: pixels %.1f MB, peak %.1f MB (%.1f MB before loading), limit 1.2 x pixels + 10 MB = %.1f "
        "MB\n",
        picture->width(), picture->height(), pixelsMb, peakMb, before * 1024 / 1e6, 1.2 * pixelsMb + 10);
    return peakMb <= 1.2 * pixelsMb + 10 ? 0 : 3;
  }
  return 0;
}
