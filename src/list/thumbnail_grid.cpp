#include "list/thumbnail_grid.h"

#include <QTimer>
#include <algorithm>

#include "base/file_helpers.h"
#include "base/timing.h"
#include "catalogue/catalogue.h"
#include "list/list_delegate.h"
#include "list/list_model.h"
#include "list/list_rules.h"

namespace pixmere {
namespace {

// The probe of the grid for its first visible item steps this far, as the list always did.
constexpr int kProbeStep = 20;
constexpr int kLargestCell = 1024;

}  // namespace

ThumbnailGrid::ThumbnailGrid(ThumbnailView* view, PictureListModel* model, const Catalogue& catalogue,
                             QObject* parent)
    : QObject(parent),
      view_(view),
      model_(model),
      catalogue_(catalogue),
      thumbnails_(DirectoryOf(catalogue.cataloguePath(), true)) {
  view_->setViewMode(QListView::IconMode);
  view_->setMovement(QListView::Static);
  view_->setResizeMode(QListView::Adjust);
  view_->setFlow(QListView::LeftToRight);
  view_->setWrapping(true);
  view_->setUniformItemSizes(true);
  // The item delegate draws the label on two lines; the view's own wrapping stays off, so that
  // its layout does not measure every label of a large grid.
  view_->setWordWrap(false);
  view_->setTextElideMode(Qt::ElideMiddle);
  view_->setSelectionRectVisible(true);
  thumbnails_.arrived = [this](int entry) { Arrived(entry); };
  thumbnails_.retryLocked = [this] { RequestVisible(); };
}

void ThumbnailGrid::StartBuild(const ThumbnailOptions& options) {
  doneReported_ = false;
  thumbnails_.StartBuild(options, view_->devicePixelRatioF());
  // A box no thumbnail is made for (a damaged setting) still gives a grid that can be used.
  const int width = std::clamp(options.boxWidth, 8, kLargestCell);
  const int height = std::clamp(options.boxHeight, 8, kLargestCell);
  view_->setIconSize(QSize(width, height));
  // Room under each thumbnail for two lines of a usual download name.
  const QFontMetrics metrics = view_->fontMetrics();
  const QSize cell(std::max(width + 24, metrics.averageCharWidth() * 16), height + 2 * metrics.height() + 16);
  view_->setGridSize(cell);
  if (auto* delegate = qobject_cast<ListItemDelegate*>(view_->itemDelegate()))
    delegate->setCellWidth(cell.width() - 2);
}

void ThumbnailGrid::EndBuild() {
  thumbnails_.EndBuild();
}

void ThumbnailGrid::ViewMoved() {
  if (!thumbnails_.active() || requested_) return;
  requested_ = true;
  QTimer::singleShot(0, this, [this] { RequestVisible(); });
}

std::pair<int, int> ThumbnailGrid::VisibleRange() const {
  const QWidget* viewport = view_->viewport();
  int first = -1;
  for (int y = kProbeStep; y < viewport->height() && first < 0; y += kProbeStep)
    for (int x = kProbeStep; x < viewport->width(); x += kProbeStep)
      if (const QModelIndex hit = view_->indexAt(QPoint(x, y)); hit.isValid()) {
        first = hit.row();
        break;
      }
  if (first < 0) first = 0;
  const QSize cell = view_->gridSize();
  return {first, LastPossiblyVisible(first, model_->count(), viewport->width(), viewport->height(),
                                     cell.width(), cell.height())};
}

void ThumbnailGrid::RequestVisible() {
  requested_ = false;
  if (!thumbnails_.active()) return;
  const auto [first, last] = VisibleRange();
  std::vector<std::pair<int, std::string>> visible;
  for (int position = first; position <= last; ++position) {
    const int entry = model_->EntryAt(position);
    visible.emplace_back(entry, catalogue_.entry(entry).path);
  }
  thumbnails_.Request(visible);
  ReportDone(first, last);
}

void ThumbnailGrid::Arrived(int entry) {
  const auto [first, last] = VisibleRange();
  for (int position = first; position <= last; ++position) {
    if (model_->EntryAt(position) == entry) {
      model_->RowChanged(position);
      break;
    }
  }
  ReportDone(first, last);
}

void ThumbnailGrid::ReportDone(int first, int last) {
  if (doneReported_ || !TimingEnabled()) return;
  for (int position = first; position <= last; ++position)
    if (!thumbnails_.IsSettled(model_->EntryAt(position))) return;
  doneReported_ = true;
  TimingLine("thumbs-done", "built=" + std::to_string(thumbnails_.builtCount()));
}

}  // namespace pixmere
