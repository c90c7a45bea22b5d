/*
 * Measures decoded pictures and makes the PNG input for tests. Both the digest and the
 * signal-to-noise ratio work on plain RGBA bytes, so RgbaOf comes first and evens out the
 * different pixel depths; the hash itself runs over 64-byte blocks that update one eight-word
 * state. PNG bytes go through libpng in memory, and their header can be rewritten afterwards.
 * Memory use is measured in a forked child that reports through a pipe and its exit status, which
 * keeps the loads out of the test process.
 */
#include "format_test_support.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace pixmere::test {
namespace {

// A figure of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); -1 when it is not there.
long StatusKilobytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kilobytes = -1;
  const size_t length = std::strlen(field);
  // atol skips the blanks after the field name and stops at the unit, so only the number is taken.
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0) kilobytes = std::atol(line + length);
  std::fclose(status);
  return kilobytes;
}

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
uint32_t Rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// The round constants of the SHA-256 standard, one for each of the 64 rounds; a single changed
// digit alters every digest.
constexpr std::array<uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Mixes one block into h in place. p must point to 64 readable bytes, taken as sixteen big-endian
// words whatever the machine's own byte order.
void Block(std::array<uint32_t, 8>& h, const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] =
        uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 | p[4 * i + 3];
  // Stretches the sixteen words to 64. The sums rely on unsigned arithmetic wrapping modulo 2^32.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // k is the eighth working variable, as h already names the state.
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 =
        k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old state, not replacing it, chains each block to those before it.
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

std::vector<uint8_t> RgbaOf(const Picture& picture) {
  std::vector<uint8_t> rgba;
  // The cast comes before the multiplications, so that they run in size_t and not in int.
  rgba.reserve(static_cast<size_t>(picture.width()) * picture.height() * 4);
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.bitsPerPixel() == 32) {
        // Rows hold blue, green, red, so the first and third bytes change places.
        rgba.insert(rgba.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
      } else if (picture.bitsPerPixel() == 24) {
        rgba.insert(rgba.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255});
      } else {
        const int bits = picture.bitsPerPixel();
        const int bit = x * bits;
        // Packed indices start at the high bits of each byte. With 4 bits and x = 3, bit is 12:
        // byte 1, shifted by 8 - 4 - 4 = 0, masked with 15, which gives its low half.
        const size_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        // An index past the end of the table gets a default entry instead of reading beyond it.
        const ColourEntry c =
            index < picture.colourTable().size() ? picture.colourTable()[index] : ColourEntry{};
        rgba.insert(rgba.end(), {c.red, c.green, c.blue, 255});
      }
    }
  }
  return rgba;
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<uint8_t> data = bytes;
  const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
  // Padding is a 0x80 byte, zeros up to 56 modulo 64, then the 8-byte length in bits, so the size
  // ends as a multiple of 64. A 56-byte input grows to 57, then 120, then 128 bytes: two blocks.
  data.push_back(0x80);
  while (data.size() % 64 != 56) data.push_back(0);
  for (int i = 7; i >= 0; --i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (size_t at = 0; at < data.size(); at += 64) Block(h, data.data() + at);
  std::string hex;
  // Eight hex digits and the terminating null; %08x keeps leading zeros, so the result has 64
  // characters.
  char digits[9];
  for (const uint32_t word : h) {
    std::snprintf(digits, sizeof digits, "%08x", word);
    hex += digits;
  }
  return hex;
}

double Psnr(const Picture& picture, const PngImage& reference) {
  if (picture.width() != reference.width || picture.height() != reference.height) return 0;
  const std::vector<uint8_t> got = RgbaOf(picture);
  double sum = 0;
  for (size_t i = 0; i < got.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      // Alpha 255 leaves the value, alpha 0 gives white; value 100 at alpha 51 gives (5100 +
      // 52020) / 255 = 224.
      const auto over = [](int value, int alpha) { return (value * alpha + 255 * (255 - alpha)) / 255.0; };
      const double d = over(got[i + c], got[i + 3]) - over(reference.rgba[i + c], reference.rgba[i + 3]);
      sum += d * d;
    }
  }
  // Equal pictures would otherwise divide by zero below.
  if (sum == 0) return 99;
  // The mean is over three samples per pixel, alpha not counted. If every channel is off by 1, mse
  // is 1 and the result about 48.1 dB.
  const double mse = sum / (static_cast<double>(got.size()) / 4 * 3);
  return 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> samples;
  for (size_t i = 0; i < rgba.size(); i += 4)
    samples.insert(samples.end(), rgba.begin() + static_cast<long>(i),
                   rgba.begin() + static_cast<long>(i + (alpha ? 4 : 3)));
  // The first call has no buffer and only fills in size; the second writes. A row stride of 0
  // tells libpng that the rows are packed without padding.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr))
    throw std::runtime_error("libpng cannot size the PNG");
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, nullptr))
    throw std::runtime_error("libpng cannot write the PNG");
  // The second call sets size to the bytes really written.
  png.resize(size);
  return png;
}

std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // The signature, then IHDR: length, type, width, height, ..., CRC over type and data.
  if (png.size() < 33) throw std::invalid_argument("no PNG header");
  // Width starts at 16, after 8 signature, 4 length and 4 type bytes; height follows at 20, both
  // big-endian. The pixel data stays as it was.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // 17 bytes are the 4 of the type and the 13 of IHDR's data, so the CRC itself sits at 12 + 17 =
  // 29.
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

long PeakOfLoadInChild(const std::string& path, int* loaded) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // A forked child starts with its parent's pages and high-water mark (under the sanitizers,
    // hundreds of megabytes of earlier tests' quarantine): the mark is set back to what the
    // child holds now, and only what the loads add on top of that is told.
    ::close(channel[0]);
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    // Writing 5 resets the peak resident size. The text is buffered, so a refused write may show
    // only when fclose flushes it, hence the check of its result.
    const bool reset = clear && std::fputs("5", clear) >= 0 && std::fclose(clear) == 0;
    const long before = reset ? StatusKilobytes("VmRSS:") : 0;
    const bool full = LoadPicture(path, nullptr) != nullptr;
    const bool reduced = LoadPicture(path, nullptr, DecodeRequest{64, 64}) != nullptr;
    const long growth = reset ? StatusKilobytes("VmHWM:") - before : -1;
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    if (::write(channel[1], &growth, sizeof growth) != sizeof growth) ::_exit(255);
    ::_exit((full ? 1 : 0) | (reduced ? 2 : 0));
  }
  ::close(channel[1]);
  long growth = -1;
  rusage usage{};
  // The parent has closed its own write end by now, so a child that dies without writing ends this
  // read with 0 bytes instead of blocking it.
  const bool told = child > 0 && ::read(channel[0], &growth, sizeof growth) == sizeof growth;
  ::close(channel[0]);
  int status = 0;
  // wait4 comes before the check of told, so a child that reported nothing is still reaped. On -1,
  // *loaded is left untouched.
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || !told) return -1;
  *loaded = WEXITSTATUS(status);
  // Where the mark cannot be set back, the whole peak of the child, its parent's pages with it.
  return growth >= 0 ? growth : usage.ru_maxrss;
}

}  // namespace pixmere::test
