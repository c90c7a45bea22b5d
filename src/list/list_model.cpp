/*
 * Serves the picture list to Qt's views as a table over catalogue entries. All items stand in
 * items_ in list order; with a filter, rows_ holds the indexes of those shown, ascending, and a
 * row number is a place in rows_, while without one rows_ is empty and a row is the item's index
 * itself. Methods that change the items must keep both in step and announce only changes to rows.
 * The filter's text for an entry is made when first needed and cached by entry number.
 */
#include "list/list_model.h"

#include <QFile>
#include <QFont>
#include <algorithm>

#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "list/filter_words.h"
#include "list/label_bytes.h"
#include "list/list_rules.h"
#include "list/new_pictures.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

// The tooltip shows the subject, cut as the list's tips always were.
constexpr int kTipLength = 79;
// One string id per column, in column order; headerData picks by section.
constexpr int kHeadingIds[PictureListModel::kColumnCount] = {5001, 5002, 5003, 5004, 5005};

}  // namespace

PictureListModel::PictureListModel(const Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {}

// Returns a permutation, not entries: place i holds the old index of the item that belongs there.
// If the second of two items sorts first, the result is {1, 0}.
std::vector<int> PictureListModel::SortedOrder(const std::vector<Item>& items, int column) const {
  std::vector<int> entryOfRow(items.size());
  for (size_t row = 0; row < items.size(); ++row) entryOfRow[row] = items[row].entry;
  if (column != kSortNew) return SortedRows(catalogue_.entries(), entryOfRow, column, natural_);
  // Stands in when no isNew function is set, as calling an empty std::function throws.
  const IsNewEntry none = [](int) { return false; };
  // The new pictures are put ahead of an order already sorted by date, so the date decides within
  // each group.
  return NewFirst(SortedRows(catalogue_.entries(), entryOfRow, kSortDate, natural_), entryOfRow,
                  isNew ? isNew : none);
}

void PictureListModel::Reset(std::vector<Item> items, bool fullPath, int sortColumn) {
  beginResetModel();
  // Worked out before items_ is cleared and from the argument, as the order's numbers refer to
  // that vector.
  const std::vector<int> order = SortedOrder(items, sortColumn);
  items_.clear();
  items_.reserve(items.size());
  for (const int row : order) items_.push_back(items[static_cast<size_t>(row)]);
  fullPath_ = fullPath;
  // The entries may all be new ones (a catalogue load): their texts are made again.
  filterTexts_.clear();
  FilterRows();
  endResetModel();
}

// An empty cached text means not made yet, so clearing a text is enough to have it made again.
bool PictureListModel::Passes(const Item& item) const {
  const auto entry = static_cast<size_t>(item.entry);
  // An entry added to the catalogue since the cache was sized lies beyond its end; growing to the
  // catalogue's count makes room for it.
  if (filterTexts_.size() <= entry) filterTexts_.resize(static_cast<size_t>(catalogue_.count()));
  std::string& text = filterTexts_[entry];
  if (text.empty()) text = FilterText(catalogue_.entry(item.entry));
  return MatchesFilter(text, words_);
}

// Makes the missing texts of all items ahead of time, hidden ones too, so that the next SetFilter
// only has to match words.
void PictureListModel::PrepareFilter() const {
  filterTexts_.resize(static_cast<size_t>(catalogue_.count()));
  for (const Item& item : items_) {
    std::string& text = filterTexts_[static_cast<size_t>(item.entry)];
    if (text.empty()) text = FilterText(catalogue_.entry(item.entry));
  }
}

// Sends no signals itself: Reset and SetFilter call it between their begin and end of a model
// reset. Walking items_ from the front is what makes rows_ ascending.
void PictureListModel::FilterRows() {
  rows_.clear();
  if (!filtered()) return;
  for (size_t i = 0; i < items_.size(); ++i)
    if (Passes(items_[i])) rows_.push_back(static_cast<int>(i));
}

void PictureListModel::SetFilter(std::vector<std::string> words) {
  // The same words would give the same rows, and a reset would cost the views their selection and
  // current item for nothing.
  if (words == words_) return;
  beginResetModel();
  words_ = std::move(words);
  FilterRows();
  endResetModel();
}

// Looks through all items, including those the filter hides.
bool PictureListModel::HoldsEntry(int entry) const {
  for (const Item& item : items_)
    if (item.entry == entry) return true;
  return false;
}

void PictureListModel::Sort(int column) {
  const QModelIndexList persistent = persistentIndexList();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The old items in their new order, so that every persistent index learns where its row went.
  const std::vector<int> order = SortedOrder(items_, column);
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  std::vector<int> newIndexOf(items_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(items_[static_cast<size_t>(order[i])]);
    // The inverse of order: with order {2, 0, 1}, newIndexOf becomes {1, 2, 0}, so old item 0 now
    // stands at index 1.
    newIndexOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
  }
  items_ = std::move(sorted);
  // A row is its item's index, or with a filter the place of that index among the rows.
  std::vector<int> oldRows = std::move(rows_);
  std::vector<int> rowOfIndex;
  if (filtered()) {
    rows_.clear();
    for (const int old : oldRows) rows_.push_back(newIndexOf[static_cast<size_t>(old)]);
    // Ascending again, or the shown rows would keep their former sequence. In the example above,
    // rows {0, 2} become {1, 0} and then {0, 1}: the item of old row 0 is now in row 1.
    std::sort(rows_.begin(), rows_.end());
    // Hidden items keep -1; a row's item is always a shown one, so newRowOf does not meet it.
    rowOfIndex.assign(items_.size(), -1);
    for (size_t row = 0; row < rows_.size(); ++row)
      rowOfIndex[static_cast<size_t>(rows_[row])] = static_cast<int>(row);
  }
  const auto newRowOf = [&](int row) {
    if (!filtered()) return newIndexOf[static_cast<size_t>(row)];
    return rowOfIndex[static_cast<size_t>(
        newIndexOf[static_cast<size_t>(oldRows[static_cast<size_t>(row)])])];
  };
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent)
    moved.append(index.isValid() ? createIndex(newRowOf(index.row()), index.column()) : QModelIndex());
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Puts the item first whatever the sort order is. Returns false when the filter hides it: the item
// is then held, but no row appears and the views are told nothing.
bool PictureListModel::InsertAtTop(const Item& item) {
  if (!filtered()) {
    beginInsertRows(QModelIndex(), 0, 0);
    items_.insert(items_.begin(), item);
    endInsertRows();
    return true;
  }
  const bool shown = Passes(item);
  if (shown) beginInsertRows(QModelIndex(), 0, 0);
  items_.insert(items_.begin(), item);
  // All items have moved down by one. This comes before the new 0 is put in front, which must not
  // be raised with them.
  for (int& index : rows_) ++index;
  if (shown) {
    rows_.insert(rows_.begin(), 0);
    endInsertRows();
  }
  return shown;
}

void PictureListModel::InsertManyAtTop(const std::vector<Item>& items) {
  if (items.empty()) return;
  if (filtered()) {
    // Only those the words let through become rows.
    for (auto it = items.rbegin(); it != items.rend(); ++it) InsertAtTop(*it);
    return;
  }
  beginInsertRows(QModelIndex(), 0, static_cast<int>(items.size()) - 1);
  items_.insert(items_.begin(), items.begin(), items.end());
  endInsertRows();
}

void PictureListModel::Remove(int row) {
  if (row < 0 || row >= count()) return;
  beginRemoveRows(QModelIndex(), row, row);
  // Looked up while rows_ is still whole; afterwards the row would lead to another item.
  const size_t removed = ItemIndex(row);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(removed));
  if (filtered()) {
    // The row goes, and the indexes behind the erased item fall by one: removing row 1 from rows
    // {1, 4, 6} erases item 4 and leaves {1, 5}.
    rows_.erase(rows_.begin() + row);
    for (int& index : rows_)
      if (static_cast<size_t>(index) > removed) --index;
  }
  endRemoveRows();
}

