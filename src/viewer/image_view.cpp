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
#include "pictures/decode_ahead.h"
#include "pictures/picture.h"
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

  fullScreenFrame_ = std::make_unique<FullScreenFrame>(frame_);
  if (IsSlideShow(mode_) && settings_.Get(settings::kFullScreen) != 0) SetFullScreen(true);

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
  // The zoom counts device pixels: at 1.0 a picture pixel is one pixel of the screen.
  return ScaledSize(picture_->fullWidth(), picture_->fullHeight(), zoom_.zoom() / devicePixelRatioF());
}

bool CImageView::slideShowRunning() const {
  return timer_ && timer_->running();
}

// ---- Showing ----

void CImageView::ShowEntry(int entryIndex, int oldPosition) {
  // 2. The list follows, so that it shows the last picture seen when image mode ends.
  if (!holdSelection_) FollowTo(oldPosition);
  // 3.
  currentEntry_ = entryIndex;
  currentPath_ = catalogue().entry(entryIndex).path;
  wantingWhole_ = false;
  // 6. The picture decoded ahead for this very path.
  const DecodeRequest request = ShowRequest();
  if (DecodeAhead* ahead = services_.prefetch) {
    if (std::optional<DecodeAhead::Result> decoded = ahead->Take(currentPath_, request)) {
      Install(std::move(decoded->picture), std::move(decoded->error), true);
      return;
    }
    // 7. Not decoded yet: the picture before stays shown, and the window goes on taking keys,
    // until the decode of this one (wanted first from now on) ends.
    // The workers first: the title and the status line are painted while they decode.
    loading_ = true;
    PrefetchNext();
    UpdateTitle();
    UpdateStatusLine();
    return;
  }
  // 7. Without workers, decoded here.
  std::string error;
  std::unique_ptr<Picture> picture;
  {
    const WaitCursor wait;
    picture = LoadPicture(currentPath_, &error, request);
  }
  Install(std::move(picture), std::move(error), false);
}

void CImageView::Install(std::unique_ptr<Picture> picture, std::string errorText, bool prefetched) {
  loading_ = false;
  // 1. Back to the top left, without a paint in between: the old picture is not scrolled, nor
  // the view marked for a paint that the status text's immediate paint would carry out with the
  // old picture (the new one is painted whole anyway).
  resettingScroll_ = true;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  resettingScroll_ = false;
  zoom_ = ZoomState{};
  frameFitted_ = false;
  // 5. The previous picture goes before the next one is shown. Its animation stops here, before
  // anything else is done for the next.
  painter_.SetPicture(nullptr);
  player_.reset();
  picture_ = std::move(picture);
  errorText_ = picture_ ? std::string() : std::move(errorText);
  prefetched_ = prefetched;
  // 8.
  if (picture_) {
    picture_->setHalftone(settings_.Get(settings::kHalftone) != 0);
    painter_.SetPicture(picture_.get());
    // A picture larger than the window can be is shown whole, shrunk to fit.
    zoom_ = StartZoom();
    StartAnimation();
  }
  seenPending_ = picture_ != nullptr;
  // 4. and 9. The status line and the decoding ahead once the picture is painted (Repaint): the
  // status line's own paint, and the workers woken, come second.
  UpdateTitle();
  if (isVisible()) {
    statusPending_ = true;
  } else {
    UpdateStatusLine();
    PrefetchNext();
  }
  if (TimingEnabled()) shownPending_ = ShownStep{currentPosition_, prefetched_, stepStart_, currentPath_};
}

void CImageView::TakeDecoded() {
  DecodeAhead* ahead = services_.prefetch;
  if (!ahead) return;
  if (loading_) {
    if (std::optional<DecodeAhead::Result> decoded = ahead->Take(currentPath_, ShowRequest())) {
      Install(std::move(decoded->picture), std::move(decoded->error), false);
      Repaint();
      return;
    }
    // The box may have changed meanwhile (full screen, a window maximized): asked again for it.
    PrefetchNext();
    return;
  }
  if (!wantingWhole_) return;
  std::optional<DecodeAhead::Result> whole = ahead->Take(currentPath_, WholeRequest());
  if (!whole) return;
  wantingWhole_ = false;
  if (!whole->picture || !picture_) return;
  // The same picture at its full resolution: zoom, scrolling and halftone stay.
  whole->picture->setHalftone(picture_->halftone());
  painter_.SetPicture(nullptr);
  picture_ = std::move(whole->picture);
  painter_.SetPicture(picture_.get());
  viewport()->update();
}

