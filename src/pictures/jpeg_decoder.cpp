#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <utility>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "pictures/decode_budget.h"
#include "pictures/decoders.h"
#include "pictures/exif_orientation.h"

// JPEG through libjpeg-turbo. libjpeg reports fatal errors through error_exit, which must not
// return: ours jumps back to DecodeJpeg. Between the setjmp and any jump only C structures and
// plain values are alive, so no destructor is skipped; the picture's pixels belong to the
// caller's Picture and are released by it.

namespace pixmere {
namespace {

// Larger pictures are refused before any allocation: 2^28 pixels are 768 MB at 24 bits.
constexpr unsigned long long kMaxPixels = 1ull << 28;

// A progressive file may hold any number of scans, each a pass over the whole picture: a few
// hundred bytes of hostile scans can keep a decoder busy for minutes. Real files have about ten;
// past this many the file is refused, as libjpeg-turbo's own TurboJPEG interface does.
constexpr int kMaxScans = 500;

// Whether the file can hold the picture its frame header claims: every 8 x 8 block of every
// component costs the entropy-coded data at least one bit (a Huffman code is never shorter), so a
// frame of more blocks than the file has bits is a lie, and decoding it would only allocate.
bool FileHoldsItsBlocks(const jpeg_decompress_struct& cinfo, uint64_t fileSize) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& component = cinfo.comp_info[i];
    blocks += static_cast<uint64_t>(component.width_in_blocks) * component.height_in_blocks;
  }
  return blocks <= fileSize * 8;
}

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void CountScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (a file that ends early, a corrupt stretch of data) never fail a load, and the
// program has no console to print them on.
void Silence(j_common_ptr) {}

// Adobe applications store CMYK inverted (0 = full ink) and say so with their APP14 marker;
// libjpeg hands the stored values over as they are. Plain CMYK is converted the usual way,
// R = (255 - C) * (255 - K) / 255, which for inverted values is C * K / 255.
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// libjpeg's input from a ByteSource, a chunk at a time. Like libjpeg's own sources, an end that
// comes too soon reads as an end-of-image marker after a warning, so a cut file is completed as
// far as its data goes.
struct SourceManager {
  jpeg_source_mgr base;
  ByteSource* source;
  bool started;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* manager = reinterpret_cast<SourceManager*>(cinfo->src);
  const std::span<const uint8_t> chunk = manager->source->Next();
  if (chunk.empty()) {
    if (!manager->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    manager->base.next_input_byte = kEndOfImage;
    manager->base.bytes_in_buffer = sizeof kEndOfImage;
  } else {
    manager->base.next_input_byte = chunk.data();
    manager->base.bytes_in_buffer = chunk.size();
  }
  manager->started = true;
  return TRUE;
}

// Marker segments libjpeg does not keep are skipped without reading them.
void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* manager = reinterpret_cast<SourceManager*>(cinfo->src);
  const auto bytes = static_cast<size_t>(count);
  if (bytes <= manager->base.bytes_in_buffer) {
    manager->base.next_input_byte += bytes;
    manager->base.bytes_in_buffer -= bytes;
    return;
  }
  const size_t beyond = bytes - manager->base.bytes_in_buffer;
  manager->base.next_input_byte = nullptr;
  manager->base.bytes_in_buffer = 0;
  manager->source->Skip(beyond);
}

void UseSource(j_decompress_ptr cinfo, SourceManager& manager, ByteSource& source) {
  manager.base.init_source = InitSource;
  manager.base.fill_input_buffer = FillInput;
  manager.base.skip_input_data = SkipInput;
  manager.base.resync_to_restart = jpeg_resync_to_restart;
  manager.base.term_source = TermSource;
  manager.base.next_input_byte = nullptr;
  manager.base.bytes_in_buffer = 0;
  manager.source = &source;
  manager.started = false;
  cinfo->src = &manager.base;
}

// The orientation of the first APP1 segment that is an EXIF block; 1 without one.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
        std::memcmp(marker->data, "Exif\0\0", 6) != 0)
      continue;
    return ExifOrientation(std::span<const uint8_t>(marker->data, marker->data_length));
  }
  return kUpright;
}

