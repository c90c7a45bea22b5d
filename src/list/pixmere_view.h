#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "list/file_rules.h"
#include "list/list_item_views.h"
#include "list/list_navigation.h"
#include "list/list_rules.h"

class QItemSelectionModel;
class QStackedLayout;
class QTimer;

namespace pixmere {

class CMainFrame;
class CPixmereDoc;
class Catalogue;
class ListCommands;
class ListDragDrop;
class ListFileOperations;
class ListItemDelegate;
class ListThumbnails;
class PictureListModel;
class SettingsStore;
class ThumbnailGrid;

// The picture list: the pictures of the current directory as a details table or as a grid of
// thumbnails, with their tags and protection, the status text, the sort, the thumbnails made in
// the background, and the answers to the image view's questions about positions (it is the
// ListSelection the navigation rules read). One per run, made by the application inside the
// main frame's pane, which owns it; it needs the frame's document, directory bar and settings
// for its whole life. Its commands are ListCommands, its file operations ListFileOperations.
// GUI thread only.
class CPixmereView : public QWidget, public ListViewHost, public ListSelection {
  Q_OBJECT

 public:
  CPixmereView(CMainFrame& frame, SettingsStore& settings, QWidget* parent = nullptr);
  // Saves the column widths (in the details view), "Last Directory" and the move targets.
  ~CPixmereView() override;

  // Columns, the remembered directory (chosen in the directory bar without a scan), the move
  // targets, the mode and the first build. Called once, when the view is in the frame.
  void OnInitialUpdate();

  // ---- The list ----
  // Rebuilds every item, after a Refresh of the catalogue when asked.
  void FillList(bool refreshCatalogue);
  // Lists one more entry and sorts again: its position then, or -1 when the filters keep it out
  // (force passes the directory and session filters: a picture asked for, a dropped file).
  int AddEntry(int entryIndex, bool force);
  // Lists these entries (those the filters let through, as AddEntry) in one step and sorts once;
  // they become the selection. How many were listed.
  int AddEntries(const std::vector<int>& entryIndices, bool force);
  // The positions of these entries' items, in list order; entries not listed are left out.
  std::vector<int> PositionsOfEntries(const std::vector<int>& entryIndices) const;
  // The entries' texts or dates changed in the catalogue: their items show them, in sort order.
  void EntriesChanged(const std::vector<int>& entryIndices);
  // Takes the item out of the list; the catalogue is not touched.
  void RemoveItem(int position);
  // Takes the entry's item out of the list, shown or hidden by the filter.
  void RemoveEntryItem(int entryIndex);
  // Takes the items out of the list in one step (positions in any order); when the focused item
  // goes, the focus goes to the nearest item left above it, else to the first below, as when
  // the items are taken out one by one from the last.
  void RemoveItems(std::vector<int> positions);
  void UpdateStatusText();
  // Ascending, always; the column is stored as "Sort Column".
  void SortBy(int column);
  void SetThumbnailMode(bool on, bool refill);
  void SetSessionOnly(bool on, bool refill);
  // The directory bar's entry becomes the current directory, and the list is rebuilt, unfiltered.
  void ChangeDirectory(int barIndex);
  // The directory bar's filter field has the keyboard (the bar is shown first when hidden).
  void FocusFilter();
  // The rows become the items that hold every word of the filter field; the current item stays
  // when it passes, else the first row is. Run from the event loop after the field changes, so
  // that a burst of keys makes one pass over the list.
  void ApplyFilter();
  // "Next New Picture": the next new picture after the focused one becomes the one selected.
  void GoToNextNew();
  // Opens the selected pictures: the first known picture in the image view, others (and all,
  // with "External Viewer") with the desktop's application for them.
  void OpenSelection() override;
  // One idle step: the first one asks the frame to show the picture the newsreader named; each
  // one hands the items in sight to the thumbnail workers. 1 when it wants more idle time.
  int BuildNextThumbnail();
  // Flips the mark on every selected item; the protect mark is the entry's protection.
  void ToggleItemState(int mark);
  void EnsureFocusedVisible();
  void SelectItem(int position);
  void DeselectAll();
  void SelectAll();
  void SaveColumnWidths();

