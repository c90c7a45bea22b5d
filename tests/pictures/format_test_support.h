#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "png_reader.h"

// Helpers of the tests of the further formats (PNG, WebP, AVIF, JPEG XL): a picture as 8-bit
// RGBA, its SHA-256, and how close it comes to a reference.

namespace pixmere::test {

// The picture's pixels as RGBA rows without padding: 24-bit ones opaque, 32-bit ones with their
// own alpha (straight), indexed ones through their table.
std::vector<uint8_t> RgbaOf(const Picture& picture);

// SHA-256 in lower-case hex.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

// The peak signal-to-noise ratio in dB of the picture against the reference, both composed over
// white, over the three colour channels; 0 when the sizes differ, 99 when equal.
double Psnr(const Picture& picture, const PngImage& reference);

// A PNG made by libpng from RGBA rows: colour type RGBA, or RGB when alpha is false.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba, bool alpha);
// The same file with its header's width and height replaced (and its CRC made good again).
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height);

// The peak memory in kilobytes that a child process adds to what it starts with from its parent
// while it loads path as the image view does and then for a 64 x 64 thumbnail box; *loaded gets
// bit 0 when the first load gave a picture, bit 1 when the second did. -1 when the child did not
// end normally.
long PeakOfLoadInChild(const std::string& path, int* loaded);

}  // namespace pixmere::test
