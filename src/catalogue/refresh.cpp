// The document's part of the Refresh command.

#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"

namespace pixmere {

Catalogue::RefreshReport Catalogue::Refresh() {
  RefreshReport report;
  if (dirty_) {
    report.saveAttempted = true;
    if (SaveCatalogue() == 0)
      dirty_ = false;
    else
      report.saveFailed = true;
  }
  // After a failed save the file holds none of the unsaved changes: reading it would put the
  // old catalogue over them. The entries in memory stay instead (still dirty), and add.txt and
  // the scan extend them as usual.
  if (!report.saveFailed) {
    LoadCatalogue();
    report.reloaded = true;
    report.loadedLines = lastLoadLines_;
  }
  AddFileResult taken = ReadAddFile(*this);
  report.addFileStatus = taken.status;
  report.addFileNotRegular = taken.notRegularFile;
  report.addedFromAddFile = std::move(taken.newEntries);
  seeded_ = true;
  report.scanned = ScanDirectory();
  return report;
}

}  // namespace pixmere
