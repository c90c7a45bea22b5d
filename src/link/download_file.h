#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A picture the newsreader is decoding into its download directory. The file holds the
// exclusive flock from before its name appears (where the file system allows) until it is
// complete, so the browser sees it as not yet readable (no shared lock to be had) and waits
// before reading or thumbnailing it. An existing file is never replaced: the new one takes the
// next free name. One thread at a time.

namespace pixmere {

class DownloadFile {
 public:
  DownloadFile() = default;
  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&& other) noexcept;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // A file left unfinished is removed: it was never complete.
  ~DownloadFile() { Remove(); }

  // A new, empty, locked file in directory (ending with '/') named name, or "stem-1.ext",
  // "stem-2.ext", ... when that name is taken. Not open on failure (errorNumber says why).
  static DownloadFile Create(const std::string& directory, const std::string& name);

  bool isOpen() const { return fd_ >= 0; }
  int errorNumber() const { return error_; }
  const std::string& path() const { return path_; }
  int64_t size() const { return size_; }

  // Appends bytes; false (and errorNumber set) when they cannot all be written.
  bool Write(std::string_view bytes);
  // The picture is complete: the file is closed and its lock let go. False when closing reported
  // a late write error, in which case the file is removed.
  bool Finish();
  // Gives up: the partial file goes.
  void Remove();

 private:
  bool LinkInto(const std::string& directory, const std::string& name);
  bool CreateExclusive(const std::string& directory, const std::string& name);

  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  int error_ = 0;
};

}  // namespace pixmere
