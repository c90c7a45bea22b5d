/*
 * Runs a search for duplicate pictures from the GUI thread and turns its result into a tree with
 * boxes to tick. Search collects inputs_ and starts a DuplicateSearch, the poll_ timer drives Poll
 * until it is done, and Finished takes over found_, saves the cache and has ShowGroups build the
 * tree. A new strictness takes a second path: Regroup compares found_ again on another thread, and
 * Poll shows that result. The indexes form a chain, from a group into found_ and from
 * HashedPicture::entry into inputs_, so inputs_ must stay unchanged as long as found_ is in use.
 */
#include "list/duplicates_window.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "list/file_operations.h"
#include "list/list_rules.h"
#include "list/picture_image.h"
#include "list/pixmere_view.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

constexpr int kPollMs = 50;
constexpr int kIconSize = 64;
// Thumbnails made per pass of the event loop, so that a result of many groups stays answering.
constexpr int kIconsPerPass = 4;
// The path's raw bytes are kept beside the text shown, because a name decoded for display may not
// turn back into the same bytes.
constexpr int kPathRole = Qt::UserRole + 1;

// The order is that of the header labels, and ShowGroups loops from kPixelsColumn to kDateColumn,
// so the values must stay consecutive.
enum Column { kPictureColumn, kPixelsColumn, kBytesColumn, kGroupColumn, kSubjectColumn, kDateColumn };

