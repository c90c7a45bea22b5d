#include "frame/pixmere_doc.h"

#include <QWidget>

#include "base/file_helpers.h"
#include "commands/command_ids.h"
#include "frame/image_mode_view.h"

namespace pixmere {

CPixmereDoc::CPixmereDoc(QObject* parent) : CPixmereDoc(ProgramDirectory(), parent) {}

CPixmereDoc::CPixmereDoc(std::string programDirectory, QObject* parent)
    : QObject(parent), catalogue_(std::move(programDirectory)) {
  saveTimer_.setSingleShot(true);
  connect(&saveTimer_, &QTimer::timeout, this, &CPixmereDoc::SaveChanges);
}

void CPixmereDoc::CatalogueChanged() {
  catalogue_.SetDirty();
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
  if (++failedSaves_ < kSaveRetries) saveTimer_.start(kSaveRetryDelay);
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
  closed_ = true;
  saveTimer_.stop();
  if (!catalogue_.dirty()) return 0;
  if (catalogue_.SaveCatalogue() != 0) return 1;
  catalogue_.SetDirty(false);
  return 0;
}

bool CPixmereDoc::Handles(int id) const {
  return id == cmd::kEscape && (imageView_ != nullptr || listWidget_ != nullptr);
}

void CPixmereDoc::Execute(int id) {
  if (id != cmd::kEscape) return;
  if (imageView_) {
    CloseImageView();
  } else if (listWidget_) {
    listWidget_->setFocus(Qt::ShortcutFocusReason);
  }
}

}  // namespace pixmere