void CImageView::WantWholePicture() {
  if (!picture_ || loading_ || wantingWhole_) return;
  if (picture_->width() >= picture_->fullWidth() && picture_->height() >= picture_->fullHeight()) return;
  const std::optional<PixelSize> scaled = Scaled();
  if (!scaled || (scaled->width <= picture_->width() && scaled->height <= picture_->height())) return;
  if (!services_.prefetch) {
    std::unique_ptr<Picture> whole;
    {
      const WaitCursor wait;
      whole = LoadPicture(currentPath_, nullptr, WholeRequest());
    }
    if (!whole) return;
    whole->setHalftone(picture_->halftone());
    painter_.SetPicture(nullptr);
    picture_ = std::move(whole);
    painter_.SetPicture(picture_.get());
    return;
  }
  wantingWhole_ = true;
  PrefetchNext();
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
  ShowState state = ShowState::kShown;
  if (loading_)
    state = ShowState::kLoading;
  else if (services_.prefetch && services_.prefetch->IsBusy())
    state = ShowState::kPrefetching;
  const std::string line = ImageStatusLine(
      OrdinalInScope(mode_, list_, currentPosition_), TotalInScope(mode_, list_), state, currentPath_,
      catalogue().entry(currentEntry_).subject, picture_ && !loading_ ? ZoomPercent() : 100);
  // The workers' every start and end asks again: a line that stays is not painted again.
  const QString text = QString::fromUtf8(line);
  if (text == frame_.statusText()) return;
  frame_.SetStatusText(text);
}

void CImageView::PrefetchNext() {
  DecodeAhead* ahead = services_.prefetch;
  if (!ahead) return;
  const DecodeRequest request = ShowRequest();
  std::vector<DecodeAhead::Job> jobs;
  // What is needed now first: the picture named (or its whole for a zoom), then the walk ahead.
  // While the picture named is still to come, it is all the workers get: the pictures ahead would
  // take processors and memory from it, and are asked for once it is painted.
  if (loading_) {
    ahead->Want({{currentPath_, request}});
    return;
  }
  if (wantingWhole_) jobs.push_back({currentPath_, WholeRequest()});
  forward_ = ChoosePrefetch(mode_, list_, currentPosition_, forward_).forward;
  for (const int position : PositionsAhead(mode_, list_, currentPosition_, forward_, kPicturesAhead, 1))
    if (position >= 0 && position < list_.ItemCount())
      jobs.push_back({catalogue().entry(list_.EntryIndexAt(position)).path, request});
  ahead->Want(std::move(jobs));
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

DecodeRequest CImageView::WholeRequest() const {
  DecodeRequest request;
  request.applyOrientation = settings_.Get(settings::kApplyOrientation) != 0;
  return request;
}

DecodeRequest CImageView::ShowRequest() {
  DecodeRequest request = WholeRequest();
  // Shown fitted, a large picture needs no more pixels than the box has (JPEG decodes at 1/2,
  // 1/4 or 1/8 directly); zoomed in later, the whole picture is decoded then.
  if (settings_.Get(settings::kFitLargePictures) != 0) {
    const PixelSize box = LargestViewArea();
    request.boxWidth = std::max(1, box.width);
    request.boxHeight = std::max(1, box.height);
  }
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
  // Called as the workers start and end a decode: the one waited for may be ready.
  if (loading_ || wantingWhole_) TakeDecoded();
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

void CImageView::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (on) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fullScreenFrame_->Enter();
  } else {
    fullScreenFrame_->Leave();
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  if (ended_ || currentEntry_ < 0) return;
  // A fitted picture is fitted to its new room: the screen, or the window's work area once the
  // window has its bars and its state back (from the event loop).
  const auto refit = [this] {
    if (ended_) return;
    if (zoom_.fitted && picture_)
      zoom_.base = FitZoom(picture_->fullWidth(), picture_->fullHeight(), LargestViewArea());
    frameFitted_ = false;
    Repaint();
    UpdateScrollSizes();
    UpdateStatusLine();
  };
  refit();
  if (!on) QMetaObject::invokeMethod(this, refit, Qt::QueuedConnection);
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
