#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pixmere {

// The catalogue's known-path map: ASCII-lower-cased path -> 1 while the path has a live entry,
// 0 once its file was deleted through the program. Callers pass keys already lower-cased;
// lookups take a string_view so that a scan of a large directory allocates nothing per name.
class KnownPaths {
 public:
  void Clear() { map_.clear(); }
  void Reserve(size_t count) { map_.reserve(count); }
  size_t Size() const { return map_.size(); }

  // The value stored for key, if any.
  std::optional<int32_t> Find(std::string_view key) const {
    const auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }
  bool IsLive(std::string_view key) const {
    const auto it = map_.find(key);
    return it != map_.end() && it->second != 0;
  }
  void Set(std::string_view key, int32_t value) {
    const auto it = map_.find(key);
    if (it != map_.end())
      it->second = value;
    else
      map_.emplace(std::string(key), value);
  }
  void Erase(std::string_view key) {
    const auto it = map_.find(key);
    if (it != map_.end()) map_.erase(it);
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  };
  std::unordered_map<std::string, int32_t, Hash, Equal> map_;
};

}  // namespace pixmere
