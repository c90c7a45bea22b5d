// Fuzz target: DecodeJxl over arbitrary bytes, then the decoded picture's invariants.

#include "picture_invariants.h"
#include "pictures/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixmere::Picture picture;
  if (pixmere::DecodeJxl(data, size, picture)) pixmere::fuzz::CheckPicture(picture);
  return 0;
}
