// LoadPicture of the 4000 x 3000 benchmark photo beside a bare libjpeg decode of the same bytes
// into one buffer that stays mapped (the floor for any JPEG loader on this machine); a loader
// also pays for the fresh memory of every picture it returns.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "picture_load_photo.h"
#include "pictures/decoders.h"
#include "pictures/picture.h"

namespace {

const std::string& PhotoPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p =
        std::string(dir && *dir ? dir : "/tmp") + "/pixmere-bench-photo-" + std::to_string(getpid()) + ".jpg";
    if (!pixmere::bench::WriteBenchmarkPhoto(p)) std::abort();
    return p;
  }();
  return path;
}

std::vector<uint8_t> PhotoBytes() {
  std::ifstream in(PhotoPath(), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_LoadPicture(benchmark::State& state) {
  for (auto _ : state) {
    auto picture = pixmere::LoadPicture(PhotoPath(), nullptr);
    if (!picture) state.SkipWithError("did not load");
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegFromMemory(benchmark::State& state) {
  const std::vector<uint8_t> bytes = PhotoBytes();
  for (auto _ : state) {
    pixmere::Picture picture;
    if (!pixmere::DecodeJpeg(bytes.data(), bytes.size(), picture)) state.SkipWithError("did not decode");
    benchmark::DoNotOptimize(picture.bits());
  }
}
BENCHMARK(BM_DecodeJpegFromMemory)->Unit(benchmark::kMillisecond);

void BM_BareLibjpeg(benchmark::State& state) {
  const std::vector<uint8_t> bytes = PhotoBytes();
  std::vector<uint8_t> out(static_cast<size_t>(pixmere::bench::kPhotoWidth) * pixmere::bench::kPhotoHeight *
                           3);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = out.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PhotoPath();  // written once, before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(PhotoPath().c_str());
  return 0;
}
