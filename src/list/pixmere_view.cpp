/*
 * Runs the picture list: one model and one selection, shown through a details view and a thumbnail
 * view of which one is in front. FillList rebuilds the items from the catalogue; the insert, add
 * and remove methods change them in place and keep fileCount_ and totalBytes_ in step. An item
 * names its catalogue entry by number, while a position is a row of the sorted and filtered model,
 * so a position must be looked up again after a sort, a filter change or a removal. Commands, file
 * operations and dragging are left to helper objects that work on this view.
 */
#include "list/pixmere_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStackedLayout>
#include <QTimer>
#include <algorithm>

#include "base/error_message.h"
#include "base/file_helpers.h"
#include "base/timing.h"
#include "base/wait_cursor.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/directory_bar.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/desktop_open.h"
#include "list/file_operations.h"
#include "list/filter_words.h"
#include "list/list_commands.h"
#include "list/list_delegate.h"
#include "list/list_drag_drop.h"
#include "list/list_model.h"
#include "list/list_rules.h"
#include "list/list_status.h"
#include "list/new_pictures.h"
#include "list/thumbnail_grid.h"
#include "pictures/picture.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// While the list fills, its progress text is shown at most this often: each text is painted at
// once, and a large directory fills in a fraction of a second.
constexpr std::chrono::milliseconds kFillingStatusInterval(100);

// The mark column of the details view: the row's mark, or room for one.
const QPixmap& DetailsMark(int marks) {
  // Made once, with the size and pixel ratio of a real mark, so that the text of marked and
  // unmarked rows starts at the same place.
  static const QPixmap blank = [] {
    const QPixmap& mark = ListItemDelegate::MarkImage(1);
    QPixmap empty(mark.size());
    empty.setDevicePixelRatio(mark.devicePixelRatio());
    empty.fill(Qt::transparent);
    return empty;
  }();
  // Only the two lowest bits have a picture: marks of 4 alone would give the blank one.
  return (marks & 3) ? ListItemDelegate::MarkImage(marks) : blank;
}

}  // namespace

