// libFuzzer target: reading a ".thu" thumbnail file back, as the thumbnail cache does: LoadPicture
// of the file (JPEG by its name, with the GIF fallback), then the size check against the box.
// Each input is written to one file in the fuzzer's temporary directory first.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_invariants.h"
#include "pictures/picture.h"

namespace {

// The one file every input goes through, removed when the fuzzer exits.
struct ThumbnailFile {
  std::string path;
  ThumbnailFile() {
    const char* tmp = std::getenv("TMPDIR");
    path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-fuzz-" + std::to_string(::getpid()) + ".jpg.thu";
  }
  ~ThumbnailFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ThumbnailFile thumbnail;
  const std::string& path = thumbnail.path;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;
  std::string error;
  const std::unique_ptr<pixmere::Picture> thumb = pixmere::LoadPicture(path, &error);
  if (thumb) {
    pixmere::fuzz::CheckPicture(*thumb);
    // The cache keeps a thumbnail only when it has the box's size.
    volatile bool boxSized = thumb->width() == 64 && thumb->height() == 64;
    (void)boxSized;
  } else {
    pixmere::fuzz::Require(!error.empty());
  }
  return 0;
}
