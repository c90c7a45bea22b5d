/*
 * Carries pictures between the list and other programs as local file URLs. A drag out remembers
 * the catalogue entries and the list's build number, runs the drag, and later drops from the list
 * those whose files have gone. A drop in works file by file: find a destination, move the file
 * with its thumbnail, add it to the catalogue, then list it.
 */
#include "list/list_drag_drop.h"

#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <unordered_set>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "frame/drag_loop.h"
#include "list/list_model.h"
#include "list/pixmere_view.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

// Back to the bytes the file system uses for names; MakeDragData does the reverse with decodeName.
std::string LocalPath(const QUrl& url) {
  return QFile::encodeName(url.toLocalFile()).toStdString();
}

}  // namespace

ListDragDrop::ListDragDrop(CPixmereView& view) : view_(view) {}

// The caller owns the returned object; StartDragOut passes it on to the QDrag.
QMimeData* ListDragDrop::MakeDragData(const std::vector<int>& entries) const {
  QList<QUrl> urls;
  for (const int entry : entries)
    urls.append(QUrl::fromLocalFile(
        QFile::decodeName(QByteArray::fromStdString(view_.catalogue().entry(entry).path))));
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

void ListDragDrop::StartDragOut() {
  std::vector<int> entries;
  // Entries are kept rather than positions, because positions shift when items come or go before
  // the check.
  for (const int position : view_.SelectedPositions()) entries.push_back(view_.EntryIndexAt(position));
  if (entries.empty()) return;
  auto* drag = new QDrag(view_.currentView());
  drag->setMimeData(MakeDragData(entries));
  if (view_.thumbnailMode()) {
    const QVariant picture =
        view_.model()->data(view_.model()->index(view_.SelectedPositions().front(), 0), Qt::DecorationRole);
    if (picture.canConvert<QPixmap>()) drag->setPixmap(picture.value<QPixmap>());
  }
  // Read before the drag runs, since the list may be filled anew while it lasts.
  const uint64_t build = view_.buildNumber();
  ExecDrag(drag, Qt::MoveAction, Qt::MoveAction);
  // Whatever the answer, the target may move the files after the drop: look a little later.
  QTimer::singleShot(checkDelay, this, [this, entries, build] { CheckDraggedOut(entries, build); });
}

void ListDragDrop::CheckDraggedOut(const std::vector<int>& entries, uint64_t build) {
  // After a new build the entry numbers may stand for other pictures, so nothing is checked.
  if (build != view_.buildNumber()) return;
  const std::unordered_set<int> dragged(entries.begin(), entries.end());
  Catalogue& catalogue = view_.catalogue();
  std::vector<int> removed;
  // Runs from the end, so the positions handed to RemoveItems are in descending order.
  for (int position = view_.ItemCount() - 1; position >= 0; --position) {
    const int entry = view_.EntryIndexAt(position);
    // A file that is still in place was not taken by the target, and its item stays.
    if (!dragged.count(entry) || FileExists(catalogue.entry(entry).path)) continue;
    catalogue.DeleteEntryFile(entry);  // the file is gone: its thumbnail goes after it
    removed.push_back(position);
  }
  if (removed.empty()) return;
  view_.RemoveItems(removed);
  view_.UpdateStatusText();
}

bool ListDragDrop::CanTakeDrop(const QMimeData* data) const {
  // One local file among the URLs is enough; TakeDrop passes over the others. Without a directory
  // shown there is nowhere to move them.
  if (!data || !data->hasUrls() || view_.currentDirectory().empty()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

bool ListDragDrop::TakeDrop(const QMimeData* data) {
  if (!CanTakeDrop(data)) return false;
  Catalogue& catalogue = view_.catalogue();
  bool moved = false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string source = LocalPath(url);
    const auto target = DropDestination(view_.currentDirectory(), source);
    // A file of that name here, a folder, a thumbnail: skipped, and the others go on.
    if (!target || MoveFileWithThumbnail(source, *target) != 0) continue;
    // Set as soon as the file has moved, even if the catalogue then gives no entry for it: the
    // source has lost the file either way.
    moved = true;
    const int entry = catalogue.AddFile(*target);
    // An entry of -1 has nothing to list, and one that already has a position is not listed a
    // second time.
    if (entry != -1 && PositionOfEntry(view_, entry) == -1) view_.AddEntry(entry, true);
  }
  // Accepted as a move only when something was: the source may remove what it takes for moved.
  return moved;
}

}  // namespace pixmere