CPixmereView::CPixmereView(CMainFrame& frame, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), frame_(frame), settings_(settings) {
  setObjectName(QStringLiteral("PictureList"));
  model_ = new PictureListModel(catalogue(), this);
  selection_ = new QItemSelectionModel(model_, this);
  details_ = new DetailsView(*this, this);
  details_->setObjectName(QStringLiteral("PictureDetails"));
  thumbs_ = new ThumbnailView(*this, this);
  thumbs_->setObjectName(QStringLiteral("PictureThumbnails"));
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(thumbs_)}) {
    view->setModel(model_);
    // After setModel, which gives a view a selection model of its own. With the shared one in its
    // place, selection and focus carry over when the other view comes to the front.
    view->setSelectionModel(selection_);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
      if (index.isValid()) OpenSelection();
    });
  }
  detailsDelegate_ = new ListItemDelegate(details_);
  gridDelegate_ = new ListItemDelegate(thumbs_);
  gridDelegate_->setGrid(true);
  details_->setItemDelegate(detailsDelegate_);
  thumbs_->setItemDelegate(gridDelegate_);
  for (ListItemDelegate* delegate : {detailsDelegate_, gridDelegate_}) {
    // The window's keys make way while a name is typed (Delete, T, + and - reach the editor).
    connect(delegate, &ListItemDelegate::editingStarted, this, [this] { frame_.EnableAccelerators(false); });
    // Each editingStarted needs this counterpart, or the window's keys would stay off after the
    // editor has gone.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { frame_.EnableAccelerators(true); });
  }
  ConfigureDetails();

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(details_);
  stack_->addWidget(thumbs_);
  setFocusProxy(details_);

  grid_ = new ThumbnailGrid(thumbs_, model_, catalogue(), this);
  // Set once grid_ exists, because thumbnail mode reads it. The mode is looked up at every call,
  // so switching views needs no new function here.
  model_->decoration = [this](int entry, int marks) -> const QPixmap* {
    return thumbnailMode_ ? grid_->thumbnails().PixmapOf(entry) : &DetailsMark(marks);
  };

  commands_ = std::make_unique<ListCommands>(*this);
  fileOperations_ = std::make_unique<ListFileOperations>(*this);
  dragDrop_ = std::make_unique<ListDragDrop>(*this);
  model_->renameItem = [this](int row, const QString& text) { fileOperations_->RenameFromLabel(row, text); };
  model_->isNew = [this](int entry) { return document().IsNew(entry); };
  connect(&document(), &CPixmereDoc::seenChanged, this, [this] { currentView()->viewport()->update(); });

  // selected_ holds row numbers, so it goes stale not only when the selection changes but whenever
  // rows come, go or change places. A new way of moving rows must reach one of these signals too.
  const auto forget = [this] { selectedKnown_ = false; };
  connect(selection_, &QItemSelectionModel::selectionChanged, this, forget);
  connect(model_, &QAbstractItemModel::modelReset, this, forget);
  connect(model_, &QAbstractItemModel::rowsInserted, this, forget);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, forget);
  connect(model_, &QAbstractItemModel::layoutChanged, this, forget);

  // The directory bar chose a directory: the frame has given it to the document already.
  connect(frame_.directoryBar(), &CDirectoryBar::directoryChosen, this, [this] { ChangeDirectory(0); });
  // With an interval of 0 the filter runs when the event loop next turns, and start() on a running
  // timer only restarts it: several changes of the text within one turn cost one ApplyFilter.
  filterTimer_ = new QTimer(this);
  filterTimer_->setSingleShot(true);
  filterTimer_->setInterval(0);
  connect(filterTimer_, &QTimer::timeout, this, [this] { ApplyFilter(); });
  connect(frame_.directoryBar(), &CDirectoryBar::filterChanged, filterTimer_, qOverload<>(&QTimer::start));
  connect(frame_.directoryBar(), &CDirectoryBar::filterFocused, this, [this] { model_->PrepareFilter(); });

  document().SetListIdleWork([this](int) { return BuildNextThumbnail() != 0; });
  document().SetListStatusUpdate([this] { UpdateStatusText(); });
  document().SetListReturn([this] { EnsureFocusedVisible(); });
}

// The sort column, the thumbnail mode and the session choice need no saving here, as SortBy,
// SetThumbnailMode and SetSessionOnly store them at once.
CPixmereView::~CPixmereView() {
  // The document goes before the frame's pane: only the view's own state is saved here.
  if (!thumbnailMode_) SaveColumnWidths();
  settings_.Set(settings::kLastDirectory, currentDirectory_);
  for (int i = 0; i < kMoveTargetCount; ++i)
    settings_.SetSettingString(kGeneral, settings::MoveDirMruName(i), moveTargets_[static_cast<size_t>(i)]);
}

void CPixmereView::ConfigureDetails() {
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  // Lets the view measure one row and take the rest to be as high, which keeps a large directory
  // quick. It holds only while no row is made taller than the others.
  details_->setUniformRowHeights(true);
  details_->setAllColumnsShowFocus(true);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // In window pixels rather than the image's own: a mark of 32 pixels at ratio 2 takes 16.
  details_->setIconSize(ListItemDelegate::MarkImage(1).deviceIndependentSize().toSize());
  details_->setTextElideMode(Qt::ElideRight);
  QHeaderView* header = details_->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionsMovable(false);
  // Always ascending: a second click on the same heading sorts the same way again.
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
}