  // ---- What the navigation rules read and change ----
  int ItemCount() const override;
  int EntryIndexAt(int position) const override;
  bool IsSelected(int position) const override;
  int SelectedCount() const override;
  int MarksAt(int position) const override;
  void SetSelected(int position, bool selected) override;
  void SetFocused(int position) override;
  // The selected positions in list order.
  const std::vector<int>& SelectedPositions() const;
  int FocusedPosition() const;

  // ---- State ----
  bool thumbnailMode() const { return thumbnailMode_; }
  bool sessionOnly() const { return sessionOnly_; }
  int sortColumn() const { return sortColumn_; }
  bool filling() const { return filling_; }
  int fileCount() const { return fileCount_; }
  int64_t totalBytes() const { return totalBytes_; }
  const std::string& currentDirectory() const { return currentDirectory_; }
  MoveTargets& moveTargets() { return moveTargets_; }
  // Counts the list builds, so that work started for one can tell it is out of date.
  uint64_t buildNumber() const { return buildNumber_; }

  CMainFrame& frame() const { return frame_; }
  CPixmereDoc& document() const;
  Catalogue& catalogue() const;
  SettingsStore& settings() const { return settings_; }
  ListCommands& commands() const { return *commands_; }
  ListFileOperations& fileOperations() const { return *fileOperations_; }
  ListDragDrop& dragDrop() const { return *dragDrop_; }
  ListThumbnails& thumbnails() const;
  PictureListModel* model() const { return model_; }
  QItemSelectionModel* selectionModel() const { return selection_; }
  DetailsView* detailsView() const { return details_; }
  ThumbnailView* thumbnailView() const { return thumbs_; }
  // The arrangement shown.
  QAbstractItemView* currentView() const;

  // ---- What the item views hand over ----
  void ShowContextMenu(const QPoint& globalPosition) override;
  void StartDragOut() override;
  bool CanTakeDrop(const QMimeData* data) const override;
  // A file operation runs on a worker while the event loop goes on: the socket's commands wait.
  void SetFileWorkRunning(bool running) { emit fileWorkRunning(running); }

 signals:
  void fileWorkRunning(bool running);

 public:
  bool TakeDrop(const QMimeData* data) override;
  void ViewMoved() override;

 private:
  void ConfigureDetails();
  int InsertEntryItem(int entryIndex, bool force);
  // The list's filters as they stand: directory, "This Session Only", the program's own files.
  ListFilter CurrentFilter() const;
  void ShowFillingStatus();
  // The filter field is emptied and every item is shown again.
  void DropFilter();

  CMainFrame& frame_;
  SettingsStore& settings_;
  PictureListModel* model_ = nullptr;
  QItemSelectionModel* selection_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  DetailsView* details_ = nullptr;
  ThumbnailView* thumbs_ = nullptr;
  ListItemDelegate* detailsDelegate_ = nullptr;
  ListItemDelegate* gridDelegate_ = nullptr;
  ThumbnailGrid* grid_ = nullptr;
  std::unique_ptr<ListCommands> commands_;
  std::unique_ptr<ListFileOperations> fileOperations_;
  std::unique_ptr<ListDragDrop> dragDrop_;
  QTimer* filterTimer_ = nullptr;

  bool sessionOnly_ = false;
  int32_t sessionStartTime_ = 0;
  int fileCount_ = 0;
  int64_t totalBytes_ = 0;
  int sortColumn_ = 4;
  bool fullPath_ = false;
  bool thumbnailMode_ = false;
  std::string currentDirectory_;
  MoveTargets moveTargets_;
  bool filling_ = false;
  bool startupShowPending_ = true;
  uint64_t buildNumber_ = 0;
  std::chrono::steady_clock::time_point lastFillingStatus_;

  mutable std::vector<int> selected_;
  mutable bool selectedKnown_ = false;
};

}  // namespace pixmere
