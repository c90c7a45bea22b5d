#pragma once

#include <cstdlib>

#include "pictures/picture.h"

// What every decoded picture must satisfy, checked after each fuzz input: a depth the program
// draws, rows as long as the width needs, and every index inside the colour table (whoever
// expands the picture looks its colours up there unchecked). Any breach aborts, which libFuzzer
// reports as a crash with the input that caused it.

namespace pixmere::fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

inline void CheckPicture(const Picture& picture) {
  if (picture.isEmpty()) return;
  const int bits = picture.bitsPerPixel();
  Require(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
  Require(picture.width() > 0 && picture.height() > 0);
  Require(picture.stride() == Picture::StrideFor(picture.width(), bits));
  Require(!picture.header().empty());
  const size_t colours = picture.colourTable().size();
  if (bits >= 24) {
    Require(colours == 0);
    // Touch the last byte of the last row: the rows must all be there.
    volatile uint8_t last = picture.row(picture.height() - 1)[picture.stride() - 1];
    (void)last;
    return;
  }
  Require(colours > 0 && colours <= (size_t{1} << bits));
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      const int bit = x * bits;
      const size_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
      Require(index < colours);
    }
  }
}

}  // namespace pixmere::fuzz