void CPixmereView::OnInitialUpdate() {
  // The default widths were made for a small 8-point font, in which a date such as 12/28/1998
  // is 54 pixels wide: a larger desktop font widens them alike, so that a date is not cut on a
  // first run. Stored widths are used as stored.
  const double scale = std::max(1.0, fontMetrics().horizontalAdvance(QStringLiteral("12/28/1998")) / 54.0);
  // If the date measures 81 pixels, the scale is 1.5 and a default width of 75 becomes 112.5,
  // rounded to 113. The array is filled before LoadColumnWidths so that these values stand where
  // nothing is stored.
  int widths[settings::kColumnCount];
  for (int column = 0; column < settings::kColumnCount; ++column)
    widths[column] = static_cast<int>(settings::kDefaultColumnWidths[column] * scale + 0.5);
  settings_.LoadColumnWidths(kMainWindow, widths, settings::kColumnCount);
  for (int column = 0; column < settings::kColumnCount; ++column)
    details_->setColumnWidth(column, widths[column]);

  // The remembered directory, chosen in the bar without a scan (the first Refresh scans).
  CDirectoryBar* bar = frame_.directoryBar();
  // A directory that the bar no longer has gives a negative index, and the bar's first one is
  // taken instead.
  const int remembered = bar->FindDirectory(settings_.Get(settings::kLastDirectory));
  bar->SelectDirectory(remembered < 0 ? 0 : remembered, false);

  for (int i = 0; i < kMoveTargetCount; ++i)
    moveTargets_[static_cast<size_t>(i)] = settings_.GetSettingString(kGeneral, settings::MoveDirMruName(i));
  // Both setters are told not to refill: each would otherwise run FillList(true), with a refresh
  // of the catalogue, before the single fill at the end.
  SetSessionOnly(settings_.Get(settings::kThisSessionOnly) != 0, false);
  SetThumbnailMode(settings_.Get(settings::kShowThumbnails) != 0, false);
  FillList(false);
}

CPixmereDoc& CPixmereView::document() const {
  return frame_.document();
}

Catalogue& CPixmereView::catalogue() const {
  return frame_.document().catalogue();
}

QAbstractItemView* CPixmereView::currentView() const {
  return thumbnailMode_ ? static_cast<QAbstractItemView*>(thumbs_) : details_;
}

// ---- The list ----

