/*
 * Turns PNG bytes into a PngImage through one routine, Decode, that both entry points share. Each
 * passes it an attach function, which tells libpng where the bytes come from, and the source which
 * that function needs. An error raised by libpng or by a callback goes to KeepMessage, which
 * stores the text and jumps back to the setjmp in Decode; there libpng's structures are freed and
 * false is returned. By then the image may already hold a size and part of its rows.
 */
#include "png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// Reads through libpng with the transforms that give 8-bit RGBA and nothing else: no gamma or
// colour management, so the samples are the file's own (16-bit ones keep their high byte).

namespace pixmere::test {
namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  // offset never passes size, so the subtraction cannot wrap: with 100 bytes and offset 96, a
  // request for 8 exceeds the 4 left and fails before the copy.
  if (length > source->size - source->offset) png_error(png, "the PNG data ends early");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// libpng requires that its error handler does not return, hence the jump.
void KeepMessage(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

bool Decode(void (*attach)(png_structp, void*), void* source, PngImage& image, std::string* error) {
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, KeepMessage, IgnoreWarning);
  if (!png) {
    if (error) *error = "libpng could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Kept out of the frame that setjmp saves, so that its value survives a longjmp.
  auto rows = std::make_unique<std::vector<png_bytep>>();
  // A null info skips setjmp and takes the same clean-up, with message still empty.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (error) *error = message.empty() ? "not a PNG libpng reads" : message;
    return false;
  }
  attach(png, source);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Has to follow the transforms: the row size asked for below then describes the rows as they
  // will be delivered.
  png_read_update_info(png, info);

  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const size_t stride = static_cast<size_t>(image.width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size after the transforms");
  image.rgba.assign(stride * image.height, 0);
  rows->resize(image.height);
  // libpng writes straight into image.rgba, so the vector must not be resized until the read ends.
  for (int y = 0; y < image.height; ++y) (*rows)[y] = image.rgba.data() + stride * y;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void AttachMemory(png_structp png, void* source) {
  png_set_read_fn(png, source, ReadFromMemory);
}
void AttachFile(png_structp png, void* file) {
  png_init_io(png, static_cast<FILE*>(file));
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string* error) {
  MemorySource source{data, size};
  return Decode(AttachMemory, &source, image, error);
}

bool ReadPng(const std::string& path, PngImage& image, std::string* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  return Decode(AttachFile, file.get(), image, error);
}

}  // namespace pixmere::test
