#include "list/list_model.h"

#include <QFile>

#include "catalogue/catalogue.h"
#include "list/label_bytes.h"
#include "list/list_rules.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

// The tooltip shows the subject, cut as the list's tips always were.
constexpr int kTipLength = 79;
constexpr int kHeadingIds[PictureListModel::kColumnCount] = {5001, 5002, 5003, 5004, 5005};

}  // namespace

PictureListModel::PictureListModel(const Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {}

std::vector<int> PictureListModel::SortedOrder(const std::vector<Item>& items, int column) const {
  std::vector<int> entryOfRow(items.size());
  for (size_t row = 0; row < items.size(); ++row) entryOfRow[row] = items[row].entry;
  return SortedRows(catalogue_.entries(), entryOfRow, column, natural_);
}

void PictureListModel::Reset(std::vector<Item> items, bool fullPath, int sortColumn) {
  beginResetModel();
  const std::vector<int> order = SortedOrder(items, sortColumn);
  items_.clear();
  items_.reserve(items.size());
  for (const int row : order) items_.push_back(items[static_cast<size_t>(row)]);
  fullPath_ = fullPath;
  endResetModel();
}

void PictureListModel::Sort(int column) {
  const QModelIndexList persistent = persistentIndexList();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The old rows in their new order, so that every persistent index learns where its row went.
  const std::vector<int> order = SortedOrder(items_, column);
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  std::vector<int> newRowOf(items_.size());
  for (size_t row = 0; row < order.size(); ++row) {
    sorted.push_back(items_[static_cast<size_t>(order[row])]);
    newRowOf[static_cast<size_t>(order[row])] = static_cast<int>(row);
  }
  items_ = std::move(sorted);
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent)
    moved.append(index.isValid() ? createIndex(newRowOf[static_cast<size_t>(index.row())], index.column())
                                 : QModelIndex());
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PictureListModel::InsertAtTop(const Item& item) {
  beginInsertRows(QModelIndex(), 0, 0);
  items_.insert(items_.begin(), item);
  endInsertRows();
}

void PictureListModel::Remove(int row) {
  if (row < 0 || row >= count()) return;
  beginRemoveRows(QModelIndex(), row, row);
  items_.erase(items_.begin() + row);
  endRemoveRows();
}

void PictureListModel::RemoveRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  const int first = rows.front();
  const int last = rows.back();
  if (last - first + 1 == static_cast<int>(rows.size())) {
    beginRemoveRows(QModelIndex(), first, last);
    items_.erase(items_.begin() + first, items_.begin() + last + 1);
    endRemoveRows();
    return;
  }
  // Removing the runs one by one would cost a pass over the list, and over every view's items,
  // for each run.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal: the selection keeps its rows as persistent indexes made then.
  const QModelIndexList persistent = persistentIndexList();
  std::vector<int> newRowOf(items_.size(), -1);
  size_t kept = 0;
  size_t next = 0;
  for (size_t row = 0; row < items_.size(); ++row) {
    if (next < rows.size() && rows[next] == static_cast<int>(row)) {
      ++next;
      continue;
    }
    newRowOf[row] = static_cast<int>(kept);
    items_[kept++] = items_[row];
  }
  items_.resize(kept);
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent) {
    const int row = index.isValid() ? newRowOf[static_cast<size_t>(index.row())] : -1;
    moved.append(row >= 0 ? createIndex(row, index.column()) : QModelIndex());
  }
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PictureListModel::SetMarks(int row, int marks) {
  items_[static_cast<size_t>(row)].marks = marks;
  RowChanged(row);
}

void PictureListModel::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

QString PictureListModel::LabelOf(int row) const {
  return FileText(ItemLabel(catalogue_.entry(EntryAt(row)).path, fullPath_));
}

int PictureListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

int PictureListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Item& item = items_[static_cast<size_t>(index.row())];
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
      return subject.size() > kTipLength ? subject.left(kTipLength) : subject;
    }
    case Qt::DecorationRole:
      if (index.column() == 0 && decoration) {
        if (const QPixmap* pixmap = decoration(item.entry, item.marks)) return *pixmap;
      }
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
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
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags =
      Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  if (index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace pixmere
