#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// add.txt, the newsreader's announcements of new pictures, in the catalogue's line format. Both
// programs open it "without sharing" (an exclusive flock held while open); the newsreader appends
// lines to it at any time. GUI thread (or a command-line tool's single thread).
//
// A record the newsreader announced is on disk at every moment, in add.txt or in images.txt:
// reading add.txt never changes it. The lines read stay in add.txt until a SaveCatalogue has put
// their records into images.txt (the rename done); that save then cuts them from the front of
// add.txt, keeping whatever the newsreader appended since. The catalogue remembers how far it has
// read (AddFileProgress), so a second ReadAddFile (command 1001 after 1001, or a Refresh after
// them) takes only the lines appended since, and a record deleted meanwhile does not come back.
//
// For the newsreader's command 1001 the browser therefore only calls ReadAddFile and lists the
// new entries; it never empties add.txt itself. A process killed at any point leaves the lines in
// add.txt, and the next run takes them again (those already in images.txt come back as refused
// duplicates).

namespace pixmere {

class Catalogue;

enum AddFileStatus : int {
  kAddFileMissing = 0,  // there was no add.txt: nothing to do
  kAddFileTaken = 1,    // read to its end
  kAddFileFailed = 2,  // 10 attempts failed, or it is no regular file; left as it was (the caller shows 3007)
};

// Entry indices [first, last): the new entries one reading of add.txt made, appended one after
// the other. A range rather than a list, which for twenty million announcements would take 80 MB.
// Its own small type: clang before 15 cannot compile libstdc++ 12's iota_view.
class EntryRange {
 public:
  struct Iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;
    int index = 0;
    int operator*() const { return index; }
    Iterator& operator++() {
      ++index;
      return *this;
    }
    Iterator operator++(int) { return Iterator{index++}; }
    bool operator==(const Iterator&) const = default;
  };

  EntryRange() = default;
  EntryRange(int first, int last) : first_(first), last_(last < first ? first : last) {}

  Iterator begin() const { return Iterator{first_}; }
  Iterator end() const { return Iterator{last_}; }
  bool empty() const { return first_ == last_; }
  size_t size() const { return static_cast<size_t>(last_ - first_); }
  int front() const { return first_; }
  int back() const { return last_ - 1; }
  int operator[](size_t i) const { return first_ + static_cast<int>(i); }

 private:
  int first_ = 0;
  int last_ = 0;
};

struct AddFileResult {
  AddFileStatus status = kAddFileMissing;
  // Entries the file's lines made, in order: the caller lists each (AddEntry with force off).
  // Lines taken by a failed attempt come again in the next; they count once.
  EntryRange newEntries;
  // Entries the scan made that a line filled in (Catalogue::FillInScannedEntry): listed already,
  // their texts and decode time changed.
  std::vector<int> filledEntries;
  int attempts = 0;
  bool notRegularFile = false;  // add.txt is a FIFO, a device or a directory: never read
};

// How much of add.txt a catalogue holds: the bytes from its start, each range with a hash of its
// bytes, so that a file emptied or rewritten by someone else meanwhile is not taken for the same
// (its lines are then taken again from the start).
struct AddFileProgress {
  static constexpr uint64_t kEmptyHash = 0xcbf29ce484222325ULL;
  uint64_t taken = 0;  // the records of these first bytes are in the entries
  uint64_t takenHash = kEmptyHash;
  uint64_t saved = 0;  // the records of these first bytes are in images.txt (saved <= taken)
  uint64_t savedHash = kEmptyHash;
};

// How many times add.txt is tried before the newsreader is taken to hold it for good.
inline constexpr int kAddFileAttempts = 10;

// Reads the lines of add.txt the catalogue does not hold yet: every line goes to AddRecordLine,
// every new entry sets dirty. An attempt that cannot open or read the file waits
// (catalogue.waitBeforeRetry, one second unless set) and starts again, at most 10 attempts; a
// file that is no regular file fails at once. add.txt itself is not changed, except that lines
// an earlier save holds are cut first.
AddFileResult ReadAddFile(Catalogue& catalogue);

// One attempt of ReadAddFile, for a caller that waits between attempts in its own way (the
// window waits on a timer, so that it goes on painting): attempts is 0 when there is no add.txt
// (nothing to do), else 1; kAddFileFailed with notRegularFile means no further attempt can help.
// add.txt is never read through a symbolic link put in its place: that counts as no regular file.
AddFileResult ReadAddFileOnce(Catalogue& catalogue);

// Cuts from the front of add.txt the lines whose records images.txt holds (AddFileProgress::saved),
// under the newsreader's lock, keeping what follows them; called by SaveCatalogue after its
// rename. Nothing is cut from a file that no longer starts with those lines, from a link, or
// while the newsreader holds its lock (the next save or ReadAddFile tries again). True when
// nothing is left to cut.
bool CutSavedLines(Catalogue& catalogue);

}  // namespace pixmere
