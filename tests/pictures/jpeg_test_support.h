#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"

// Fixtures for the JPEG tests, made at run time with libjpeg itself.

namespace pixmere::test {

struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;  // of the samples given: 1 grey, 3 RGB, 4 CMYK
  std::vector<uint8_t> samples;
  int quality = 75;
  // For 4 components: store YCCK instead of CMYK, and whether to write the Adobe marker.
  bool ycck = false;
  bool adobeMarker = true;
  // Progressive: libjpeg's simple progression, or for a grey fixture, a valid script with one
  // scan per coefficient and bit (over 700 scans).
  enum class Progression { None, Simple, EveryBit } progression = Progression::None;
};

// Compressed with libjpeg's defaults apart from the fixture's choices.
std::vector<uint8_t> EncodeJpeg(const JpegFixture& fixture);

// libjpeg's own decode to RGB (3 bytes a pixel, rows top-down), as djpeg would give it.
std::vector<uint8_t> DecodeJpegToRgb(const std::vector<uint8_t>& jpeg, int* width, int* height);

// A smooth picture with some texture, so that every part of the decoder has work to do.
std::vector<uint8_t> GradientRgb(int width, int height);

// The picture's 24-bit rows as RGB (3 bytes a pixel, no padding).
std::vector<uint8_t> PictureRgb(const Picture& picture);

// The first frame header (baseline or progressive) made to claim width x height.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, int width, int height);
// An 8 x 8 flat picture of 1 or 3 components, whose frame header can then be made to claim more.
std::vector<uint8_t> FlatEightByEight(int components, JpegFixture::Progression progression);
// The same file with comment segments of about n bytes in all after its start of image: a file
// that size, whose picture data is as short as before.
std::vector<uint8_t> PaddedWithComment(const std::vector<uint8_t>& jpeg, size_t n);
// A few hundred bytes whose frame claims 16384 x 16384 pixels, in colour.
std::vector<uint8_t> JpegBomb(bool progressive);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh empty directory under TMPDIR (each test program runs with a private one).
std::string MakeTempDirectory();

}  // namespace pixmere::test
