/*
 * Lets the user choose a directory through a replaceable function object kept as one shared
 * static: BrowseForFolder calls whatever it holds, the Qt dialog at first, and each
 * ScopedFolderPicker swaps it and later restores it, so nested ones must end in reverse order.
 */
#include "base/browse_for_folder.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "resources/string_table.h"

namespace pixmere {
namespace {

// The nearest directory of start that exists, so the picker does not fall back to the working
// directory when a remembered disk is unplugged.
QString ExistingStart(const std::string& start) {
  QString dir = QFile::decodeName(QByteArray::fromStdString(start));
  while (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
    const QString parent = QFileInfo(dir).path();
    // A path that is its own parent, as "/" is, cannot be climbed further; without this the loop
    // might never end.
    if (parent == dir) break;
    dir = parent;
  }
  return dir;
}

std::optional<std::string> AskTheUser(QWidget* owner, const QString& title, const std::string& start) {
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, title, ExistingStart(start), QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen).toStdString();
}

FolderPicker& CurrentPicker() {
  static FolderPicker picker = AskTheUser;
  return picker;
}

}  // namespace

bool BrowseForFolder(QWidget* owner, std::string& path, int titleId) {
  const std::optional<std::string> chosen =
      CurrentPicker()(owner, QString::fromUtf8(LoadString(titleId)), path);
  // An empty answer from a replacement picker counts as a cancel too.
  if (!chosen || chosen->empty()) return false;
  path = *chosen;
  return true;
}

ScopedFolderPicker::ScopedFolderPicker(FolderPicker picker) : previous_(std::move(CurrentPicker())) {
  CurrentPicker() = std::move(picker);
}

ScopedFolderPicker::~ScopedFolderPicker() {
  CurrentPicker() = std::move(previous_);
}

}  // namespace pixmere
