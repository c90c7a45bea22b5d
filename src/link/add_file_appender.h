#pragma once

#include <cstddef>
#include <string>

#include "catalogue/image_entry.h"
#include "link/link_file_writer.h"

// The newsreader's announcements: each decoded picture's catalogue line appended to add.txt in
// the browser's program directory, in the catalogue's line format, under add.txt's exclusive
// lock. While the browser holds the file the lines wait here and go with the next append, so
// that none is lost and their order stays. One thread at a time.

namespace pixmere {

class AddFileAppender {
 public:
  explicit AddFileAppender(std::string path, LinkFileHooks hooks = {})
      : path_(std::move(path)), hooks_(std::move(hooks)) {}

  // Queues the entry's line, then writes every queued line at the end of add.txt (created when
  // missing). A failed write is cut back off, so the file never holds part of a line.
  LinkWriteResult Append(const ImageEntry& entry);
  // Writes the queued lines, if any.
  LinkWriteResult Flush();

  size_t pendingLines() const { return pendingLines_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  LinkFileHooks hooks_;
  std::string pending_;
  size_t pendingLines_ = 0;
};

}  // namespace pixmere