// For an entry that is held but filtered out. No row changes, so no signal is sent; the result is
// false when there is no filter, no such item, or the item is shown.
bool PictureListModel::RemoveHidden(int entry) {
  if (!filtered()) return false;
  const auto it =
      std::find_if(items_.begin(), items_.end(), [entry](const Item& item) { return item.entry == entry; });
  if (it == items_.end()) return false;
  const auto removed = static_cast<int>(it - items_.begin());
  if (std::binary_search(rows_.begin(), rows_.end(), removed)) return false;  // shown: Remove is the way
  items_.erase(it);
  for (int& index : rows_)
    if (index > removed) --index;
  return true;
}

// The rows must be valid, ascending and without duplicates: the test for a single run and the walk
// with next both count on it.
void PictureListModel::RemoveRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  const int first = rows.front();
  const int last = rows.back();
  // The items of those rows go; with a filter the rows left are renumbered over what stays.
  const auto compact = [&] {
    std::vector<char> gone(items_.size(), 0);
    // Rows are translated to item indexes before anything moves, as ItemIndex reads the old rows_.
    for (const int row : rows) gone[ItemIndex(row)] = 1;
    std::vector<int> newIndexOf(items_.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (gone[i]) continue;
      newIndexOf[i] = static_cast<int>(kept);
      // Closes the gaps in place: kept never passes i, so no item is overwritten before it has
      // been copied.
      items_[kept++] = items_[i];
    }
    items_.resize(kept);
    if (!filtered()) return;
    std::vector<int> left;
    left.reserve(rows_.size());
    for (const int index : rows_)
      if (newIndexOf[static_cast<size_t>(index)] >= 0) left.push_back(newIndexOf[static_cast<size_t>(index)]);
    rows_ = std::move(left);
  };
  // One unbroken run: rows 3, 4, 5 give 5 - 3 + 1 = 3, their number, while 3 and 5 give 3 for only
  // two rows. A run can be announced as an ordinary removal.
  if (last - first + 1 == static_cast<int>(rows.size())) {
    beginRemoveRows(QModelIndex(), first, last);
    compact();
    endRemoveRows();
    return;
  }
  // Removing the runs one by one would cost a pass over the list, and over every view's items,
  // for each run.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal: the selection keeps its rows as persistent indexes made then.
  const QModelIndexList persistent = persistentIndexList();
  // Has to be filled before compact, which changes count(). Removing rows 1 and 3 of five gives
  // {0, -1, 1, -1, 2}.
  std::vector<int> newRowOf(static_cast<size_t>(count()), -1);
  size_t next = 0;
  int removedBefore = 0;
  for (int row = 0; row < count(); ++row) {
    if (next < rows.size() && rows[next] == row) {
      ++next;
      ++removedBefore;
      continue;
    }
    newRowOf[static_cast<size_t>(row)] = row - removedBefore;
  }
  compact();
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent) {
    const int row = index.isValid() ? newRowOf[static_cast<size_t>(index.row())] : -1;
    // An invalid index tells its holder that the row is gone, so removed rows fall out of the
    // selection.
    moved.append(row >= 0 ? createIndex(row, index.column()) : QModelIndex());
  }
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PictureListModel::SetMarks(int row, int marks) {
  items_[ItemIndex(row)].marks = marks;
  RowChanged(row);
}

