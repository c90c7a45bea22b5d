#pragma once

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

// Deletes picturePath + ".thu" if it exists; a missing file is fine.
void DeleteThumbnail(const std::string& picturePath);

// The name's last four characters are ".thu" in any case.
bool IsThumbnailName(std::string_view name);

// Moves a picture to target, never replacing a file that is already there (the check and the
// move are one step), across file systems too. On success the picture's thumbnail at the old
// place is deleted (it is made again at the new place when needed) and 0 is returned; on failure
// nothing has changed and 1 is returned.
int MoveFileWithThumbnail(const std::string& source, const std::string& target);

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
