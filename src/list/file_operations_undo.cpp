#include <unistd.h>

#include <QTimer>

#include "base/error_message.h"
#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "frame/pixmere_doc.h"
#include "list/file_operations.h"
#include "list/file_work.h"
#include "list/list_model.h"
#include "list/pixmere_view.h"
#include "pictures/thumbnail_files.h"

// Undo: the pictures of the last step back where they were, with their catalogue records, on a
// worker as a delete is. A picture somebody changed since is left as it is and named.

namespace pixmere {
namespace {

void ReportUndone(int files) {
  if (!TimingEnabled()) return;
  QTimer::singleShot(0, [files] { TimingLine("undone", "files=" + std::to_string(files)); });
}

// A picture in the Trash is missing: the Trash's own folder gone too means its drive is not
// mounted any more, else somebody emptied the Trash or restored it.
bool TrashIsGone(const UndoItem& item) {
  return !FileExists(DirectoryOf(item.now, false));
}

}  // namespace

void ListFileOperations::Undo() {
  if (history_.empty()) return;
  UndoStep step = history_.TakeLast();
  UndoReport report;
  if (step.kind == UndoStep::Kind::Delete)
    UndoDelete(step, report);
  else
    UndoMoves(step, report);
  if (const std::string text = UndoReportText(report); !text.empty()) ShowMessageText(text);
}

void ListFileOperations::UndoDelete(UndoStep& step, UndoReport& report) {
  std::vector<UndoItem*> todo;
  for (UndoItem& item : step.items) {
    const std::string name = FileNameOf(item.before.path);
    if (item.now.empty() || (!FileStateOf(item.now).exists && TrashIsGone(item))) {
      report.lost.push_back(name);
    } else if (FileStateOf(item.now) != item.left) {
      report.changed.push_back(name);
    } else {
      todo.push_back(&item);
    }
  }
  std::vector<std::string> placed(todo.size());
  RunFileWork(view_, "Bringing pictures back from the Trash", todo.size(), [&](std::atomic<size_t>& done) {
    for (size_t i = 0; i < todo.size(); ++i) {
      placed[i] = MoveBack(todo[i]->now, todo[i]->before.path);
      // The record goes once the picture is out: a crash between leaves a record of nothing,
      // which the Trash's readers pass over, never a picture without its place.
      if (!placed[i].empty()) ::unlink(todo[i]->trashInfo.c_str());
      done.fetch_add(1, std::memory_order_relaxed);
    }
  });

  Catalogue& catalogue = view_.catalogue();
  std::vector<int> back;
  for (size_t i = 0; i < todo.size(); ++i) {
    const UndoItem& item = *todo[i];
    if (placed[i].empty()) {
      report.lost.push_back(FileNameOf(item.before.path));
      continue;
    }
    if (placed[i] != item.before.path)
      report.renamed.emplace_back(FileNameOf(item.before.path), FileNameOf(placed[i]));
    ImageEntry entry = item.before;
    entry.path = placed[i];
    entry.isDeleted = false;
    int index = catalogue.AddEntry(std::move(entry));
    if (index < 0) index = catalogue.FindByPath(placed[i]);  // listed already under that name
    if (index >= 0) back.push_back(index);
  }
  if (!back.empty()) view_.document().CatalogueChanged();
  view_.AddEntries(back, false);
  view_.UpdateStatusText();
  ReportUndone(static_cast<int>(back.size()));
}

void ListFileOperations::UndoMoves(UndoStep& step, UndoReport& report) {
  Catalogue& catalogue = view_.catalogue();
  struct Work {
    const UndoItem* item;
    int entry;
    std::string placed;
  };
  std::vector<Work> todo;
  for (const UndoItem& item : step.items) {
    const int entry = catalogue.FindByPath(item.now);
    const bool textsAsLeft = step.kind != UndoStep::Kind::Properties ||
                             (entry >= 0 && catalogue.entry(entry).subject == item.subjectAfter &&
                              catalogue.entry(entry).newsgroup == item.newsgroupAfter);
    if (entry < 0 || FileStateOf(item.now) != item.left || !textsAsLeft) {
      report.changed.push_back(FileNameOf(item.now));
      continue;
    }
    todo.push_back({&item, entry, item.now});
  }
  RunFileWork(view_, "Moving pictures back", todo.size(), [&](std::atomic<size_t>& done) {
    for (Work& work : todo) {
      if (work.item->now != work.item->before.path) {
        work.placed = MoveBack(work.item->now, work.item->before.path);
        // The thumbnail made at the new place is of no use now; the old place makes its own.
        if (!work.placed.empty()) DeleteThumbnail(work.item->now);
      }
      done.fetch_add(1, std::memory_order_relaxed);
    }
  });

  std::vector<int> toList;
  std::vector<int> changedEntries;
  std::vector<int> leaving;
  int undone = 0;
  for (const Work& work : todo) {
    const UndoItem& item = *work.item;
    if (work.placed.empty()) {
      report.changed.push_back(FileNameOf(item.now));
      continue;
    }
    if (work.placed != item.before.path)
      report.renamed.emplace_back(FileNameOf(item.before.path), FileNameOf(work.placed));
    const bool wasListed = !view_.PositionsOfEntries({work.entry}).empty();
    ImageEntry& entry = catalogue.entry(work.entry);
    if (work.placed != entry.path) {
      catalogue.RenamePath(entry.path, work.placed);
      entry.path = work.placed;
    }
    if (step.kind == UndoStep::Kind::Properties) {
      entry.subject = item.before.subject;
      entry.newsgroup = item.before.newsgroup;
    }
    entry.isScanned = false;
    ++undone;
    const bool belongs = IsInDirectory(entry, view_.currentDirectory());
    if (wasListed && !belongs)
      leaving.push_back(work.entry);
    else if (!wasListed && belongs)
      toList.push_back(work.entry);
    else if (wasListed)
      changedEntries.push_back(work.entry);
  }
  if (undone > 0) view_.document().CatalogueChanged();
  view_.RemoveItems(view_.PositionsOfEntries(leaving));
  view_.EntriesChanged(changedEntries);
  view_.AddEntries(toList, false);
  view_.UpdateStatusText();
  ReportUndone(undone);
}

}  // namespace pixmere
