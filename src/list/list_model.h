#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

namespace pixmere {

class Catalogue;

// The picture list's items in list order as one model for both arrangements: five columns for
// the details view, column 0 with its thumbnail for the grid. An item is an entry index of the
// catalogue and its marks (tag, protect); every text is read from the entry when it is shown, so
// a directory of a hundred thousand pictures costs a few bytes per item. A filter hides the
// items whose texts lack one of its words: the rows are then the items that pass, in list order,
// and the hidden items keep their place and their marks for when the filter changes. Owned by
// the picture list; GUI thread only.
class PictureListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 5;
  // The item's ItemMark bits (list/list_navigation.h), as an int.
  static constexpr int kMarksRole = Qt::UserRole + 1;

  struct Item {
    int entry = -1;
    int marks = 0;
  };

  // A typed label for the item at row; the model itself changes nothing.
  using RenameFunction = std::function<void(int row, const QString& text)>;
  // The picture beside an item's label: its thumbnail in the grid, its mark in the details view.
  using DecorationFunction = std::function<const QPixmap*(int entry, int marks)>;

  PictureListModel(const Catalogue& catalogue, QObject* parent);

  // Runs of digits in names and subjects sort by their value (for the next Reset or Sort).
  void SetNaturalSort(bool natural) { natural_ = natural; }
  // Every item anew, sorted by the column: the rebuild of the whole list. The filter stays.
  void Reset(std::vector<Item> items, bool fullPath, int sortColumn);
  // Ascending by the column; the selection and the current item follow their items.
  void Sort(int column);
  // The rows become the items passing the words (FilterWords); none: every item.
  void SetFilter(std::vector<std::string> words);
  bool filtered() const { return !words_.empty(); }
  // Makes the texts the filter reads now, so that the first key typed does not wait for them.
  void PrepareFilter() const;
  // A new item before all others: true when it passes the filter and is row 0 now.
  bool InsertAtTop(const Item& item);
  // Many items at once, in one insertion: one at a time costs a pass over every view for each.
  void InsertManyAtTop(const std::vector<Item>& items);
  void Remove(int row);
  // Some item, shown or hidden by the filter, is this entry's.
  bool HoldsEntry(int entry) const;
  // Takes out the entry's item while the filter hides it: true when there was one.
  bool RemoveHidden(int entry);
  // Takes out the rows (ascending, each once) in one step, whatever their number: one removal
  // when they follow each other, else one change of layout in which every persistent index
  // learns its new row (or that its row went).
  void RemoveRows(const std::vector<int>& rows);
  void SetMarks(int row, int marks);
  // The row's texts changed (a rename, a properties edit, a new thumbnail).
  void RowChanged(int row);
  void SetFullPath(bool fullPath) { fullPath_ = fullPath; }

  // The rows shown; every item of the list, hidden or not, is totalCount().
  int count() const { return filtered() ? static_cast<int>(rows_.size()) : static_cast<int>(items_.size()); }
  int totalCount() const { return static_cast<int>(items_.size()); }
  int EntryAt(int row) const { return ItemAt(row).entry; }
  int MarksAt(int row) const { return ItemAt(row).marks; }
  // The entry's path as a file name for Qt: the bytes of the path, decoded as the system does.
  QString LabelOf(int row) const;

  RenameFunction renameItem;
  DecorationFunction decoration;
  // The entry's picture is new: its label is bold, and the "New" order puts it first.
  std::function<bool(int entry)> isNew;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

 private:
  std::vector<int> SortedOrder(const std::vector<Item>& items, int column) const;
  const Item& ItemAt(int row) const { return items_[ItemIndex(row)]; }
  size_t ItemIndex(int row) const {
    return filtered() ? static_cast<size_t>(rows_[static_cast<size_t>(row)]) : static_cast<size_t>(row);
  }
  bool Passes(const Item& item) const;
  // rows_ anew from items_ and words_.
  void FilterRows();

  const Catalogue& catalogue_;
  std::vector<Item> items_;
  // With a filter: the indices in items_ of the rows, ascending.
  std::vector<int> rows_;
  std::vector<std::string> words_;
  // FilterText by entry index, made when a filter first needs it ("" not made yet).
  mutable std::vector<std::string> filterTexts_;
  bool fullPath_ = false;
  bool natural_ = true;
};

}  // namespace pixmere