void CPixmereView::FillList(bool refreshCatalogue) {
  const WaitCursor wait;
  // While this is set, UpdateStatusText words its text as progress and goes by the running totals,
  // since the model does not have the new items yet.
  filling_ = true;
  ++buildNumber_;
  sessionStartTime_ = settings_.Get(settings::kSessionStartTime);
  // Counting the interval from here means that a fill shorter than 100 ms shows no progress text
  // at all.
  lastFillingStatus_ = std::chrono::steady_clock::now();
  Catalogue::RefreshReport report;
  if (refreshCatalogue) {
    // The items name entries by their number, and the load replaces every entry: a paint while it
    // runs (each status text is painted at once, and the window's dirty region with it) must find
    // no item naming a number of the old catalogue.
    model_->Reset({}, fullPath_, sortColumn_);
    report = document().catalogue().Refresh();
  }

  if (thumbnailMode_) {
    // Read from the settings at every fill, so a changed box size or orientation choice takes
    // effect with the next build.
    ThumbnailOptions options;
    options.boxWidth = settings_.Get(settings::kThumbWidth);
    options.boxHeight = settings_.Get(settings::kThumbHeight);
    options.saveThumbnails = settings_.Get(settings::kSaveThumbnails) != 0;
    options.applyOrientation = settings_.Get(settings::kApplyOrientation) != 0;
    grid_->StartBuild(options);
  } else {
    grid_->EndBuild();
  }

  fileCount_ = 0;
  totalBytes_ = 0;
  fullPath_ = settings_.Get(settings::kFullPath) != 0;
  Catalogue& entries = catalogue();
  // CurrentFilter uses sessionStartTime_, which therefore has to be loaded before this point.
  const ListFilter filter = CurrentFilter();
  std::vector<int> listed;
  for (int i = 0; i < entries.count(); ++i)
    if (PassesListFilter(entries.entry(i), filter, false)) listed.push_back(i);
  // One listing of the directory tells which files are gone; a directory that cannot be listed
  // marks none of them, and one that reads as empty (a drive not mounted) shows none of them.
  if (entries.count() > 0 && !listed.empty()) {
    bool offline = false;
    // The result only tells whether something is missing; which items leave the list is read from
    // the isDeleted marks.
    const std::vector<int> gone = entries.MarkMissingEntries(currentDirectory_, listed, &offline);
    if (offline)
      listed.clear();
    else if (!gone.empty())
      std::erase_if(listed, [&](int index) { return entries.entry(index).isDeleted; });
  }
  std::vector<PictureListModel::Item> items;
  items.reserve(listed.size());
  for (const int index : listed) {
    const ImageEntry& e = entries.entry(index);
    items.push_back({index, e.isProtected ? kProtectMark : 0});
    // The totals cover every item listed for the directory and session, also those that the words
    // typed in the filter field hide.
    ++fileCount_;
    totalBytes_ += e.size;
    ShowFillingStatus();
  }
  sortColumn_ = settings_.Get(settings::kSortColumn);
  model_->SetNaturalSort(settings_.Get(settings::kNaturalSort) != 0);
  model_->Reset(std::move(items), fullPath_, sortColumn_);
  details_->header()->setSortIndicator(sortColumn_, Qt::AscendingOrder);
  if (model_->count() > 0)
    selection_->setCurrentIndex(model_->index(0, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Cleared before the status update, which would otherwise show the progress text once more and
  // leave it standing.
  filling_ = false;
  UpdateStatusText();
  if (TimingEnabled()) TimingLine("list-filled", "files=" + std::to_string(model_->count()));

  // The workers start at once, while the window paints the new list.
  if (thumbnailMode_) grid_->RequestVisible();
  // The error waits until the list is filled and the thumbnails are asked for, so neither depends
  // on the user's answer to it.
  if (report.addFileStatus == kAddFileFailed) ShowErrorMessage(kStrAddLinkError);
}

void CPixmereView::ShowFillingStatus() {
  // The clock is read only at items 50, 100, 150 and so on, which keeps the check cheap within the
  // loop.
  if (fileCount_ % 50 != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFillingStatus_ < kFillingStatusInterval) return;
  lastFillingStatus_ = now;
  UpdateStatusText();
}

ListFilter CPixmereView::CurrentFilter() const {
  return ListFilter{currentDirectory_, sessionOnly_, sessionStartTime_,
                    DirectoryOf(catalogue().cataloguePath(), true)};
}

int CPixmereView::InsertEntryItem(int entryIndex, bool force) {
  const ImageEntry& e = catalogue().entry(entryIndex);
  if (!PassesListFilter(e, CurrentFilter(), force)) return -1;
  // False when the typed filter hides the new item. It is in the list all the same, and so is
  // counted below.
  const bool shown = model_->InsertAtTop({entryIndex, e.isProtected ? kProtectMark : 0});
  ++fileCount_;
  totalBytes_ += e.size;
  // Passing the stored column sorts the list as it was, which takes the item from the top to its
  // proper place.
  SortBy(settings_.Get(settings::kSortColumn));
  // A picture asked for is shown whatever was typed in the filter field.
  if (!shown && force) DropFilter();
  UpdateStatusText();
  // Looked up only now, because both SortBy and DropFilter move rows. An item that the filter
  // still hides gives -1.
  return PositionOfEntry(*this, entryIndex);
}

// Returns the item's position, or -1 when the number is outside the catalogue, the entry does not
// belong in this list, or the typed filter hides it and force is off.
int CPixmereView::AddEntry(int entryIndex, bool force) {
  if (entryIndex < 0 || entryIndex >= catalogue().count()) return -1;
  // Listed already but hidden by the filter: never a second item of the same entry.
  if (model_->filtered() && model_->HoldsEntry(entryIndex)) {
    if (!force) return -1;
    DropFilter();
    return PositionOfEntry(*this, entryIndex);
  }
  const int position = InsertEntryItem(entryIndex, force);
  if (position >= 0 && thumbnailMode_) grid_->ViewMoved();
  return position;
}

// The batch form of AddEntry: all items go in with one insertion and one sort, and become the
// selection. Numbers outside the catalogue and entries that do not pass the filter are skipped;
// the result counts the items added.
int CPixmereView::AddEntries(const std::vector<int>& entryIndices, bool force) {
  std::vector<PictureListModel::Item> items;
  items.reserve(entryIndices.size());
  const ListFilter filter = CurrentFilter();
  for (const int index : entryIndices) {
    if (index < 0 || index >= catalogue().count()) continue;
    const ImageEntry& e = catalogue().entry(index);
    if (!PassesListFilter(e, filter, force)) continue;
    items.push_back({index, e.isProtected ? kProtectMark : 0});
    ++fileCount_;
    totalBytes_ += e.size;
  }
  if (items.empty()) return 0;
  model_->InsertManyAtTop(items);
  SortBy(settings_.Get(settings::kSortColumn));
  std::vector<int> listed;
  listed.reserve(items.size());
  for (const auto& item : items) listed.push_back(item.entry);
  // Positions come back in rising order whatever the order of the entries, and the search for runs
  // below depends on that.
  const std::vector<int> positions = PositionsOfEntries(listed);
  // One range for each run of neighbours: a range per item costs the selection model dearly.
  QItemSelection brought;
  // Positions 2, 3, 4 and 7 become two ranges, 2 to 4 and 7 alone; i jumps to the end of each run.
  for (size_t i = 0; i < positions.size();) {
    size_t end = i + 1;
    while (end < positions.size() && positions[end] == positions[end - 1] + 1) ++end;
    brought.select(model_->index(positions[i], 0), model_->index(positions[end - 1], 0));
    i = end;
  }
  selection_->select(brought, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the focus to the first new item without touching the selection just made.
  if (!positions.empty())
    selection_->setCurrentIndex(model_->index(positions.front(), 0), QItemSelectionModel::NoUpdate);
  if (thumbnailMode_) grid_->ViewMoved();
  UpdateStatusText();
  return static_cast<int>(items.size());
}

std::vector<int> CPixmereView::PositionsOfEntries(const std::vector<int>& entryIndices) const {
  // One flag for each catalogue entry makes this a single pass over the rows instead of a search
  // for every entry. Numbers out of range are ignored, and an entry given twice still yields one
  // position.
  std::vector<bool> wanted(static_cast<size_t>(catalogue().count()), false);
  for (const int index : entryIndices)
    if (index >= 0 && index < catalogue().count()) wanted[static_cast<size_t>(index)] = true;
  std::vector<int> positions;
  for (int position = 0; position < model_->count(); ++position)
    if (wanted[static_cast<size_t>(model_->EntryAt(position))]) positions.push_back(position);
  return positions;
}

void CPixmereView::EntriesChanged(const std::vector<int>& entryIndices) {
  bool listed = false;
  for (const int entryIndex : entryIndices) {
    const int position = PositionOfEntry(*this, entryIndex);
    if (position < 0) continue;
    model_->RowChanged(position);
    listed = true;
  }
  // One sort after the loop serves all the changed rows, and none is made when no changed entry is
  // in sight.
  if (listed) SortBy(settings_.Get(settings::kSortColumn));
}

void CPixmereView::RemoveItem(int position) {
  if (position < 0 || position >= model_->count()) return;
  // Read before the removal, after which the same position names another item or none. The
  // catalogue must still hold the entry, as its size is taken off the total.
  const int entry = model_->EntryAt(position);
  model_->Remove(position);
  --fileCount_;
  totalBytes_ -= catalogue().entry(entry).size;
}

void CPixmereView::RemoveEntryItem(int entryIndex) {
  if (const int position = PositionOfEntry(*this, entryIndex); position >= 0) {
    RemoveItem(position);
  } else if (model_->RemoveHidden(entryIndex)) {
    // A hidden item was counted when it was listed, so it leaves the totals as well.
    --fileCount_;
    totalBytes_ -= catalogue().entry(entryIndex).size;
  }
}

void CPixmereView::RemoveItems(std::vector<int> positions) {
  // Sorting gathers the positions outside the list at the two ends, where the loops below strip
  // them, and the binary searches need the order. A duplicate left in would take its picture off
  // the totals twice.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  while (!positions.empty() && positions.back() >= model_->count()) positions.pop_back();
  while (!positions.empty() && positions.front() < 0) positions.erase(positions.begin());
  if (positions.empty()) return;

  // Where the focus goes when its item leaves, counted among the items that stay.
  const int focused = FocusedPosition();
  int focusAfter = -1;
  if (focused >= 0 && std::binary_search(positions.begin(), positions.end(), focused)) {
    // With the focus on 5 and rows 2, 5 and 6 leaving a list of 8, one row goes before it and four
    // stay, so focusAfter is 3: the old row 4 in the new numbering.
    const int removedBefore =
        static_cast<int>(std::lower_bound(positions.begin(), positions.end(), focused) - positions.begin());
    const int keptBefore = focused - removedBefore;
    const bool anyLeft = model_->count() > static_cast<int>(positions.size());
    // The nearest item left above the focused one, else the first below it.
    if (anyLeft) focusAfter = keptBefore > 0 ? keptBefore - 1 : 0;
  }
  // Done while the positions still name the items that leave; after RemoveRows they would not.
  for (const int position : positions) {
    --fileCount_;
    totalBytes_ -= catalogue().entry(model_->EntryAt(position)).size;
  }
  model_->RemoveRows(positions);
  // The selection model may have moved the focus itself during the removal; the row worked out
  // above is used only when no focus is left.
  if (focusAfter >= 0 && !selection_->currentIndex().isValid())
    selection_->setCurrentIndex(model_->index(focusAfter, 0), QItemSelectionModel::NoUpdate);
  if (thumbnailMode_) grid_->ViewMoved();  // other items come into sight
}

void CPixmereView::UpdateStatusText() {
  // The image view's status line stands while it is open.
  if (document().imageView()) return;
  // Without a text the status line keeps what it shows.
  std::optional<std::string> text;
  if (model_->filtered() && !filling_) {
    // Added up anew, because totalBytes_ also includes the items hidden by the filter.
    int64_t shownBytes = 0;
    for (int row = 0; row < model_->count(); ++row)
      shownBytes += catalogue().entry(model_->EntryAt(row)).size;
    text = ListStatusText(model_->count(), shownBytes, false, fileCount_);
  } else {
    text = ListStatusText(fileCount_, totalBytes_, filling_);
  }
  if (text) frame_.SetStatusText(QString::fromUtf8(*text));
}

void CPixmereView::SortBy(int column) {
  // Stored here, so the methods that call SortBy with the setting itself only put the rows in
  // order again.
  settings_.Set(settings::kSortColumn, column);
  sortColumn_ = column;
  // Set before Sort, so that names are compared by the setting as it is now.
  model_->SetNaturalSort(settings_.Get(settings::kNaturalSort) != 0);
  model_->Sort(column);
  details_->header()->setSortIndicator(column, Qt::AscendingOrder);
}

void CPixmereView::SetThumbnailMode(bool on, bool refill) {
  // First, because currentView below goes by this flag when it picks the view to bring to the
  // front and give the focus to.
  thumbnailMode_ = on;
  stack_->setCurrentWidget(currentView());
  setFocusProxy(currentView());
  settings_.Set(settings::kShowThumbnails, on ? 1 : 0);
  // Fills with a refresh, so switching the view also reads the catalogue again.
  if (refill) FillList(true);
}

void CPixmereView::SetSessionOnly(bool on, bool refill) {
  sessionOnly_ = on;
  settings_.Set(settings::kThisSessionOnly, on ? 1 : 0);
  if (refill) FillList(true);
}

void CPixmereView::ChangeDirectory(int barIndex) {
  currentDirectory_ = frame_.directoryBar()->DirectoryAt(barIndex);
  frame_.directoryBar()->ClearFilter();
  // A filter run still pending, from the last typing or from the clearing itself, would go over
  // the new directory's list a second time.
  filterTimer_->stop();
  model_->SetFilter({});
  FillList(false);
}

void CPixmereView::FocusFilter() {
  // A hidden field cannot take the keyboard, so the bar is brought up first.
  if (frame_.directoryBar()->isHidden()) frame_.OnCommand(cmd::kDirectoryBar);
  frame_.directoryBar()->FocusFilter();
}

void CPixmereView::ApplyFilter() {
  // DropFilter also calls this directly; a pending timer would only repeat the work.
  filterTimer_->stop();
  const int current = FocusedPosition();
  // Remembered by entry, since filtering gives the rows new numbers. If the entry is hidden
  // afterwards, the focus goes to the top row.
  const int currentEntry = current >= 0 ? model_->EntryAt(current) : -1;
  model_->SetFilter(FilterWords(frame_.directoryBar()->filterText().toUtf8().toStdString()));
  int position = currentEntry >= 0 ? PositionOfEntry(*this, currentEntry) : -1;
  if (position < 0 && model_->count() > 0) position = 0;
  if (position >= 0)
    selection_->setCurrentIndex(model_->index(position, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EnsureFocusedVisible();
  UpdateStatusText();
  if (TimingEnabled()) TimingLine("list-filled", "files=" + std::to_string(model_->count()));
  if (thumbnailMode_) grid_->ViewMoved();
}

void CPixmereView::GoToNextNew() {
  // Without a focus the position is -1, and the search begins at the top.
  const int next =
      NextNewPosition(*this, FocusedPosition(), [this](int entry) { return document().IsNew(entry); });
  if (next < 0) return;
  selection_->setCurrentIndex(model_->index(next, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EnsureFocusedVisible();
}

void CPixmereView::DropFilter() {
  frame_.directoryBar()->ClearFilter();
  filterTimer_->stop();
  // Applied at once rather than through the timer: InsertEntryItem and AddEntry look up a position
  // right afterwards and need the hidden rows back by then.
  ApplyFilter();
}

void CPixmereView::OpenSelection() {
  const bool external = settings_.Get(settings::kExternalViewer) != 0;
  // A copy, because SelectedPositions returns a reference to a member that is refilled after the
  // selection changes, which opening a file may bring about.
  const std::vector<int> positions = SelectedPositions();
  for (const int position : positions) {
    const std::string path = catalogue().entry(EntryIndexAt(position)).path;
    // The first picture opens the image view and ends the loop. For a text file followed by two
    // pictures, the text file goes to the desktop, the first picture to the view, and the second
    // is not opened. With the external viewer set, every file goes to the desktop.
    if (!external && PictureTypeOf(path) != PictureType::None) {
      document().OpenImageView(position, 0);
      return;
    }
    OpenWithDesktop(path);
  }
}

void CPixmereView::ToggleItemState(int mark) {
  const std::vector<int> positions = SelectedPositions();
  for (const int position : positions) {
    // Flipped for each item on its own: in a mixed selection the marked items lose the mark and
    // the others gain it.
    const int marks = model_->MarksAt(position) ^ mark;
    model_->SetMarks(position, marks);
    // Only the protect mark is carried over to the catalogue's record here; for another mark just
    // the item changes.
    if (mark == kProtectMark) {
      ImageEntry& e = catalogue().entry(EntryIndexAt(position));
      e.isProtected = (marks & kProtectMark) ? 1 : 0;
      e.isScanned = false;
      document().CatalogueChanged();
    }
  }
}

void CPixmereView::EnsureFocusedVisible() {
  const QModelIndex current = selection_->currentIndex();
  if (current.isValid()) currentView()->scrollTo(current);
}

void CPixmereView::SelectItem(int position) {
  if (position < 0 || position >= model_->count()) return;
  selection_->select(model_->index(position, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CPixmereView::DeselectAll() {
  selection_->clearSelection();
}

void CPixmereView::SelectAll() {
  // With no rows, the last index below would be asked for at row -1.
  if (model_->count() == 0) return;
  // A single range over all rows and columns, so the cost does not grow with the directory.
  const QItemSelection all(model_->index(0, 0),
                           model_->index(model_->count() - 1, model_->columnCount() - 1));
  selection_->select(all, QItemSelectionModel::Select);
}

void CPixmereView::SaveColumnWidths() {
  int widths[settings::kColumnCount];
  for (int column = 0; column < settings::kColumnCount; ++column)
    widths[column] = details_->columnWidth(column);
  settings_.SaveColumnWidths(kMainWindow, widths, settings::kColumnCount);
}

// ---- Navigation ----

int CPixmereView::ItemCount() const {
  return model_->count();
}

int CPixmereView::EntryIndexAt(int position) const {
  return model_->EntryAt(position);
}

bool CPixmereView::IsSelected(int position) const {
  return selection_->isSelected(model_->index(position, 0));
}

// Worked out on the first call and kept until a signal connected in the constructor clears
// selectedKnown_. The reference is to that kept list, so a caller that changes the selection or
// the rows while going through it must take a copy.
const std::vector<int>& CPixmereView::SelectedPositions() const {
  if (selectedKnown_) return selected_;
  // One pass over the selection's ranges: a select-all of a large directory is one range.
  std::vector<char> on(static_cast<size_t>(model_->count()), 0);
  for (const QItemSelectionRange& range : selection_->selection()) {
    if (range.left() > 0) continue;  // column 0 carries the row's selection
    for (int row = range.top(); row <= range.bottom(); ++row) on[static_cast<size_t>(row)] = 1;
  }
  selected_.clear();
  // Going through the flags gives the rows in list order, each once, whatever order the ranges
  // were selected in.
  for (size_t row = 0; row < on.size(); ++row)
    if (on[row]) selected_.push_back(static_cast<int>(row));
  selectedKnown_ = true;
  return selected_;
}

int CPixmereView::SelectedCount() const {
  return static_cast<int>(SelectedPositions().size());
}

int CPixmereView::MarksAt(int position) const {
  return model_->MarksAt(position);
}

void CPixmereView::SetSelected(int position, bool selected) {
  if (position < 0 || position >= model_->count()) return;
  selection_->select(
      model_->index(position, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void CPixmereView::SetFocused(int position) {
  if (position < 0 || position >= model_->count()) return;
  // Moves the focus alone; SetSelected is the one that changes the selection.
  selection_->setCurrentIndex(model_->index(position, 0), QItemSelectionModel::NoUpdate);
}

int CPixmereView::FocusedPosition() const {
  const QModelIndex current = selection_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// ---- Thumbnails ----

int CPixmereView::BuildNextThumbnail() {
  // Held back until the first idle call and cleared before the command is posted, so that the
  // picture is asked for only once.
  if (startupShowPending_) {
    // A picture the newsreader named before the program ran is shown now that the list is there.
    startupShowPending_ = false;
    frame_.PostCommand(cmd::kShowImage);
  }
  if (!thumbnailMode_ || model_->count() == 0) return 0;
  // The grid's workers make the images, so this returns at once, and the result is 0 on every
  // path.
  grid_->RequestVisible();
  return 0;
}

void CPixmereView::ViewMoved() {
  if (thumbnailMode_) grid_->ViewMoved();
}

ListThumbnails& CPixmereView::thumbnails() const {
  // There in the details view too, where EndBuild has left no build and PixmapOf gives null.
  return grid_->thumbnails();
}

// ---- What the item views hand over ----

void CPixmereView::ShowContextMenu(const QPoint& globalPosition) {
  commands_->ShowContextMenu(globalPosition);
}

void CPixmereView::StartDragOut() {
  // Both item views hand their drags and drops to this class, so details and thumbnails follow the
  // same rules.
  dragDrop_->StartDragOut();
}

bool CPixmereView::CanTakeDrop(const QMimeData* data) const {
  return dragDrop_->CanTakeDrop(data);
}

bool CPixmereView::TakeDrop(const QMimeData* data) {
  return dragDrop_->TakeDrop(data);
}

}  // namespace pixmere
