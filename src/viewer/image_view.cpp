#include "viewer/image_view.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

#include "base/error_message.h"
#include "base/timing.h"
#include "base/wait_cursor.h"
#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/pixmere_view.h"
#include "pictures/picture.h"
#include "pictures/prefetch_worker.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "viewer/animation.h"
#include "viewer/animation_player.h"
#include "viewer/full_screen.h"
#include "viewer/navigation_scope.h"
#include "viewer/prefetch_direction.h"
#include "viewer/slide_show_rules.h"
#include "viewer/slide_show_timer.h"
#include "viewer/view_texts.h"

namespace pixmere {

CImageView::HandlerScope::HandlerScope(CImageView& view) : view_(view) {
  ++view_.handlerDepth_;
}

CImageView::HandlerScope::~HandlerScope() {
  if (--view_.handlerDepth_ > 0) return;
  if (view_.closePending_) {
    view_.closePending_ = false;
    view_.document().CloseImageView();
  }
  if (view_.deletePending_) view_.deleteLater();
}

CImageView::CImageView(const ImageViewSetup& setup, int startPosition, ImageViewMode mode,
                       std::chrono::steady_clock::time_point requested, QWidget* parent)
    : QAbstractScrollArea(parent),
      frame_(*setup.frame),
      list_(*setup.list),
      settings_(*setup.settings),
      services_(setup.services),
      mode_(mode) {
  const HandlerScope scope(*this);
  setObjectName(QStringLiteral("ImageView"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::Panel | QFrame::Plain);
  setLineWidth(1);
  // Every paint covers what it is asked to: no erasing first, no flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  horizontalScrollBar()->setSingleStep(30);
  verticalScrollBar()->setSingleStep(30);

  fullScreen_ = IsSlideShow(mode_) && settings_.Get(settings::kFullScreen) != 0;
  fullScreenFrame_ = std::make_unique<FullScreenFrame>(frame_);
  if (fullScreen_) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fullScreenFrame_->Enter();
  }

  stepStart_ = requested;
  const int count = list_.ItemCount();
  if (count > 0) {
    currentPosition_ = std::clamp(startPosition, 0, count - 1);
    ShowEntry(list_.EntryIndexAt(currentPosition_), -1);
  }
  UpdateScrollSizes();
  if (IsSlideShow(mode_)) StartSlideShow();
}

CImageView::~CImageView() {
  // The frame may be going too: only what is the view's own is released here.
  timer_.reset();
  painter_.SetPicture(nullptr);
  player_.reset();
}

Catalogue& CImageView::catalogue() const {
  return frame_.document().catalogue();
}

CPixmereDoc& CImageView::document() const {
  return frame_.document();
}

std::optional<PixelSize> CImageView::Scaled() const {
  if (!picture_) return std::nullopt;
  return ScaledSize(picture_->width(), picture_->height(), ZoomOfSteps(zoomSteps_));
}

bool CImageView::slideShowRunning() const {
  return timer_ && timer_->running();
}

// ---- Showing ----

void CImageView::ShowEntry(int entryIndex, int oldPosition) {
  // 1. Back to the top left, without a paint in between: the old picture is not scrolled, nor
  // the view marked for a paint that the status text's immediate paint would carry out with the
  // old picture (the new one is painted whole anyway).
  resettingScroll_ = true;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  resettingScroll_ = false;
  // 2. The list follows, so that it shows the last picture seen when image mode ends.
  if (!holdSelection_) FollowTo(oldPosition);
  // 3.
  zoomSteps_ = 0;
  frameFitted_ = false;
  currentEntry_ = entryIndex;
  currentPath_ = catalogue().entry(entryIndex).path;
  // 4.
  UpdateTitle();
  UpdateStatusLine();
  // 5. The previous picture goes before the next is decoded: memory holds one shown picture. Its
  // animation stops here, before anything else is done for the next.
  errorText_.clear();
  painter_.SetPicture(nullptr);
  player_.reset();
  picture_.reset();
  // 6. The worker's picture, when it decoded this very path; any other is dropped here.
  prefetched_ = false;
  if (PrefetchWorker* worker = services_.prefetch) {
    std::string path;
    std::unique_ptr<Picture> waiting;
    if (worker->TakeResult(path, waiting) && path == currentPath_) {
      picture_ = std::move(waiting);
      prefetched_ = true;
    }
  }
  // 7.
  if (!picture_) {
    const WaitCursor wait;
    picture_ = LoadPicture(currentPath_, &errorText_, ShowRequest());
  }
  // 8.
  if (picture_) {
    picture_->setHalftone(settings_.Get(settings::kHalftone) != 0);
    painter_.SetPicture(picture_.get());
    StartAnimation();
  }
  seenPending_ = picture_ != nullptr;
  // 9.
  PrefetchNext();
  if (TimingEnabled()) shownPending_ = ShownStep{currentPosition_, prefetched_, stepStart_, currentPath_};
}

void CImageView::FollowTo(int oldPosition) {
  if (oldPosition >= 0) {
    FollowSelection(list_, oldPosition, currentPosition_);
    return;
  }
  // Opening: with at most one item selected, the picture shown becomes the selection.
  if (list_.SelectedCount() > 1) return;
  list_.DeselectAll();
  list_.SetSelected(currentPosition_, true);
  list_.SetFocused(currentPosition_);
}

void CImageView::UpdateTitle() {
  const int entry = currentEntry_;
  const std::string subject = entry >= 0 ? catalogue().entry(entry).subject : std::string();
  frame_.setWindowTitle(QString::fromUtf8(ImageTitle(LoadString(kStrMainCaption), currentPath_, subject)));
}

void CImageView::UpdateStatusLine() {
  if (currentEntry_ < 0) return;
  const bool busy = services_.prefetch && services_.prefetch->IsBusy();
  const std::string line =
      ImageStatusLine(OrdinalInScope(mode_, list_, currentPosition_), TotalInScope(mode_, list_), busy,
                      currentPath_, catalogue().entry(currentEntry_).subject);
  frame_.SetStatusText(QString::fromUtf8(line));
}

void CImageView::PrefetchNext() {
  PrefetchWorker* worker = services_.prefetch;
  if (!worker || worker->IsBusy()) return;
  const PrefetchChoice choice = ChoosePrefetch(mode_, list_, currentPosition_, forward_);
  forward_ = choice.forward;
  if (choice.target < 0 || choice.target >= list_.ItemCount()) return;
  worker->Request(catalogue().entry(list_.EntryIndexAt(choice.target)).path, ShowRequest());
}

void CImageView::StartAnimation() {
  if (!MayAnimate(*picture_)) return;
  // Where the frames leave the screen open, the view's own background shows.
  const uint8_t shade = fullScreen_ ? 0 : 255;
  player_ = AnimationPlayer::Start(currentPath_, ColourEntry{shade, shade, shade, 0}, [this] {
    painter_.SetPicture(&player_->canvas());
    viewport()->update();
  });
  if (player_) painter_.SetPicture(&player_->canvas());
}

DecodeRequest CImageView::ShowRequest() const {
  DecodeRequest request;
  request.applyOrientation = settings_.Get(settings::kApplyOrientation) != 0;
  return request;
}

void CImageView::GoTo(int position) {
  if (position < 0 || position >= list_.ItemCount()) return;
  const int old = currentPosition_;
  currentPosition_ = position;
  ShowEntry(list_.EntryIndexAt(position), old);
  Repaint();
}

void CImageView::ShowAt(int position) {
  const HandlerScope scope(*this);
  if (ended_) return;
  BeginStep();
  GoTo(position);
}

void CImageView::RefreshStatusText() {
  if (ended_) return;
  Resync();
  UpdateStatusLine();
}

int CImageView::SyncedPosition() const {
  const int count = list_.ItemCount();
  const Catalogue& entries = catalogue();
  const bool entryValid = currentEntry_ >= 0 && currentEntry_ < entries.count() &&
                          entries.entry(currentEntry_).path == currentPath_;
  if (entryValid && currentPosition_ >= 0 && currentPosition_ < count &&
      list_.EntryIndexAt(currentPosition_) == currentEntry_)
    return currentPosition_;
  const int entry = entryValid ? currentEntry_ : entries.FindByPath(currentPath_);
  if (entry >= 0) {
    const int position = PositionOfEntry(list_, entry);
    if (position >= 0) return position;
  }
  return std::clamp(currentPosition_, 0, std::max(0, count - 1));
}

int CImageView::SyncCurrentPosition() {
  const int entry = catalogue().FindByPath(currentPath_);
  const int position = entry >= 0 ? PositionOfEntry(list_, entry) : -1;
  if (position < 0) {
    ShowErrorMessage(kStrOutOfSync);
    return -1;
  }
  currentPosition_ = position;
  currentEntry_ = entry;
  return entry;
}

// ---- Ending ----

void CImageView::PostToggleImageMode() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        const HandlerScope scope(*this);
        if (!ended_) RunCommand(cmd::kToggleImageMode);
      },
      Qt::QueuedConnection);
}

