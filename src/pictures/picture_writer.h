#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/replacement_file.h"
#include "pictures/picture.h"

// The writers behind Picture::SaveToFile and the file they write into. Internal to the pictures
// folder.

namespace pixmere {

// A new file beside a target that replaces it only when complete (ReplacementFile: created with
// the given permissions less the umask, and nameless while written where the file system
// allows), buffered. Commit puts it in the target's place. Dropped without Commit, or after any
// failed step, the new file goes and the target is left as it was. Used by one thread at a time.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target, mode_t mode = 0666);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool isOpen() const { return file_.isOpen(); }
  // Buffered; false once any write has failed.
  bool Write(const void* data, size_t size);
  // Flushes, closes and renames over the target; false when any of it failed.
  bool Commit();

 private:
  bool Flush();
  void Abandon();

  ReplacementFile file_;
  bool failed_ = false;
  std::vector<uint8_t> buffer_;
};

// Each writes the whole file; false when the picture cannot be written in that format.
bool WriteBmp(const Picture& picture, ReplacingFile& file);
bool WriteJpeg(const Picture& picture, ReplacingFile& file);

// The colour of pixel x of a row at 1, 4 or 8 bits per pixel; black for an index past the table.
ColourEntry IndexedColour(const Picture& picture, const uint8_t* row, int x);

}  // namespace pixmere
