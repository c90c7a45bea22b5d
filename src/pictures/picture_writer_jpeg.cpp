#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// ERREXIT and the message codes.
#include <jerror.h>

#include "pictures/picture_writer.h"

// JPEG through libjpeg with its default settings at quality 75: a baseline JFIF file. A fatal
// libjpeg error jumps back to WriteJpeg; only C structures and plain values live in between.

namespace pixmere {
namespace {

constexpr int kQuality = 75;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void Silence(j_common_ptr) {}

// Compressed bytes go to the replacing file through a fixed buffer.
struct Destination {
  jpeg_destination_mgr base;
  ReplacingFile* file;
  JOCTET buffer[1 << 15];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->base.next_output_byte = dest->buffer;
  dest->base.free_in_buffer = sizeof dest->buffer;
}

boolean EmptyBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  // libjpeg expects the whole buffer to be taken, whatever free_in_buffer says.
  if (!dest->file->Write(dest->buffer, sizeof dest->buffer)) ERREXIT(cinfo, JERR_FILE_WRITE);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  const size_t count = sizeof dest->buffer - dest->base.free_in_buffer;
  if (!dest->file->Write(dest->buffer, count)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

bool WriteJpeg(const Picture& picture, ReplacingFile& file) {
  const int bits = picture.bitsPerPixel();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  jpeg_compress_struct cinfo;
  ErrorManager errors;
  Destination dest;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpOut;
  errors.base.output_message = Silence;
  dest.base.init_destination = InitDestination;
  dest.base.empty_output_buffer = EmptyBuffer;
  dest.base.term_destination = TermDestination;
  dest.file = &file;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.dest = &dest.base;
  cinfo.image_width = static_cast<JDIMENSION>(picture.width());
  cinfo.image_height = static_cast<JDIMENSION>(picture.height());
  cinfo.input_components = 3;
  // 24-bit rows are blue, green, red and go in as they are; libjpeg converts them to YCbCr
  // exactly as it would the same pixels given as RGB.
  cinfo.in_color_space = bits == 24 ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  if (bits == 24) {
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  } else {
    // A colour-table picture goes in expanded to RGB, one row at a time in libjpeg's own memory.
    JSAMPARRAY rgb = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.image_width * 3, 1);
    while (cinfo.next_scanline < cinfo.image_height) {
      const uint8_t* row = picture.row(static_cast<int>(cinfo.next_scanline));
      for (int x = 0; x < picture.width(); ++x) {
        const ColourEntry c = IndexedColour(picture, row, x);
        rgb[0][3 * x] = c.red;
        rgb[0][3 * x + 1] = c.green;
        rgb[0][3 * x + 2] = c.blue;
      }
      jpeg_write_scanlines(&cinfo, rgb, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace pixmere
