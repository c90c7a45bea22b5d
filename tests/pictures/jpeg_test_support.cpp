/*
 * Makes JPEG files in memory with libjpeg, edits their bytes into awkward variants, and turns
 * pictures into plain RGB for byte comparison. Samples enter through EncodeJpeg; WithFrameSize and
 * PaddedWithComment then work on the finished file without encoding again. DecodeJpegToRgb and
 * PictureRgb give the same unpadded layout, so their results compare directly. The libjpeg calls
 * use its standard error handler, which prints a message and exits the process, so an encoding or
 * decoding error ends the test program instead of throwing.
 */
#include "jpeg_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace pixmere::test {

// The samples must be width * height * components bytes, rows top-down without padding.
std::vector<uint8_t> EncodeJpeg(const JpegFixture& fixture) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates and grows the output itself; pointer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(fixture.width);
  cinfo.image_height = static_cast<JDIMENSION>(fixture.height);
  cinfo.input_components = fixture.components;
  cinfo.in_color_space = fixture.components == 1   ? JCS_GRAYSCALE
                         : fixture.components == 3 ? JCS_RGB
                                                   : JCS_CMYK;
  // Picks the file's colour space from in_color_space and resets the other parameters, so it has
  // to come after the former and before every choice below.
  jpeg_set_defaults(&cinfo);
  if (fixture.components == 4) {
    jpeg_set_colorspace(&cinfo, fixture.ycck ? JCS_YCCK : JCS_CMYK);
    // jpeg_set_colorspace sets this flag too, so the fixture's choice must follow it.
    cinfo.write_Adobe_marker = fixture.adobeMarker ? TRUE : FALSE;
  }
  jpeg_set_quality(&cinfo, fixture.quality, TRUE);
  // libjpeg keeps only a pointer to the script, so the vector has to outlive the compression.
  std::vector<jpeg_scan_info> scans;
  if (fixture.progression == JpegFixture::Progression::Simple) jpeg_simple_progression(&cinfo);
  if (fixture.progression == JpegFixture::Progression::EveryBit) {
    constexpr int kTopBit = 10;  // the largest point transform libjpeg takes for 8-bit samples
    for (int first = 0; first < 64; ++first) {
      // Each coefficient is sent first without its low 10 bits, then refined 10 to 9, 9 to 8, down
      // to 1 to 0: 11 scans, 704 for all 64.
      scans.push_back({1, {0}, first, first, 0, kTopBit});
      for (int bit = kTopBit; bit > 0; --bit) scans.push_back({1, {0}, first, first, bit, bit - 1});
    }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = static_cast<size_t>(fixture.width) * fixture.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(fixture.samples.data() + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Destroying cinfo does not release the output buffer, so it is copied here and freed
  // separately.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

std::vector<uint8_t> DecodeJpegToRgb(const std::vector<uint8_t>& jpeg, int* width, int* height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header sets a default here, and jpeg_start_decompress acts on the value, so it is
  // set between the two.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = static_cast<int>(cinfo.output_width);
  *height = static_cast<int>(cinfo.output_height);
  std::vector<uint8_t> rgb(static_cast<size_t>(*width) * *height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

std::vector<uint8_t> GradientRgb(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A fixed seed and wrapping 32-bit arithmetic give the same picture on each run.
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      // Runs from 0 to 255 across the row: at width 5, x = 2 gives 127. The max avoids dividing by
      // zero at width 1.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      // The top four noise bits add 0 to 15 to a diagonal ramp that wraps at 256.
      p[2] = static_cast<uint8_t>(((x + y) * 4 + (noise >> 28)) & 0xff);
    }
  }
  return rgb;
}

std::vector<uint8_t> PictureRgb(const Picture& picture) {
  if (picture.bitsPerPixel() != 24) throw std::logic_error("not a 24-bit picture");
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(picture.width()) * picture.height() * 3);
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      // Rows are stored blue, green, red.
      rgb.push_back(row[3 * x + 2]);
      rgb.push_back(row[3 * x + 1]);
      rgb.push_back(row[3 * x]);
    }
  }
  return rgb;
}

// Overwrites the width and height of the first frame header (baseline or progressive).
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // After the marker come two length bytes and the precision, then height and width, high byte
      // first: 16384 is written as 0x40, 0x00.
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  }
  throw std::invalid_argument("no frame header");
}

// An 8 x 8 flat picture, whose frame header is then made to claim more.
std::vector<uint8_t> FlatEightByEight(int components, JpegFixture::Progression progression) {
  JpegFixture fixture;
  fixture.width = 8;
  fixture.height = 8;
  fixture.components = components;
  fixture.samples.assign(static_cast<size_t>(64 * components), 128);
  fixture.progression = progression;
  return EncodeJpeg(fixture);
}

// The same file with a comment segment of about n bytes after its start of image: a file that
// size, whose picture data is as short as before.
std::vector<uint8_t> PaddedWithComment(const std::vector<uint8_t>& jpeg, size_t n) {
  std::vector<uint8_t> padded = {0xFF, 0xD8};
  while (n > 0) {
    // The 16-bit length field counts its own two bytes, so 65533 is the most a segment holds. For
    // n = 600000 that makes nine full segments and one of 10203.
    const size_t length = std::min<size_t>(n, 65533);
    padded.push_back(0xFF);
    padded.push_back(0xFE);
    padded.push_back(static_cast<uint8_t>((length + 2) >> 8));
    padded.push_back(static_cast<uint8_t>(length + 2));
    padded.resize(padded.size() + length, ' ');
    n -= length;
  }
  // Skips the input's own start marker, already written above.
  padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
  return padded;
}

std::vector<uint8_t> JpegBomb(bool progressive) {
  return WithFrameSize(
      FlatEightByEight(3, progressive ? JpegFixture::Progression::Simple : JpegFixture::Progression::None),
      16384, 16384);
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since the stream is then already in a failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string MakeTempDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pixmere-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so they must end the string; the slash is added
  // afterwards and lets callers append a file name directly.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern + "/";
}

}  // namespace pixmere::test
