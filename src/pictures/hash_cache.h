#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

// The fingerprints of pictures hashed before, so that a second duplicate search only hashes what
// changed: a text file of the program directory ("hashes.txt", never images.txt), one line per
// picture keyed by its path, its size and its modification time. A line that does not read as
// one of ours is dropped, and so is a file without our first line: a damaged cache is rebuilt
// as pictures are hashed again. Written whole through a replacement file. One thread at a time
// (a search reads it from its workers only while nothing writes it).

namespace pixmere {

struct HashRecord {
  int64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970
  uint64_t perceptual = 0;
  int width = 0;
  int height = 0;
  std::optional<uint64_t> content;  // the bytes' hash, when it was needed once
};

class HashCache {
 public:
  static constexpr const char* kFileName = "hashes.txt";

  // Reads the file; a missing one is an empty cache. False when the file was there but damaged
  // (what could be read is kept).
  bool Load(const std::string& path);
  // 0 when written, 1 when not (the old file stays).
  int Save(const std::string& path) const;

  // The record of the path when its size and time are still those recorded.
  const HashRecord* Find(const std::string& path, int64_t size, int64_t modified) const;
  void Put(const std::string& path, const HashRecord& record);
  size_t size() const { return records_.size(); }

 private:
  std::unordered_map<std::string, HashRecord> records_;
};

}  // namespace pixmere
