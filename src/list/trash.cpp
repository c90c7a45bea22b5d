#include "list/trash.h"

#include <dirent.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/file_helpers.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

// The folder at the top of the drive that holds path: the last one up whose device is the same.
std::string MountTopOf(const std::string& path, dev_t device) {
  std::string top = DirectoryOf(path, false);
  if (top.empty()) top = "/";
  while (top != "/") {
    std::string parent = DirectoryOf(top, false);
    if (parent.empty()) parent = "/";
    struct stat st;
    if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The trash folders a file on device may have gone to: the home trash and the drive's two.
std::vector<std::string> TrashFoldersFor(const std::string& path, dev_t device) {
  const std::string uid = std::to_string(::geteuid());
  std::string top = MountTopOf(path, device);
  if (top.back() != '/') top += '/';
  return {std::string(g_get_user_data_dir()) + "/Trash", top + ".Trash/" + uid, top + ".Trash-" + uid};
}

// GLib does not say which name it gave a file in the Trash: the file keeps its inode there, and
// one pass over each trash folder's listing finds them all.
class TrashIndex {
 public:
  // The place in the Trash of the file that was (device, inode); false when not found.
  bool Find(const std::string& originalPath, const FileState& state, std::string& inTrash,
            std::string& info) {
    for (const std::string& folder : TrashFoldersFor(originalPath, state.device)) {
      const Listing& listing = ListingOf(folder, state.device);
      const auto it = listing.find(state.inode);
      if (it == listing.end()) continue;
      inTrash = folder + "/files/" + it->second;
      info = folder + "/info/" + it->second + ".trashinfo";
      return true;
    }
    return false;
  }

 private:
  using Listing = std::unordered_map<ino_t, std::string>;

  const Listing& ListingOf(const std::string& folder, dev_t device) {
    const auto key = std::make_pair(folder, device);
    if (const auto it = listings_.find(key); it != listings_.end()) return it->second;
    Listing& listing = listings_[key];
    const std::string files = folder + "/files";
    struct stat st;
    if (::stat(files.c_str(), &st) != 0 || st.st_dev != device) return listing;
    if (DIR* dir = ::opendir(files.c_str())) {
      while (const dirent* entry = ::readdir(dir)) listing.emplace(entry->d_ino, entry->d_name);
      ::closedir(dir);
    }
    return listing;
  }

  std::map<std::pair<std::string, dev_t>, Listing> listings_;
};

}  // namespace

std::vector<TrashOutcome> MoveToTrash(const std::vector<std::string>& paths, std::atomic<size_t>& done) {
  std::vector<TrashOutcome> outcomes(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    TrashOutcome& outcome = outcomes[i];
    const FileState before = FileStateOf(paths[i]);
    if (!before.exists) {
      outcome.status = TrashOutcome::Status::Vanished;
      done.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    GFile* file = g_file_new_for_path(paths[i].c_str());
    GError* error = nullptr;
    if (g_file_trash(file, nullptr, &error)) {
      outcome.status = TrashOutcome::Status::Trashed;
      outcome.left = before;
    } else {
      outcome.status =
          FileStateOf(paths[i]).exists ? TrashOutcome::Status::CannotTrash : TrashOutcome::Status::Vanished;
      if (error) outcome.reason = error->message;
    }
    if (error) g_error_free(error);
    g_object_unref(file);
    done.fetch_add(1, std::memory_order_relaxed);
  }
  TrashIndex index;
  for (size_t i = 0; i < paths.size(); ++i) {
    TrashOutcome& outcome = outcomes[i];
    if (outcome.status != TrashOutcome::Status::Trashed) continue;
    DeleteThumbnail(paths[i]);
    if (!index.Find(paths[i], outcome.left, outcome.inTrash, outcome.info)) continue;
    // A rename keeps everything but the change time: the file as it lies in the Trash.
    outcome.left = FileStateOf(outcome.inTrash);
  }
  return outcomes;
}

std::vector<bool> DeleteForGood(const std::vector<std::string>& paths, std::atomic<size_t>& done) {
  std::vector<bool> gone(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    gone[i] = ::unlink(paths[i].c_str()) == 0 || errno == ENOENT;
    if (gone[i]) DeleteThumbnail(paths[i]);
    done.fetch_add(1, std::memory_order_relaxed);
  }
  return gone;
}

}  // namespace pixmere
