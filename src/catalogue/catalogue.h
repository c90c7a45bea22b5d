#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/add_file.h"
#include "catalogue/image_entry.h"
#include "catalogue/known_paths.h"
#include "catalogue/locked_file.h"

namespace pixmere {

struct ParsedRecord;  // catalogue/record_parser.h

// The catalogue: one ImageEntry per known picture, the known-path map, the link file paths, the
// current directory and the dirty flag, with the catalogue file, the directory scan and Refresh.
// Owned by the document (CPixmereDoc) for the whole run; used on the GUI thread only (or by a
// command-line tool's single thread). LoadCatalogue and SaveCatalogue use short-lived worker
// threads of their own for large files; every hook below is called on the calling thread.
//
// An entry's index in entries() is its identity until the next LoadCatalogue: entries are only
// appended, never removed or reordered, in between.
class Catalogue {
 public:
  // The progress texts ("Reading database... 50 lines"), "" when done: the frame's SetStatusText.
  using StatusFunction = std::function<void(const std::string& text)>;
  // A directory met while loading, before the directory bar is seeded: its AddDirectory.
  using DirectoryFunction = std::function<void(const std::string& directory)>;
  // The pause between two attempts to read add.txt (one second; tests make it instant).
  using WaitFunction = std::function<void()>;
  // The current time in seconds since 1970, for files added from a path.
  using ClockFunction = std::function<int64_t()>;

  // The link files live in ProgramDirectory().
  Catalogue();
  // The link files live in programDirectory, which ends with '/'.
  explicit Catalogue(std::string programDirectory);

  // ---- Data ----
  const std::vector<ImageEntry>& entries() const { return entries_; }
  // The known paths read most keys from the entries' own paths: a path changed here (other than
  // in letter case) must go through RenamePath too, before or after.
  ImageEntry& entry(int index) { return entries_[static_cast<size_t>(index)]; }
  const ImageEntry& entry(int index) const { return entries_[static_cast<size_t>(index)]; }
  int count() const { return static_cast<int>(entries_.size()); }
  const KnownPaths& knownPaths() const { return knownPaths_; }

  const std::string& cataloguePath() const { return cataloguePath_; }
  const std::string& addFilePath() const { return addFilePath_; }
  const std::string& viewFilePath() const { return viewFilePath_; }

  bool dirty() const { return dirty_; }
  void SetDirty(bool dirty = true) { dirty_ = dirty; }

  // The current directory as the directory bar gives it; empty until one is chosen.
  const std::string& directory() const { return directory_; }
  // The directory bar's part of a directory change: the new directory, then a scan if asked.
  void SetDirectory(std::string directory, bool scanNow);

  // The directory bar has its list: AddRecordLine stops feeding it. Set by the first Refresh.
  bool seeded() const { return seeded_; }
  void SetSeeded(bool seeded = true) { seeded_ = seeded; }

  // ---- Hooks the owner sets ----
  StatusFunction statusText;
  DirectoryFunction addDirectory;
  WaitFunction waitBeforeRetry;  // unset: sleeps one second
  ClockFunction clock;           // unset: the system clock
  WriteFunction writeFunction;   // unset: write(2)
  // What is kept beside the catalogue by path (the seen state) follows these: a picture moved
  // (RenamePath), and an entry whose picture is gone (DeleteEntryFile, MarkMissingEntries).
  std::function<void(std::string_view oldPath, std::string_view newPath)> pathMoved;
  std::function<void(const std::string& path)> entryDropped;

  // ---- Lookups and changes of single entries ----
  // The first live entry whose path equals path ignoring ASCII case, or -1.
  int FindByPath(std::string_view path) const;
  // The path, ignoring ASCII case, has a live key: an entry added since the last load whose
  // file was not deleted through the program (or a path a picture was moved to).
  bool IsKnownPath(std::string_view path) const;
  // A picture was moved: the old key goes, the new one is live. The caller changes the entry.
  // The move is remembered until the next load or save, so that a save which must read the file
  // again (see SaveCatalogue) drops the picture's old record and keeps what it held.
  void RenamePath(std::string_view oldPath, std::string_view newPath);
  // Deletes the picture file and its thumbnail (failures ignored); the entry is dead afterwards
  // in any case, its key no longer known, and the catalogue dirty.
  void DeleteEntryFile(int index);
  // The entry's picture went another way (to the Trash, or deleted on a worker): its thumbnail is
  // deleted and the entry marked deleted, as DeleteEntryFile does.
  void MarkEntryDeleted(int index);
  // Room for this many entries more, made at once: a large add.txt would otherwise grow the
  // entries step by step, holding the old array and the new one at each step.
  void ReserveMoreEntries(size_t more);
  // Appends the entry unless its path is known: its index, or -1. Sets nothing dirty.
  int AddEntry(ImageEntry entry);

