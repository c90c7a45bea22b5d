#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one-line files the newsreader writes for the browser (view.txt, counts.txt, progress.txt).
// Both programs open these files "without sharing" (an exclusive flock held while open), and the
// browser never reads one through a symbolic link put where the file should be: a link, like a
// FIFO or a device, counts as no file. GUI thread.

namespace pixmere {

// The most of a one-line file read: a file that is larger (a newsreader gone wrong, or a file
// planted there) costs no more memory than this, and its first line is cut here.
inline constexpr size_t kOneLineFileLimit = size_t{64} << 10;

// The first line (without its line end, and no longer than kOneLineFileLimit) of
// ProgramDirectory() + name; the program directory is asked for once and kept. Any failure (no
// file, a lock held by the newsreader, a read error) gives "", with no retry.
std::string ReadOneLineFile(std::string_view name);
// The same for a whole path.
std::string ReadFirstLine(const std::string& path);

// How many times view.txt is tried before the newsreader is taken to hold it for good.
inline constexpr int kViewFileAttempts = 10;

// The newsreader's request to show a picture, taken from view.txt.
struct ViewRequest {
  enum Status {
    kMissing,  // no view.txt, or an empty one (left as it is): nothing was asked for
    kTaken,    // path holds its first line, and the file is gone
    kBusy,     // the newsreader holds it, or it cannot be read now: try again later
    kRefused,  // not a regular file (a link, a FIFO, ...): left alone, and no retry can help
  };
  Status status = kMissing;
  std::string path;
};

// Reads the first line of the request file (as ReadFirstLine, cut at kOneLineFileLimit) and
// deletes it while its lock is still held, so that a request the newsreader writes right after
// is never deleted unread.
ViewRequest TakeViewRequest(const std::string& path);

// The decode queue as counts.txt gives it: one decimal number (read leniently), taken as an
// unsigned 32-bit value whose low 16 bits are the pictures waiting and high 16 bits those done.
struct QueueCounts {
  int waiting = 0;
  int done = 0;
};
QueueCounts QueueCountsOf(std::string_view text);

}  // namespace pixmere