// The row stays in place even if its new text no longer matches the words; the rows are filtered
// again only by a later Reset or SetFilter.
void PictureListModel::RowChanged(int row) {
  // A rename or a properties edit: the filter reads the new texts next time.
  if (const auto entry = static_cast<size_t>(EntryAt(row)); entry < filterTexts_.size())
    filterTexts_[entry].clear();
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

QString PictureListModel::LabelOf(int row) const {
  return FileText(ItemLabel(catalogue_.entry(EntryAt(row)).path, fullPath_));
}

int PictureListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invalid root index has rows.
  return parent.isValid() ? 0 : count();
}

int PictureListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Item& item = ItemAt(index.row());
  const ImageEntry& entry = catalogue_.entry(item.entry);
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return LabelOf(index.row());
      return QString::fromUtf8(ColumnText(entry, index.column(), fullPath_));
    case Qt::EditRole:
      return index.column() == 0 ? LabelOf(index.row()) : QVariant();
    case Qt::ToolTipRole: {
      if (entry.subject.empty()) return {};
      const QString subject = QString::fromUtf8(entry.subject);
      // A subject of 80 characters loses its last one; one of 79 is shown whole.
      return subject.size() > kTipLength ? subject.left(kTipLength) : subject;
    }
    case Qt::DecorationRole:
      if (index.column() == 0 && decoration) {
        // The callback may return null, and the item then has no picture; otherwise the pixmap is
        // handed on by value.
        if (const QPixmap* pixmap = decoration(item.entry, item.marks)) return *pixmap;
      }
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::FontRole:
      if (index.column() == 0 && isNew && isNew(item.entry)) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    // Answered for every column; the delegate draws the grid's mark from it.
    case kMarksRole:
      return item.marks;
    default:
      return {};
  }
}

bool PictureListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !renameItem) return false;
  // The rename decides the label: the text typed is not applied here.
  renameItem(index.row(), value.toString());
  // False also after a rename, since this call itself changed no data in the model.
  return false;
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(LoadString(kHeadingIds[section]));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

Qt::ItemFlags PictureListModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the empty area of the view, which must still accept dropped
  // files.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags =
      Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  // Only the first column, the one for which data gives an edit text and setData starts a rename.
  if (index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace pixmere