  // ---- The line format and the files ----
  // One catalogue line: the new entry's index, or -1 (and dirty) when its path is known.
  int AddRecordLine(std::string_view line);
  // An announcement (a line of add.txt) of a path the catalogue knows already: when its entry is
  // one the directory scan made and has neither subject nor newsgroup, it takes the record's
  // subject, newsgroup and decode time and becomes a catalogue entry (written from then on; dirty).
  // Its index, or -1 when nothing was filled in.
  int FillInScannedEntry(std::string_view line);
  // A file dropped into the current directory: its record ("from file", the current time).
  int AddFile(const std::string& path);
  // Replaces the catalogue by images.txt. A missing or locked file leaves what was read; what is
  // not a regular file (a FIFO, a device, a directory, or a link to one) is not read at all.
  // Blank lines count as lines read and make no entry.
  void LoadCatalogue();
  // Writes images.txt (live, unscanned entries) by atomic replacement: 0 when done, 1 when not,
  // in which case the old file is untouched. Does not change dirty. When the last load did not
  // read the whole file (see loadedWhole), or images.txt is no longer the file it read or wrote
  // last (another program, a second pixmere-catalogue, replaced it), the file is first read again
  // and the entries in memory are laid over it, which renumbers the entries as a load does: no
  // record of either is lost. Once images.txt holds the records taken from add.txt, they are
  // removed from add.txt (see catalogue/add_file.h). With mayRenumber false a save that would
  // have to read the file again fails instead (1, nothing touched): for a caller whose indices
  // must stay valid, such as a save in the background under the list's items.
  int SaveCatalogue(bool mayRenumber = true);
  // Adds scanned entries for the files of directory() the catalogue does not know; returns how
  // many.
  int ScanDirectory();
  // Marks dead the entries among candidates (live entries of directory, as the list shows them)
  // whose file name is missing from the directory, setting dirty; returns their indices. A
  // directory that cannot be searched marks nothing. Nor does one that reads as empty while a
  // candidate is live: that is a drive not mounted (the mount point's own empty directory), and
  // *offline, when given, is set so that the caller lists none of them.
  std::vector<int> MarkMissingEntries(const std::string& directory, const std::vector<int>& candidates,
                                      bool* offline = nullptr);

  // What a Refresh did, for the caller's messages and for pixmere-catalogue.
  struct RefreshReport {
    bool saveAttempted = false;
    bool saveFailed = false;  // dirty stays set, and the old file was not read over the changes
    bool reloaded = false;
    int loadedLines = 0;    // lines of images.txt read
    int addFileStatus = 0;  // an AddFileStatus of catalogue/add_file.h
    bool addFileNotRegular = false;
    EntryRange addedFromAddFile;
    int scanned = 0;  // entries the scan added
  };
  // Save if dirty, load images.txt, take add.txt, seed the directory bar, scan the directory.
  RefreshReport Refresh();

  // images.txt was read to its end (or did not exist) at the last load. When it was not (locked
  // by another program, a read error), writing the entries in memory would drop the records not
  // read, so SaveCatalogue merges with the file first and refuses while it still cannot read it.
  bool loadedWhole() const { return loadedWhole_; }
  int lastLoadLines() const { return lastLoadLines_; }
  // Why the last load could not open images.txt (kNone when it could).
  LockedFile::Error loadError() const { return loadError_; }

  // How much of add.txt the entries hold (catalogue/add_file.h).
  AddFileProgress& addFileProgress() { return addFile_; }

 private:
  void ShowStatus(int textId, int64_t count);
  void ShowStatus(const std::string& text);
  int AppendEntry(ImageEntry&& entry);
  // Adds a parsed line: its index, or -1 (and dirty) when its path is known.
  int CommitRecord(ParsedRecord& record);
  // Replaces the entries by the records of the open catalogue file fd (none when -1).
  void ReadCatalogue(int fd);
  // Reads the open catalogue file fd again and lays the entries in memory over its records;
  // false when it could not be read whole.
  bool MergeWithFile(int fd);
  // One entry of the directory being scanned (prefix: the directory with its final '/'; path:
  // scratch space): true when it became a scanned entry.
  bool AddScannedFile(int dirFd, const struct dirent& entry, const std::string& prefix, std::string& path);

  std::vector<ImageEntry> entries_;
  KnownPaths knownPaths_{&entries_};  // most of its keys are the entries' paths
  std::string cataloguePath_;
  std::string addFilePath_;
  std::string viewFilePath_;
  std::string directory_;
  bool dirty_ = false;
  bool seeded_ = false;
  bool loadedWhole_ = true;
  int lastLoadLines_ = 0;
  LockedFile::Error loadError_ = LockedFile::Error::kNone;
  // images.txt as the last load read it or the last save wrote it.
  FileIdentity fileIdentity_;
  // Since the last load or save: lower-cased path a picture was moved to -> the one it had then.
  std::unordered_map<std::string, std::string> renamedFrom_;
  // Since the last load or save: entries (by index) the directory scan made, whose decode time
  // is only the file's creation time.
  std::vector<bool> madeByScan_;
  AddFileProgress addFile_;
  std::string lastDirectoryFed_;
  // Scratch space reused for every line, so that parsing allocates only what the entry keeps.
  std::string fieldScratch_;
};

}  // namespace pixmere