QString FileText(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

CDuplicatesWindow::CDuplicatesWindow(CPixmereView& list) : QDialog(&list), list_(list) {
  setObjectName(QStringLiteral("DuplicatesWindow"));
  setWindowTitle(QStringLiteral("Find Duplicates"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  cachePath_ = DirectoryOf(list_.catalogue().cataloguePath(), true) + HashCache::kFileName;
  // A failed load is remembered so that Finished writes the cache even when the search hashed
  // nothing.
  cacheDamaged_ = !cache_.Load(cachePath_);

  auto* layout = new QVBoxLayout(this);
  scope_ = new QLabel(this);
  layout->addWidget(scope_);
  auto* progressRow = new QHBoxLayout;
  progress_ = new QProgressBar(this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelSearch"));
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(cancel_);
  layout->addLayout(progressRow);

  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("Strictness:"), this));
  strictness_ = new QSpinBox(this);
  strictness_->setObjectName(QStringLiteral("strictness"));
  strictness_->setRange(kMinStrictness, kMaxStrictness);
  strictness_->setValue(kDefaultStrictness);
  strictness_->setToolTip(QStringLiteral("Higher: only pictures that look more alike are grouped"));
  options->addWidget(strictness_);
  options->addStretch(1);
  whole_ = new QPushButton(QStringLiteral("Search the Whole Catalogue"), this);
  whole_->setObjectName(QStringLiteral("searchWholeCatalogue"));
  options->addWidget(whole_);
  layout->addLayout(options);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("duplicateGroups"));
  tree_->setHeaderLabels({QStringLiteral("Picture"), QStringLiteral("Pixels"), QStringLiteral("Bytes"),
                          QStringLiteral("Newsgroup"), QStringLiteral("Subject"), QStringLiteral("Date")});
  tree_->setIconSize(QSize(kIconSize, kIconSize));
  tree_->setUniformRowHeights(false);
  // Long paths keep their file names in sight.
  tree_->setTextElideMode(Qt::ElideMiddle);
  layout->addWidget(tree_, 1);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("searchNote"));
  note_->setWordWrap(true);
  layout->addWidget(note_);

  auto* buttons = new QHBoxLayout;
  selectSmaller_ = new QPushButton(QStringLiteral("Select Smaller Copies"), this);
  deleteSelected_ = new QPushButton(QStringLiteral("Delete Selected"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(selectSmaller_);
  buttons->addWidget(deleteSelected_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(820, 560);

  poll_ = new QTimer(this);
  // Not started here: Search and Regroup start it, and Poll stops it once neither kind of work is
  // left.
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &CDuplicatesWindow::Poll);
  icons_ = new QTimer(this);
  // An interval of 0 fires on each pass of the event loop, so thumbnails are made in between other
  // events.
  icons_->setInterval(0);
  connect(icons_, &QTimer::timeout, this, &CDuplicatesWindow::MakeNextIcons);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Cancel sets a flag and does not wait. The search still ends through done(), Poll and
    // Finished, which show what was hashed so far.
    if (search_) search_->Cancel();
  });
  connect(whole_, &QPushButton::clicked, this, [this] { Search(true); });
  // Comparing tens of thousands of pictures again takes a moment: not on the window's thread.
  connect(strictness_, &QSpinBox::valueChanged, this, [this] {
    // A change during a search is not lost: Finished compares the distance the search used with
    // the one shown now.
    if (!search_) Regroup();
  });
  connect(selectSmaller_, &QPushButton::clicked, this, &CDuplicatesWindow::SelectSmallerCopies);
  connect(deleteSelected_, &QPushButton::clicked, this, &CDuplicatesWindow::DeleteSelected);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// The thread must be joined here, as destroying a joinable std::thread ends the program. A running
// search is cancelled and waited for by its own destructor; search_ is declared after cache_ and
// so is destroyed before the cache it refers to.
CDuplicatesWindow::~CDuplicatesWindow() {
  DropRegrouping();
}

// At most one regrouping runs at a time. Changes made meanwhile just set regroupAgain_, so three
// clicks during one run lead to one further run, at the strictness then shown.
void CDuplicatesWindow::Regroup() {
  if (regrouping_) {
    regroupAgain_ = true;
    return;
  }
  regrouping_ = std::make_unique<Regrouping>();
  Regrouping* work = regrouping_.get();
  // The captures are evaluated on the GUI thread: the new thread gets its own copy of found_ and a
  // ready distance, and touches no widget. The plain pointer stays valid because the Regrouping is
  // destroyed only after the join.
  work->thread = std::thread([work, pictures = found_, distance = MaxDistanceFor(strictness_->value())] {
    work->groups = DuplicateGroups(pictures, distance);
    // Set last: once Poll reads true from this atomic, the finished groups are visible to it too.
    work->done = true;
  });
  poll_->start();
}

// Blocks until the comparison has run to its end, since nothing interrupts it. A wish to regroup
// again is dropped as well, as it belonged to the old pictures.
void CDuplicatesWindow::DropRegrouping() {
  if (!regrouping_) return;
  regrouping_->thread.join();
  regrouping_.reset();
  regroupAgain_ = false;
}

void CDuplicatesWindow::Search(bool wholeCatalogue) {
  if (search_) return;
  // Groups being made of what is about to be replaced would name the wrong pictures.
  DropRegrouping();
  inputs_.clear();
  const Catalogue& catalogue = list_.catalogue();
  for (int i = 0; i < catalogue.count(); ++i) {
    const ImageEntry& entry = catalogue.entry(i);
    if (entry.isDeleted || PictureTypeOf(entry.path) == PictureType::None) continue;
    if (!wholeCatalogue && !IsInDirectory(entry, list_.currentDirectory())) continue;
    // The number stored is the place in inputs_, not the catalogue index. If catalogue entries 0
    // and 1 are skipped, entry 2 gets 0.
    inputs_.push_back({static_cast<int>(inputs_.size()), entry.path});
  }
  scope_->setText(wholeCatalogue
                      ? QStringLiteral("The whole catalogue")
                      : QStringLiteral("The directory %1").arg(FileText(list_.currentDirectory())));
  tree_->clear();
  // These are plain pointers to the items that clear() has just deleted, so the list must be
  // emptied along with the tree.
  iconsWanted_.clear();
  icons_->stop();
  found_.clear();
  note_->clear();
  // A range of 0 to 0 would make QProgressBar show a busy indicator, hence at least 1 for an empty
  // search.
  progress_->setRange(0, std::max(1, static_cast<int>(inputs_.size())));
  progress_->setValue(0);
  progress_->show();
  cancel_->show();
  cancel_->setEnabled(true);
  whole_->setEnabled(false);
  selectSmaller_->setEnabled(false);
  deleteSelected_->setEnabled(false);
  // The search keeps a reference to cache_ and reads it on its threads, so the cache must not
  // change before Finished.
  search_ = std::make_unique<DuplicateSearch>(inputs_, cache_, std::max(1, QThread::idealThreadCount()),
                                              MaxDistanceFor(strictness_->value()));
  search_->Start();
  poll_->start();
}

void CDuplicatesWindow::Poll() {
  if (regrouping_ && regrouping_->done) {
    regrouping_->thread.join();
    // Moved out first so that regrouping_ is null when Regroup is called below; otherwise Regroup
    // would take the old run for a running one and just set the flag again.
    const std::unique_ptr<Regrouping> made = std::move(regrouping_);
    if (regroupAgain_) {
      regroupAgain_ = false;
      Regroup();  // the strictness changed again meanwhile
    } else {
      ShowGroups(&made->groups);
    }
  }
  if (search_) {
    progress_->setValue(search_->looked());
    if (search_->done()) Finished();
  }
  // A Regroup started above has set regrouping_ again, which keeps the timer going.
  if (!search_ && !regrouping_) poll_->stop();
}

void CDuplicatesWindow::Finished() {
  // With search_ null the window no longer counts as searching, and a new strictness goes to
  // Regroup. The local keeps the groups alive while ShowGroups reads them through a pointer.
  const std::unique_ptr<DuplicateSearch> search = std::move(search_);
  found_ = search->pictures();
  // Comes before Save, which writes cache_, and happens after a cancel too, so fingerprints
  // already made are kept. If Save returns other than 0, cacheDamaged_ stays set and the end of
  // the next search tries again.
  search->StoreInto(cache_);
  // A damaged cache is written whole again even when nothing new was hashed.
  if (search->hashedNow() > 0 || cacheDamaged_) cacheDamaged_ = cache_.Save(cachePath_) != 0;
  cancel_->setEnabled(false);
  whole_->setEnabled(true);
  // Without its progress bar the idle button would stretch across the window.
  progress_->hide();
  cancel_->hide();
  QStringList notes;
  if (search->cancelled())
    notes << QStringLiteral("The search was cancelled: only the pictures hashed so far are compared.");
  if (search->vanished() > 0)
    notes << QStringLiteral("%1 picture(s) vanished during the search and were skipped.")
                 .arg(search->vanished());
  if (search->unreadable() > 0)
    notes << QStringLiteral("%1 picture(s) could not be read and were skipped.").arg(search->unreadable());
  // The strictness may have changed while the search ran (then the groups are made here).
  if (search->maxDistance() == MaxDistanceFor(strictness_->value()))
    ShowGroups(&search->groups());
  else
    ShowGroups();
  // Counts the tree's top items, so it has to follow ShowGroups.
  notes.prepend(QStringLiteral("%1 group(s) of pictures that are the same, among %2 pictures.")
                    .arg(tree_->topLevelItemCount())
                    .arg(found_.size()));
  note_->setText(notes.join(u' '));
  if (TimingEnabled()) {
    // Counts the pictures that landed in a group, not those searched.
    int pictures = 0;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) pictures += tree_->topLevelItem(i)->childCount();
    TimingLine("duplicates-done", "hashed=" + std::to_string(search->hashedNow()) +
                                      " groups=" + std::to_string(tree_->topLevelItemCount()) +
                                      " pictures=" + std::to_string(pictures));
  }
}

