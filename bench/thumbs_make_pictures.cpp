// Writes the benchmark's picture set: COUNT photo-like JPEGs of WIDTH x HEIGHT into DIR, named
// photo-000.jpg and on, the same bytes on every run.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "thumbs_pictures.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "Usage: thumbs_make_pictures DIR COUNT WIDTH HEIGHT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  if (count <= 0 || width <= 0 || height <= 0) {
    std::fprintf(stderr, "thumbs_make_pictures: COUNT, WIDTH and HEIGHT must be positive\n");
    return 2;
  }
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo-%03d.jpg", i);
    if (!pixmere::bench::WritePhotoLikeJpeg(dir + name, width, height, static_cast<uint32_t>(i))) {
      std::fprintf(stderr, "thumbs_make_pictures: cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
