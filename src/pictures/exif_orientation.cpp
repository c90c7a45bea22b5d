/*
 * Finds the orientation in a block of Exif data, answering kUpright when the data is cut short,
 * malformed or has none. ExifOrientation checks the byte-order mark and header, then walks the
 * first directory's entries. It reads through TiffBytes, whose number reads check no bounds, so a
 * size test or Has must come first.
 */
#include "pictures/exif_orientation.h"

#include <cstring>

namespace pixmere {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntryBytes = 12;

class TiffBytes {
 public:
  TiffBytes(std::span<const uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  // Subtracting only once the offset is known to fit avoids a sum that could wrap.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  uint16_t U16(size_t at) const {
    return bigEndian_ ? static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1])
                      : static_cast<uint16_t>(bytes_[at + 1] << 8 | bytes_[at]);
  }
  uint32_t U32(size_t at) const {
    const uint32_t high = U16(bigEndian_ ? at : at + 2);
    const uint32_t low = U16(bigEndian_ ? at + 2 : at);
    return high << 16 | low;
  }

 private:
  std::span<const uint8_t> bytes_;
  bool bigEndian_;
};

}  // namespace

int ExifOrientation(std::span<const uint8_t> exif) {
  static constexpr uint8_t kExifName[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Offsets count from the byte-order mark, so a name before it is cut off first.
  if (exif.size() >= sizeof kExifName && std::memcmp(exif.data(), kExifName, sizeof kExifName) == 0)
    exif = exif.subspan(sizeof kExifName);
  if (exif.size() < 8) return kUpright;
  bool bigEndian;
  if (exif[0] == 'M' && exif[1] == 'M') {
    bigEndian = true;
  } else if (exif[0] == 'I' && exif[1] == 'I') {
    bigEndian = false;
  } else {
    return kUpright;
  }
  const TiffBytes tiff(exif, bigEndian);
  if (tiff.U16(2) != 42) return kUpright;
  const uint64_t directory = tiff.U32(4);
  if (!tiff.Has(directory, 2)) return kUpright;
  const uint16_t entries = tiff.U16(static_cast<size_t>(directory));
  for (uint16_t i = 0; i < entries; ++i) {
    // In 64 bits, an offset near the 32-bit limit cannot wrap and slip past Has. Directory 8 puts
    // entry 1 at 8 + 2 + 12 = 22.
    const uint64_t entry = directory + 2 + uint64_t{i} * kEntryBytes;
    // Entries ahead of the cut have already been looked at.
    if (!tiff.Has(entry, kEntryBytes)) break;
    const auto at = static_cast<size_t>(entry);
    if (tiff.U16(at) != kOrientationTag) continue;
    // One SHORT, held in the entry's own value field (its first two bytes).
    if (tiff.U16(at + 2) != kShortType || tiff.U32(at + 4) < 1) return kUpright;
    const uint16_t value = tiff.U16(at + 8);
    return value >= 1 && value <= 8 ? value : kUpright;
  }
  return kUpright;
}

}  // namespace pixmere