// Rebuilds the tree from nothing, so ticks set before are lost. Without made, the groups are
// computed here on the GUI thread. The indexes in made must refer to found_ as it is now.
void CDuplicatesWindow::ShowGroups(const std::vector<std::vector<int>>* made) {
  tree_->clear();
  iconsWanted_.clear();
  const Catalogue& catalogue = list_.catalogue();
  const auto groups = made ? *made : DuplicateGroups(found_, MaxDistanceFor(strictness_->value()));
  for (const std::vector<int>& group : groups) {
    auto* top = new QTreeWidgetItem(tree_, {QStringLiteral("%1 pictures").arg(group.size())});
    // A group's heading can be neither selected nor ticked.
    top->setFlags(Qt::ItemIsEnabled);
    for (const int index : group) {
      const HashedPicture& picture = found_[static_cast<size_t>(index)];
      const std::string& path = inputs_[static_cast<size_t>(picture.entry)].path;
      // Looked up anew by path, because catalogue indexes may have changed since the search. A
      // path no longer found still gets its row, with newsgroup, subject and date left blank.
      const int entry = catalogue.FindByPath(path);
      const ImageEntry* e = entry >= 0 ? &catalogue.entry(entry) : nullptr;
      auto* item = new QTreeWidgetItem(top);
      item->setText(kPictureColumn, FileText(path));
      item->setText(kPixelsColumn, QStringLiteral("%1 x %2").arg(picture.width).arg(picture.height));
      item->setText(kBytesColumn, QString::number(picture.bytes));
      if (e) {
        item->setText(kGroupColumn, QString::fromUtf8(e->newsgroup));
        item->setText(kSubjectColumn, QString::fromUtf8(e->subject));
        item->setText(kDateColumn, QString::fromUtf8(DateText(e->decodeTime)));
      }
      item->setData(kPictureColumn, kPathRole, QByteArray::fromStdString(path));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(kPictureColumn, Qt::Unchecked);
      iconsWanted_.push_back(item);
    }
    top->setExpanded(true);
  }
  for (int column = kPixelsColumn; column <= kDateColumn; ++column) tree_->resizeColumnToContents(column);
  // At least 280 wide, while a wider column set by the user is kept.
  tree_->setColumnWidth(kPictureColumn, std::max(tree_->columnWidth(kPictureColumn), 280));
  const bool any = !groups.empty();
  selectSmaller_->setEnabled(any);
  deleteSelected_->setEnabled(any);
  if (!iconsWanted_.empty()) icons_->start();
}

