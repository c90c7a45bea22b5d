#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// Where a decoder reads a picture's bytes from, front to back: a file a chunk at a time
// (PictureFile), or bytes already in memory (tests, fuzzing). A decoder holds one chunk of a file
// at a time, so a huge file costs what its picture needs and not its size. A source belongs to
// one thread at a time.

namespace pixmere {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // How many bytes there are, as when the source was opened; never more are given.
  virtual uint64_t size() const = 0;
  // The next bytes, empty at the end. They stay valid until the next call.
  virtual std::span<const uint8_t> Next() = 0;
  // Passes over n bytes; past the end, what follows reads as the end.
  virtual void Skip(uint64_t n) = 0;
  // Back to the first byte, for another decoder; false when that cannot be done.
  virtual bool Rewind() = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  uint64_t size() const override { return size_; }
  std::span<const uint8_t> Next() override {
    const std::span<const uint8_t> rest(data_ + at_, size_ - at_);
    at_ = size_;
    return rest;
  }
  void Skip(uint64_t n) override { at_ += static_cast<size_t>(std::min<uint64_t>(n, size_ - at_)); }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Reads a source a few bytes at a time without a call through the source for each. Once a reader
// is used, its source is read through it alone.
class ByteReader {
 public:
  explicit ByteReader(ByteSource& source) : source_(source) {}

  bool Get(uint8_t& byte) {
    if (at_ == chunk_.size() && !Refill()) return false;
    byte = chunk_[at_++];
    ++position_;
    return true;
  }

  // Up to n bytes into out; fewer only at the end.
  size_t Read(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (at_ == chunk_.size() && !Refill()) break;
      const size_t take = std::min(n - done, chunk_.size() - at_);
      std::memcpy(out + done, chunk_.data() + at_, take);
      at_ += take;
      done += take;
    }
    position_ += done;
    return done;
  }

  void Skip(uint64_t n) {
    const size_t held = chunk_.size() - at_;
    position_ += n;
    if (n <= held) {
      at_ += static_cast<size_t>(n);
      return;
    }
    chunk_ = {};
    at_ = 0;
    source_.Skip(n - held);
  }

  // Bytes taken or skipped since the reader began (beyond the end too).
  uint64_t position() const { return position_; }
  // Bytes the source has after the position.
  uint64_t left() const { return position_ < source_.size() ? source_.size() - position_ : 0; }

 private:
  bool Refill() {
    chunk_ = source_.Next();
    at_ = 0;
    return !chunk_.empty();
  }

  ByteSource& source_;
  std::span<const uint8_t> chunk_;
  size_t at_ = 0;
  uint64_t position_ = 0;
};

}  // namespace pixmere
