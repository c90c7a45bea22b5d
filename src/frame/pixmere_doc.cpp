/*
 * Holds the catalogue together with the record of seen pictures, and connects both to the list and
 * the image view through callbacks and pointers that may be unset. A change marks the catalogue
 * dirty and starts a single-shot timer, whose save clears the flag on success or sets the timer
 * again on failure. Closing stops the timer and makes the last save itself.
 */
#include "frame/pixmere_doc.h"

#include <QWidget>

#include "base/file_helpers.h"
#include "commands/command_ids.h"
#include "frame/image_mode_view.h"

namespace pixmere {

CPixmereDoc::CPixmereDoc(QObject* parent) : CPixmereDoc(ProgramDirectory(), parent) {}

CPixmereDoc::CPixmereDoc(std::string programDirectory, QObject* parent)
    : QObject(parent), catalogue_(std::move(programDirectory)) {
  // Needs the finished catalogue, whose path decides where the seen record is kept.
  FollowCatalogue();
  saveTimer_.setSingleShot(true);
  connect(&saveTimer_, &QTimer::timeout, this, &CPixmereDoc::SaveChanges);
}

void CPixmereDoc::CatalogueChanged() {
  catalogue_.SetDirty();
  // A new change gets the full number of attempts again.
  failedSaves_ = 0;
  // Not restarted by each change: a steady stream of changes is still saved every kSaveDelay.
  if (!closed_ && !saveTimer_.isActive()) saveTimer_.start(kSaveDelay);
}

void CPixmereDoc::SaveChanges() {
  if (closed_ || !catalogue_.dirty()) return;
  if (catalogue_.SaveCatalogue(false) == 0) {
    catalogue_.SetDirty(false);
    failedSaves_ = 0;
    return;
  }
  // With kSaveRetries at 5, failures one to four start the timer again and the fifth does not. The
  // dirty flag stays set, so the next change or the close still saves.
  if (++failedSaves_ < kSaveRetries) saveTimer_.start(kSaveRetryDelay);
}

void CPixmereDoc::FollowCatalogue() {
  seen_ = std::make_unique<SeenState>(DirectoryOf(catalogue_.cataloguePath(), true) + SeenState::kFileName);
  catalogue_.pathMoved = [this](std::string_view from, std::string_view to) { seen_->Moved(from, to); };
  catalogue_.entryDropped = [this](const std::string& path) { seen_->Forget(path); };
}

bool CPixmereDoc::IsNew(int entryIndex) const {
  // An index outside the catalogue counts as not new.
  if (entryIndex < 0 || entryIndex >= catalogue_.count()) return false;
  return !seen_->IsSeen(catalogue_.entry(entryIndex).path);
}

void CPixmereDoc::MarkSeen(const std::string& path) {
  if (seen_->MarkSeen(path)) emit seenChanged();
}

void CPixmereDoc::MarkAllSeen() {
  std::vector<std::string> paths;
  // Deleted entries are left out, and one signal at the end covers the whole batch.
  for (const ImageEntry& entry : catalogue_.entries())
    if (!entry.isDeleted) paths.push_back(entry.path);
  seen_->MarkAllSeen(paths);
  emit seenChanged();
}

void CPixmereDoc::SetDirectory(const std::string& directory, bool scanNow) {
  catalogue_.SetDirectory(directory, scanNow);
}

void CPixmereDoc::UpdateListStatus() const {
  if (listStatusUpdate_) listStatusUpdate_();
}

void CPixmereDoc::PrefetchStateChanged() {
  if (imageView_) {
    imageView_->RefreshStatusText();
    return;
  }
  UpdateListStatus();
}

bool CPixmereDoc::OpenImageView(int position, int mode) {
  if (!imageViewOpener_ || imageView_) return false;
  imageViewOpener_(position, mode);
  return true;
}

void CPixmereDoc::CloseImageView() {
  if (imageView_ && imageViewCloser_) imageViewCloser_();
}

void CPixmereDoc::ListShownAgain() const {
  if (listReturn_) listReturn_();
}

int CPixmereDoc::OnCloseDocument() {
  if (closed_) return 0;
  // Set before saving and kept even if the save fails: later calls return 0 at once, and
  // CatalogueChanged no longer starts the timer.
  closed_ = true;
  saveTimer_.stop();
  if (!catalogue_.dirty()) return 0;
  if (catalogue_.SaveCatalogue() != 0) return 1;
  catalogue_.SetDirty(false);
  return 0;
}

bool CPixmereDoc::Handles(int id) const {
  if (id == cmd::kMarkAllSeen) return true;
  // Escape is claimed only while there is a view to close or a list to focus.
  return id == cmd::kEscape && (imageView_ != nullptr || listWidget_ != nullptr);
}

void CPixmereDoc::Execute(int id) {
  if (id == cmd::kMarkAllSeen) {
    MarkAllSeen();
    return;
  }
  if (id != cmd::kEscape) return;
  // The image view goes first: with both present, Escape ends image mode and leaves the list's
  // focus alone.
  if (imageView_) {
    CloseImageView();
  } else if (listWidget_) {
    listWidget_->setFocus(Qt::ShortcutFocusReason);
  }
}

}  // namespace pixmere
