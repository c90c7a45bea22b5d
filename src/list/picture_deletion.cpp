#include "list/picture_deletion.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <optional>

#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/catalogue.h"

namespace pixmere {
namespace {

QString Pictures(int count) {
  return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

// A question of the program's own look: its caption, no icon, Yes and No, No the default.
bool AskYesNo(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Image Pixmere"), text,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Where a trashed file lies: "files" of a trash directory, the home one ("Trash") or a volume's
// (".Trash-UID", or "UID" in ".Trash").
bool IsInATrash(const QString& trashed) {
  const QDir files = QFileInfo(trashed).dir();
  if (files.dirName() != QLatin1String("files")) return false;
  QDir trash = files;
  if (!trash.cdUp()) return false;
  const QString name = trash.dirName();
  if (name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-"))) return true;
  return trash.cdUp() && trash.dirName() == QLatin1String(".Trash");
}

// Where the picture went in the Trash ("" when Qt did not say), or nothing when it did not go.
std::optional<std::string> MoveToTrash(const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  QString trashed;
  if (!QFile::moveToTrash(name, &trashed)) return std::nullopt;
  if (trashed.isEmpty() || IsInATrash(trashed)) return QFile::encodeName(trashed).toStdString();
  // Qt falls back to the current directory when no trash can be made there: the picture goes
  // back where it was, and what was made for it goes.
  const QByteArray from = QFile::encodeName(trashed);
  // Not put back: it has left the folder at least, as a trashed picture would.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
    return from.toStdString();
  const QDir files = QFileInfo(trashed).dir();
  QDir top = files;
  top.cdUp();
  QFile::remove(
      top.filePath(QStringLiteral("info/") + QFileInfo(trashed).fileName() + QStringLiteral(".trashinfo")));
  top.rmdir(QStringLiteral("info"));
  top.rmdir(QStringLiteral("files"));
  return std::nullopt;
}

}  // namespace

void ReportTrashed(int files, bool trash) {
  if (!TimingEnabled()) return;
  QTimer::singleShot(0, [files, trash] {
    TimingLine("trashed", "files=" + std::to_string(files) + " trash=" + (trash ? "1" : "0"));
  });
}

bool ConfirmPermanentDelete(QWidget* owner, int count) {
  return AskYesNo(owner,
                  QStringLiteral("Delete %1 permanently? This cannot be undone.").arg(Pictures(count)));
}

std::vector<int> DeletePictureFiles(QWidget* owner, Catalogue& catalogue, const std::vector<int>& entries,
                                    bool toTrash, std::vector<std::string>* trashed) {
  std::vector<char> gone(entries.size(), 0);
  std::vector<std::string> where(entries.size());
  std::vector<size_t> refused;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int entry = entries[i];
    if (!toTrash) {
      // A file that vanished meanwhile goes from the list all the same.
      catalogue.DeleteEntryFile(entry);
      gone[i] = 1;
    } else if (std::optional<std::string> inTrash = MoveToTrash(catalogue.entry(entry).path)) {
      catalogue.MarkEntryDeleted(entry);
      where[i] = std::move(*inTrash);
      gone[i] = 1;
    } else if (!FileExists(catalogue.entry(entry).path)) {
      // Nothing left to send: gone already, as a delete for good would take it.
      catalogue.MarkEntryDeleted(entry);
      gone[i] = 1;
    } else {
      refused.push_back(i);
    }
  }
  if (!refused.empty() &&
      AskYesNo(owner, QStringLiteral("%1 cannot be moved to the Trash. Delete %2 permanently? This cannot be "
                                     "undone.")
                          .arg(Pictures(static_cast<int>(refused.size())),
                               refused.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")))) {
    for (const size_t i : refused) {
      catalogue.DeleteEntryFile(entries[i]);
      gone[i] = 1;
    }
  }
  std::vector<int> deleted;
  if (trashed) trashed->clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!gone[i]) continue;
    deleted.push_back(entries[i]);
    if (trashed) trashed->push_back(std::move(where[i]));
  }
  return deleted;
}

}  // namespace pixmere
