#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pictures/byte_source.h"

// A picture file open for decoding, read a chunk at a time. It is open only while it can be read
// the way the newsreader expects: a regular file (a pipe or a device would block or never end)
// on which a shared lock can be had (the newsreader holds an exclusive one while it writes a
// picture). The lock is held until the file is closed, so the picture cannot start to change
// under a decode. One thread at a time.

namespace pixmere {

class PictureFile final : public ByteSource {
 public:
  // Nothing when the file cannot be opened, is not a regular file or is being written.
  static std::unique_ptr<PictureFile> Open(const std::string& path);
  // The same for a descriptor open for reading, which it takes over (closing it when it fails).
  static std::unique_ptr<PictureFile> Adopt(int fd);
  ~PictureFile() override;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  uint64_t size() const override { return size_; }
  std::span<const uint8_t> Next() override;
  void Skip(uint64_t n) override;
  bool Rewind() override;

  // A read failed (the disk, the network): what was read is not the whole picture.
  bool failed() const { return failed_; }

 private:
  PictureFile(int fd, uint64_t size, std::unique_ptr<uint8_t[]> chunk);

  int fd_;
  uint64_t size_;
  uint64_t chunkStart_ = 0;  // where in the file the chunk's first byte is
  size_t chunkLength_ = 0;
  bool chunkGiven_ = false;  // the chunk has been handed out by Next
  bool failed_ = false;
  std::unique_ptr<uint8_t[]> chunk_;
};

}  // namespace pixmere
