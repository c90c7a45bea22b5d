#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "pictures/picture_restore.h"

// Pictures to the desktop's Trash as the freedesktop.org Trash standard has it (the home
// trash for files on the home's file system, the drive's own .Trash-UID otherwise, each with its
// .trashinfo record), through GLib's implementation of it; and where each one went there, so that
// Undo can bring it back. A picture either stays where it was or is in the Trash: GLib writes the
// record first and then renames the file, never copying it across drives. Any thread: the list
// runs it on a worker of its own.

namespace pixmere {

struct TrashOutcome {
  enum class Status {
    Trashed,
    CannotTrash,  // no Trash on its drive, or one that cannot be written: the file is where it was
    Vanished,     // the file was not there any more
  };
  Status status = Status::CannotTrash;
  // Trashed: the picture's place in the Trash and its record ("" when it could not be found).
  std::string inTrash;
  std::string info;
  FileState left;
  // CannotTrash: why, in GLib's words.
  std::string reason;
};

// One outcome per path, in order; done counts the paths tried so far, for a progress text.
std::vector<TrashOutcome> MoveToTrash(const std::vector<std::string>& paths, std::atomic<size_t>& done);

// Deletes each file for good (a missing one counts as deleted): true for each one gone.
std::vector<bool> DeleteForGood(const std::vector<std::string>& paths, std::atomic<size_t>& done);

}  // namespace pixmere
