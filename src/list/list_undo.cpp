/*
 * Undo pops the last step and passes each of its pictures through BringBack, which moves the file
 * on disk; only when that worked does Undo touch the catalogue's record, so a picture that fails
 * keeps the record it had. The two share renamed_ and lost_, which Undo empties at the start and
 * shows in its messages at the end. The catalogue is reported changed and the list refilled once,
 * after the last picture.
 */
#include "list/list_undo.h"

#include <fcntl.h>
#include <stdio.h>

#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/catalogue.h"
#include "frame/pixmere_doc.h"
#include "list/pixmere_view.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

QString Names(const std::vector<std::string>& paths) {
  QStringList names;
  for (const std::string& path : paths) names << QFile::decodeName(QByteArray::fromStdString(path));
  return names.join(QStringLiteral("\n"));
}

void Tell(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Image Pixmere"), text, QMessageBox::Ok, owner);
  box.exec();
}

// The .trashinfo record of a file in a trash's "files" folder.
std::string TrashInfoOf(const std::string& trashed) {
  // For /t/files/a.jpg this gives "/t/files" without its slash, so that the next DirectoryOf goes
  // up to "/t/" and the result is /t/info/a.jpg.trashinfo.
  const std::string files = DirectoryOf(trashed, false);
  return DirectoryOf(files, true) + "info/" + FileNameOf(trashed) + ".trashinfo";
}

}  // namespace

void ListUndo::RecordDelete(const std::vector<int>& entries, const std::vector<std::string>& trashed) {
  UndoStep step;
  step.kind = UndoStep::Kind::Delete;
  // The two lists are paired by index; the shorter one sets the end.
  for (size_t i = 0; i < entries.size() && i < trashed.size(); ++i) {
    if (trashed[i].empty()) continue;
    ImageEntry before = view_.catalogue().entry(entries[i]);
    // The copy goes back into the catalogue as a live record, whatever mark the delete has put on
    // the entry.
    before.isDeleted = false;
    step.pictures.push_back({std::move(before), trashed[i]});
  }
  history_.Push(std::move(step));
}

std::string ListUndo::Text() const {
  return history_.empty() ? std::string("&Undo") : UndoText(history_.last());
}

std::string ListUndo::BringBack(const UndoStep& step, const UndoStep::Picture& picture) {
  std::string target = picture.before.path;
  // After a change of properties alone the file is still at its own path: the comparison with
  // picture.now keeps it from counting as a stranger that took the name.
  if (target != picture.now && FileExists(target)) {
    target = FreeName(target, FileExists);
    renamed_.push_back(target);
  }
  if (step.kind == UndoStep::Kind::Delete) {
    // Out of the Trash as it went in: one rename on the same file system, never over a file.
    if (::renameat2(AT_FDCWD, picture.now.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
      return {};
    ::unlink(TrashInfoOf(picture.now).c_str());
    // The result of the unlink is not looked at: the picture is back even if its .trashinfo stays
    // behind.
    return target;
  }
  // With equal paths nothing moves, and Undo goes on to restore the record's fields.
  if (target != picture.now && MoveFileWithThumbnail(picture.now, target) != 0) return {};
  return target;
}

void ListUndo::Undo() {
  if (history_.empty()) return;
  // Off the history before any file is touched: pictures that fail are listed in lost_ and not
  // tried again by the next Undo.
  const UndoStep step = history_.Pop();
  Catalogue& catalogue = view_.catalogue();
  renamed_.clear();
  lost_.clear();
  int back = 0;
  for (const UndoStep::Picture& picture : step.pictures) {
    // A picture someone else took away or replaced meanwhile stays as it was left.
    const int entry = step.kind == UndoStep::Kind::Delete ? -1 : catalogue.FindByPath(picture.now);
    // For a delete, entry is -1 by design, as its record is added anew below; there the file alone
    // decides.
    if (!FileExists(picture.now) || (step.kind != UndoStep::Kind::Delete && entry < 0)) {
      lost_.push_back(picture.before.path);
      continue;
    }
    const std::string path = BringBack(step, picture);
    if (path.empty()) {
      lost_.push_back(picture.before.path);
      continue;
    }
    ++back;
    if (step.kind == UndoStep::Kind::Delete) {
      ImageEntry record = picture.before;
      record.path = path;
      catalogue.AddEntry(std::move(record));
    } else {
      ImageEntry& record = catalogue.entry(entry);
      // RenamePath needs the old path, which the record holds only until the next line.
      if (path != record.path) catalogue.RenamePath(record.path, path);
      record.path = path;
      record.subject = picture.before.subject;
      record.newsgroup = picture.before.newsgroup;
      record.isScanned = false;
    }
  }
  // Saved soon, as any change of the records.
  view_.document().CatalogueChanged();
  // Every item anew, in its sorted place: one build, however many came back.
  view_.FillList(false);
  if (!renamed_.empty())
    Tell(&view_, QStringLiteral("A file had taken its name; brought back as:\n") + Names(renamed_));
  if (!lost_.empty())
    Tell(&view_, QStringLiteral("These pictures could not be brought back:\n") + Names(lost_));
  if (TimingEnabled())
    QTimer::singleShot(0, [back] { TimingLine("undone", "files=" + std::to_string(back)); });
}

}  // namespace pixmere
