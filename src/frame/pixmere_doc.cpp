#include "frame/pixmere_doc.h"

#include <QWidget>

#include "commands/command_ids.h"

namespace pixmere {

CPixmereDoc::CPixmereDoc(QObject* parent) : QObject(parent) {}

CPixmereDoc::CPixmereDoc(std::string programDirectory, QObject* parent)
    : QObject(parent), catalogue_(std::move(programDirectory)) {}

void CPixmereDoc::SetDirectory(const std::string& directory, bool scanNow) {
  catalogue_.SetDirectory(directory, scanNow);
}

void CPixmereDoc::PrefetchStateChanged() {
  if (listStatusUpdate_) listStatusUpdate_();
}

bool CPixmereDoc::OpenImageView(int position, int mode) {
  if (!imageViewOpener_) return false;
  imageViewOpener_(position, mode);
  return true;
}

int CPixmereDoc::OnCloseDocument() {
  if (closed_) return 0;
  closed_ = true;
  if (!catalogue_.dirty()) return 0;
  if (catalogue_.SaveCatalogue() != 0) return 1;
  catalogue_.SetDirty(false);
  return 0;
}

bool CPixmereDoc::Handles(int id) const {
  return id == cmd::kEscape && listWidget_ != nullptr;
}

void CPixmereDoc::Execute(int id) {
  if (id == cmd::kEscape && listWidget_) listWidget_->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace pixmere
