/*
 * Buffers catalogue lines and appends them to a locked file, clearing the buffer and its count
 * only once the whole buffer is stored, so that a failed Flush leaves the lines for the next call.
 */
#include "link/add_file_appender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/line_format.h"

namespace pixmere {

LinkWriteResult AddFileAppender::Append(const ImageEntry& entry) {
  AppendRecordLine(pending_, entry);
  ++pendingLines_;
  return Flush();
}

LinkWriteResult AddFileAppender::Flush() {
  if (pending_.empty()) return {};
  LinkWriteResult result;
  bool made = false;
  // A new add.txt appears holding the lines already.
  LockedFile file =
      OpenLinkFileForWriting(path_, O_WRONLY | O_APPEND | O_CREAT, hooks_, result, pending_, &made);
  if (!file.isOpen()) return result;
  // The file was created with pending_ in it; writing on would store each line twice.
  if (made) {
    pending_.clear();
    pendingLines_ = 0;
    return result;
  }
  struct stat before {};
  if (::fstat(file.fd(), &before) != 0) return {LinkWrite::kFailed, errno};
  if (!WriteFully(file.fd(), pending_, hooks_)) {
    // Saved first, as ftruncate may overwrite errno.
    const int error = errno;
    // Still under the lock: nobody has read the broken tail.
    if (::ftruncate(file.fd(), before.st_size) != 0) return {LinkWrite::kFailed, errno};
    return {LinkWrite::kFailed, error};
  }
  pending_.clear();
  pendingLines_ = 0;
  return result;
}

}  // namespace pixmere
