#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// The file rules around thumbnail files: a picture's thumbnail is its path followed by ".thu",
// beside it. Plain file operations; any thread.

namespace pixmere {

inline std::string ThumbnailPathOf(const std::string& picturePath) {
  return picturePath + ".thu";
}

// The kernel's protected-symlinks rule, which a thumbnail keeps to even where the kernel does not:
// in a sticky directory (a download directory shared by several users) a link is followed only
// when it belongs to the follower or to the directory's owner. Another user could otherwise plant
// a link there to a picture of the follower's that they may not read, and read its thumbnail.
// Every sticky directory counts, world-writable or not. link is the link's lstat, directory the
// stat of the directory holding it; anything but a link may always be opened.
bool MayFollowLink(const struct stat& link, const struct stat& directory, uid_t follower);

// Opens path read-only (non-blocking, as PictureFile::Open does) when its last component is no
// link or a link MayFollowLink lets this process follow. -1 when it cannot be opened, with
// *refusedLink set when the reason is the rule.
int OpenFollowingTrustedLinks(const std::string& path, bool* refusedLink);

// The permissions of a thumbnail of a picture of pictureMode and pictureGroup, written in a
// directory where a new file gets thumbGroup: never more readable than the picture. The owner (who
// made it, and so could read the picture) may always read and write it; the group may read it only
// when it is the picture's group; others as they may read the picture.
mode_t ThumbnailModeFor(mode_t pictureMode, gid_t pictureGroup, gid_t thumbGroup);

// The group a new file in the directory gets: the directory's own when it is set-group-id, else
// the process's effective group.
gid_t NewFileGroupIn(const std::string& directory);

// Deletes picturePath + ".thu" if it exists; a missing file is fine.
void DeleteThumbnail(const std::string& picturePath);

// The name's last four characters are ".thu" in any case.
bool IsThumbnailName(std::string_view name);

// Moves a picture to target, never replacing a file that is already there (the check and the
// move are one step), across file systems too. On success the picture's thumbnail at the old
// place is deleted (it is made again at the new place when needed) and 0 is returned; on failure
// nothing has changed and 1 is returned.
int MoveFileWithThumbnail(const std::string& source, const std::string& target);

// The move above without the thumbnail's part: for a file whose old place is no picture's folder
// (the Trash), where a name ending in ".thu" is somebody else's file.
int MoveFileNoReplace(const std::string& source, const std::string& target);

// The cross-file-system half of the move: copies source into a file of no name (or a temporary
// name) in the target's directory, keeping the mode and times, flushes it to disk, gives it the
// target's name only while nothing has it, then deletes source. The target appears whole or not
// at all, even when the process is killed; on any failure source stays. 0 when moved, 1 when not.
int CopyThenDelete(const std::string& source, const std::string& target);

// The file opens for reading and a shared lock can be taken at once: the newsreader holds an
// exclusive lock on a picture while it writes it.
bool IsReadableNow(const std::string& path);

// The file opens, but a shared lock cannot be had: its writer still holds its exclusive one.
bool IsBeingWritten(const std::string& path);

using WaitFunction = std::function<void(std::chrono::milliseconds)>;

// Up to five attempts of IsReadableNow, waiting 500 ms after each failed one; returns when the
// file is readable (true) or after the fifth failure (false), leaving the load that follows to
// decide. Without a wait function the thread sleeps.
bool WaitUntilReadable(const std::string& path, const WaitFunction& wait = {});

}  // namespace pixmere
