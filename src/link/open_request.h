#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A picture the user opens from the desktop (a file manager's "Open with", `pixmere FILE`), put
// on the road a newsreader's request takes: announced through add.txt unless the catalogue or
// add.txt names it already, then named in view.txt, for command 1002 (or the start-up request) to
// show. Plain POSIX; the starting process's one thread.

namespace pixmere {

struct OpenRequest {
  bool ok = false;
  std::string path;     // the picture as absolute, normal path (its letter case kept)
  std::string message;  // why not, in a few words for the user, when not ok
  bool announced = false;
};

// Why the file is no picture this program shows ("" when it is one): missing, not a regular
// file, unreadable, not named as a picture, or its first bytes not those of its kind.
std::string PictureFileProblem(const std::string& path);

// A line of the catalogue file (images.txt or add.txt) at file names path, ignoring ASCII case.
// Read once, without waiting: a file held by another program counts as naming nothing.
bool CatalogueFileNames(const std::string& file, std::string_view path);

// Checks the file and, only when it is a picture, writes what the browser needs to show it into
// programDirectory (ending with '/'): its record in add.txt (subject its path, newsgroup "from
// file", decoded now) when it is not catalogued, then its path in view.txt. Nothing is written
// when the file is no picture.
OpenRequest PrepareOpenRequest(std::string_view file, const std::string& programDirectory, int64_t now);

}  // namespace pixmere