// Takes items from the back, so the last pictures in the tree get their thumbnails first. Ten
// pictures take three passes of 4, 4 and 2, and the third stops the timer. A picture that fails to
// load is left without an icon and is not tried again.
void CDuplicatesWindow::MakeNextIcons() {
  DecodeRequest request;
  // Whatever size comes back is scaled below to fit the box with its proportions kept: 128 x 96
  // becomes 64 x 48.
  request.boxWidth = kIconSize;
  request.boxHeight = kIconSize;
  for (int made = 0; made < kIconsPerPass && !iconsWanted_.empty(); ++made) {
    QTreeWidgetItem* item = iconsWanted_.back();
    iconsWanted_.pop_back();
    const std::string path = item->data(kPictureColumn, kPathRole).toByteArray().toStdString();
    if (const auto picture = LoadPicture(path, nullptr, request)) {
      const QImage image = ImageOfPicture(*picture);
      if (!image.isNull())
        item->setIcon(kPictureColumn,
                      QPixmap::fromImage(
                          image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
  }
  if (iconsWanted_.empty()) icons_->stop();
}

// Read from the tree rather than from found_, so the answer is what the window shows at this
// moment.
std::vector<std::vector<std::string>> CDuplicatesWindow::Groups() const {
  std::vector<std::vector<std::string>> groups;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree_->topLevelItem(i);
    std::vector<std::string> paths;
    for (int k = 0; k < top->childCount(); ++k)
      paths.push_back(top->child(k)->data(kPictureColumn, kPathRole).toByteArray().toStdString());
    groups.push_back(std::move(paths));
  }
  return groups;
}

void CDuplicatesWindow::SelectSmallerCopies() {
  // The children are in the group's order, largest first.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    // Overwrites ticks the user has set: in a group of three the first is unticked and the other
    // two are ticked.
    QTreeWidgetItem* top = tree_->topLevelItem(i);
    for (int k = 0; k < top->childCount(); ++k)
      top->child(k)->setCheckState(kPictureColumn, k == 0 ? Qt::Unchecked : Qt::Checked);
  }
}

void CDuplicatesWindow::DeleteSelected() {
  // found_ is about to shrink, and groups still being made would carry indexes into the longer
  // list.
  DropRegrouping();
  Catalogue& catalogue = list_.catalogue();
  std::vector<int> entries;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree_->topLevelItem(i);
    for (int k = 0; k < top->childCount(); ++k) {
      const QTreeWidgetItem* item = top->child(k);
      // The tick decides, not the row's highlight.
      if (item->checkState(kPictureColumn) != Qt::Checked) continue;
      const int entry =
          catalogue.FindByPath(item->data(kPictureColumn, kPathRole).toByteArray().toStdString());
      if (entry >= 0) entries.push_back(entry);
    }
  }
  // With nothing ticked, or the question answered with no, the tree and its ticks stay as they
  // are.
  if (entries.empty() || list_.fileOperations().DeleteEntries(entries) == 0) return;
  // What is gone leaves the groups; a group of one is no group.
  std::vector<HashedPicture> kept;
  for (const HashedPicture& picture : found_)
    if (catalogue.FindByPath(inputs_[static_cast<size_t>(picture.entry)].path) >= 0) kept.push_back(picture);
  // Just found_ shrinks. inputs_ keeps its length, so the entry numbers of the pictures kept still
  // lead to the right paths.
  found_ = std::move(kept);
  // The old groups' indexes no longer fit found_, so the groups are made again here.
  ShowGroups();
}

}  // namespace pixmere
