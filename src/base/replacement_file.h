#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Replacing a file the program owns (images.txt, thumbnails, the wallpaper) whole, or making a
// new one (a picture copied from another file system): the new content goes into a file of its
// own in the target's directory, which takes the target's name only once complete, so a crash or
// a full disk leaves the old file as it was, or no file at all.
//
// Where the file system allows it, the new file has no name at all while it is written (an
// O_TMPFILE file): a process killed then leaves nothing behind. It is given a temporary name only
// for the instant before the rename. Elsewhere it has that temporary name from the start. Either
// way the name is ".pixmere-<process id>-<serial>.tmp", the file is locked (flock) by its writer
// for as long as it is open, and the listings of the program skip such names (IsTemporaryName).
// What a killed process left under one is removed by SweepStaleTemporaries or
// RemoveStaleTemporary.

namespace pixmere {

class ReplacementFile {
 public:
  // Makes the new file for target (created with mode less the umask); see isOpen. The mode is
  // the file's from its first instant, so that a file meant to be private is never open to others
  // while it is written.
  explicit ReplacementFile(const std::string& target, mode_t mode = 0666);
  ~ReplacementFile();  // not committed: the new file goes and the target stays as it was
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Where the content is written; valid until Commit or Abandon.
  int fd() const { return fd_; }
  // errno of the step that failed last.
  int errorNumber() const { return errorNumber_; }

  // Puts the new file in the target's place and closes it. The target's own name is replaced: a
  // symbolic link there is replaced itself, never written through. With durable, the content is
  // flushed to disk before and the directory after the rename, so that a power cut leaves the
  // old file or the new one. False, with the target untouched and the new file gone, when any
  // step failed (close included: it reports late write errors, over NFS for one).
  bool Commit(bool durable);
  // Gives the new file the target's name only while no file has it (the check and the naming are
  // one step), durably: content flushed before, directory after. False with errorNumber EEXIST
  // when the name is taken; on any failure the new file is gone and whatever had the name stays.
  bool CommitWithoutReplacing();
  // Drops the new file; the target stays as it was.
  void Abandon();

 private:
  bool NameTemporary();

  std::string targetName_;
  int directoryFd_ = -1;
  int fd_ = -1;
  std::string temporaryName_;  // empty while the file has no name
  int errorNumber_ = 0;
};

// The name is one the program gives its temporary files: ".pixmere-<id>-<serial>.tmp", or one of
// the forms earlier versions used (".pixmere-<id>-<serial>-<attempt>.tmp" for pictures and
// ".images.txt.<id>.<serial>" for the catalogue).
bool IsTemporaryName(std::string_view name);

// Removes the temporary file `name` of the open directory when the process that made it has
// ended: nobody holds its lock and no process of the id in its name is running. Anything else
// under such a name (a link, a directory, the file of a writer at work) stays. True when it
// went.
bool RemoveStaleTemporary(int directoryFd, const char* name);

// RemoveStaleTemporary for every temporary name in the directory; returns how many went.
int SweepStaleTemporaries(const std::string& directory);

}  // namespace pixmere