bool CImageView::DeferClose() {
  if (handlerDepth_ == 0) return false;
  closePending_ = true;
  return true;
}

void CImageView::EndImageMode() {
  if (ended_) return;
  ended_ = true;
  StopSlideShow();
  fullScreenFrame_->Leave();
  painter_.SetPicture(nullptr);
  player_.reset();
  picture_.reset();
}

void CImageView::DeleteWhenIdle() {
  deletePending_ = true;
  if (handlerDepth_ == 0) deleteLater();
}

// ---- Slide show ----

void CImageView::StartSlideShow() {
  timer_ = services_.makeTimer ? services_.makeTimer(this) : MakeSlideShowTimer(this);
  timer_->Start(SlideShowPeriodMs(settings_.Get(settings::kFrameSeconds)), [this] { OnTick(); });
}

void CImageView::StopSlideShow() {
  if (timer_) timer_->Stop();
}

void CImageView::OnTick() {
  const HandlerScope scope(*this);
  if (ended_) return;
  BeginStep();
  Resync();
  const SlideShowTick tick =
      NextSlide(mode_, list_, currentPosition_, settings_.Get(settings::kContinuousLoop) != 0);
  if (tick.end) {
    StopSlideShow();
    PostToggleImageMode();
    return;
  }
  GoTo(tick.next);
}

}  // namespace pixmere
