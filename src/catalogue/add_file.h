#pragma once

#include <vector>

// add.txt, the newsreader's announcements of new pictures, in the catalogue's line format. Both
// programs open it "without sharing" (an exclusive flock held while open). GUI thread.

namespace pixmere {

class Catalogue;

enum AddFileStatus : int {
  kAddFileMissing = 0,  // there was no add.txt: nothing to do
  kAddFileTaken = 1,    // read to its end and emptied
  kAddFileFailed = 2,   // 10 attempts failed; add.txt is left as it was (the caller shows 3007)
};

struct AddFileResult {
  AddFileStatus status = kAddFileMissing;
  // Entries the file's lines made, in order: the caller lists each (AddEntry with force off).
  // Lines taken by a failed attempt come again in the next; they count once.
  std::vector<int> newEntries;
  int attempts = 0;
};

// Reads add.txt of the catalogue: every line goes to AddRecordLine, every new entry sets dirty.
// An attempt that cannot open or read the file waits (catalogue.waitBeforeRetry, one second
// unless set) and starts again from the beginning, at most 10 attempts. After a successful
// attempt the file is emptied (kept, at length 0) before the lock is let go, so that nothing the
// newsreader appends in between can be lost.
AddFileResult ReadAddFile(Catalogue& catalogue);

}  // namespace pixmere