// Never throws: the caller is between setjmp and longjmp.
bool AllocatePicture(Picture& picture, JDIMENSION width, JDIMENSION height) noexcept {
  try {
    picture = Picture(Picture::Format::Jpeg, static_cast<int>(width), static_cast<int>(height), 24);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool DecodeJpeg(ByteSource& source, Picture& picture, const DecodeRequest& request) {
  if (source.size() == 0 || !source.Rewind()) {
    picture = Picture();
    return false;
  }
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  jpeg_progress_mgr progress;
  SourceManager input;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = CountScans;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpOut;
  errors.base.output_message = Silence;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    picture = Picture();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  UseSource(&cinfo, input, source);
  // APP1 holds EXIF (and XMP): kept whole, at most 64 KB each, which the file itself has paid for.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.data_precision != 8 ||
      !FileHoldsItsBlocks(cinfo, source.size())) {
    jpeg_destroy_decompress(&cinfo);
    picture = Picture();
    return false;
  }

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK itself; the rest goes straight into the rows as blue, green, red.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // libjpeg's scaled inverse DCT does a reduced decode at a fraction of the full decode's work.
  // The box is the upright picture's: one that will stand on its side is fitted turned.
  const int orientation = OrientationOf(cinfo);
  DecodeRequest storedBox = request;
  if (request.applyOrientation && SwapsSides(orientation)) std::swap(storedBox.boxWidth, storedBox.boxHeight);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(
      ReductionFor(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), storedBox, 8));
  // A reduced picture is drawn smaller still: the colour's plain upsampling, merged with the
  // colour conversion, is as good there and takes a good part less time than the smooth one.
  if (cinfo.scale_denom > 1) cinfo.do_fancy_upsampling = FALSE;
  jpeg_calc_output_dimensions(&cinfo);
  const unsigned long long pixels = static_cast<unsigned long long>(cinfo.output_width) * cinfo.output_height;
  // The picture and libjpeg's own memory together stay within what the file justifies; a
  // progressive file's coefficients, held whole, are most of libjpeg's part, and a limit it would
  // have to exceed fails the decode (there is no backing store).
  const uint64_t budget = DecodeBudget(source.size());
  const uint64_t pictureBytes =
      Picture::StrideFor(static_cast<int>(cinfo.output_width), 24) * cinfo.output_height;
  if (cinfo.output_width == 0 || cinfo.output_height == 0 || pixels > kMaxPixels || pictureBytes >= budget ||
      !AllocatePicture(picture, cinfo.output_width, cinfo.output_height)) {
    jpeg_destroy_decompress(&cinfo);
    picture = Picture();
    return false;
  }

  picture.setOrientation(orientation);
  cinfo.mem->max_memory_to_use = static_cast<long>(budget - pictureBytes);
  jpeg_start_decompress(&cinfo);
  if (cmyk) {
    // The CMYK row buffer is libjpeg's own (freed with the decompressor), so nothing leaks on a jump.
    JSAMPARRAY cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * 4, 1);
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
      const JDIMENSION y = cinfo.output_scanline;
      if (jpeg_read_scanlines(&cinfo, cmykRow, 1) != 1) break;
      CmykRowToBgr(cmykRow[0], picture.row(static_cast<int>(y)), cinfo.output_width, inverted);
    }
  } else {
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
      const JDIMENSION first = cinfo.output_scanline;
      JDIMENSION count = cinfo.output_height - first;
      if (count > 16) count = 16;
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = picture.row(static_cast<int>(first + i));
      if (jpeg_read_scanlines(&cinfo, rows, count) == 0) break;
    }
  }
  // Every row has been delivered (a file that ends early is completed by libjpeg with a warning).
  // What follows the last scan is not looked at, so trailing damage cannot fail a good picture.
  const bool complete = cinfo.output_scanline == cinfo.output_height;
  if (cinfo.scale_denom > 1)
    picture.setFullSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
  jpeg_destroy_decompress(&cinfo);
  if (!complete) picture = Picture();
  return complete;
}

}  // namespace pixmere
