// Thumbnail speed against the decode it cannot avoid: making a thumbnail of a 1920 x 1080 JPEG
// next to decoding that file in full, and reading a thumbnail back from its ".thu" file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pictures/picture.h"
#include "pictures/thumbnail_cache.h"
#include "thumbs_pictures.h"

namespace pixmere {
namespace {

// The picture lives in a private directory of its own for the program's run.
const std::string& PicturePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-thumbs-bench-XXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    const std::string file = dir + "/photo.jpg";
    if (!bench::WritePhotoLikeJpeg(file, 1920, 1080, 7)) std::abort();
    return file;
  }();
  return path;
}

void FullDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(PicturePath(), nullptr));
}
BENCHMARK(FullDecode)->Unit(benchmark::kMillisecond);

void RenderThumbnailFile(benchmark::State& state) {
  const ThumbnailCache cache;
  const std::string thumb = PicturePath() + ".render.thu";
  for (auto _ : state) benchmark::DoNotOptimize(cache.RenderThumbnailFile(PicturePath(), thumb, 64, 64));
}
BENCHMARK(RenderThumbnailFile)->Unit(benchmark::kMillisecond);

void ReadBackThumbnail(benchmark::State& state) {
  const ThumbnailCache cache;
  if (!cache.RenderThumbnailFile(PicturePath(), ThumbnailPathOf(PicturePath()), 64, 64)) std::abort();
  ThumbnailOutcome outcome{};
  for (auto _ : state)
    benchmark::DoNotOptimize(cache.GetThumbnailBitmap(PicturePath(), {64, 64, true}, &outcome));
  if (outcome != ThumbnailOutcome::Reused) state.SkipWithError("the thumbnail was not reused");
}
BENCHMARK(ReadBackThumbnail)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pixmere

BENCHMARK_MAIN();
