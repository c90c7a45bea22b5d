/*
 * Holds picture hashes in a map keyed by path and stores them as text, a fixed first line and then
 * one line of fields per picture. Load replaces the map with the lines that parse, Find and Put
 * work on the map alone, and Save writes it out whole. ParseLine and Save must agree on the order
 * of the fields and on which are hexadecimal.
 */
#include "pictures/hash_cache.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/replacement_file.h"

namespace pixmere {
namespace {

// Load compares the whole line, so after any change here existing files load as empty and Load
// returns false.
constexpr std::string_view kFirstLine = "pixmere picture hashes 1";

// The next field up to a space; the rest of the line stays in line.
std::string_view TakeField(std::string_view& line) {
  const size_t space = line.find(' ');
  const std::string_view field = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return field;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  // The number must fill the field: "12x" stops early and fails, as does a value too large for T.
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "<perceptual> <width> <height> <size> <modified> <content or -> <path>"
bool ParseLine(std::string_view line, std::string& path, HashRecord& record) {
  // Each TakeField shortens line, and || runs them left to right, so the order here is the order
  // in the file.
  if (!ParseNumber(TakeField(line), record.perceptual, 16) || !ParseNumber(TakeField(line), record.width) ||
      !ParseNumber(TakeField(line), record.height) || !ParseNumber(TakeField(line), record.size) ||
      !ParseNumber(TakeField(line), record.modified))
    return false;
  const std::string_view content = TakeField(line);
  if (content != "-") {
    uint64_t hash = 0;
    if (!ParseNumber(content, hash, 16)) return false;
    record.content = hash;
  }
  // What is left is the path, put last and not split, so it may contain spaces.
  if (line.empty() || line.front() != '/' || record.width <= 0 || record.height <= 0) return false;
  path.assign(line);
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked, so each round goes on from done.
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

bool HashCache::Load(const std::string& path) {
  records_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::string line;
  if (!std::getline(in, line)) return true;  // empty: nothing cached yet
  if (line != kFirstLine) return false;
  bool whole = true;
  std::string picture;
  while (std::getline(in, line)) {
    // A fresh record for each line, or a content hash could carry over to a following line that
    // has "-". When a path occurs twice, the later line wins.
    HashRecord record;
    if (ParseLine(line, picture, record))
      records_[picture] = record;
    else
      whole = false;
  }
  return whole;
}

int HashCache::Save(const std::string& path) const {
  std::string text(kFirstLine);
  text += '\n';
  // The longest fields fit: 16 hex digits, two ints of 11 characters, two 64-bit numbers of 20, 16
  // more hex digits and 6 spaces make 100.
  char fields[160];
  for (const auto& [picture, record] : records_) {
    // A name that would break the line cannot be kept: it is hashed again next time.
    if (picture.find('\n') != std::string::npos || picture.find('\r') != std::string::npos) continue;
    int n = std::snprintf(fields, sizeof fields, "%llx %d %d %lld %lld ",
                          static_cast<unsigned long long>(record.perceptual), record.width, record.height,
                          static_cast<long long>(record.size), static_cast<long long>(record.modified));
    if (record.content)
      n += std::snprintf(fields + n, sizeof fields - static_cast<size_t>(n), "%llx ",
                         static_cast<unsigned long long>(*record.content));
    else
      n += std::snprintf(fields + n, sizeof fields - static_cast<size_t>(n), "- ");
    text.append(fields, static_cast<size_t>(n)).append(picture).append(1, '\n');
  }
  ReplacementFile file(path, 0600);
  if (!file.isOpen() || !WriteAll(file.fd(), text)) return 1;
  return file.Commit(false) ? 0 : 1;
}

// The pointer leads into the map: it stays valid while other paths are added, but a Put for the
// same path overwrites what it shows and Load ends its life.
const HashRecord* HashCache::Find(const std::string& path, int64_t size, int64_t modified) const {
  const auto it = records_.find(path);
  if (it == records_.end() || it->second.size != size || it->second.modified != modified) return nullptr;
  return &it->second;
}

void HashCache::Put(const std::string& path, const HashRecord& record) {
  // The old record is replaced whole, so a content hash found earlier is lost unless the new
  // record carries it.
  records_[path] = record;
}

}  // namespace pixmere
