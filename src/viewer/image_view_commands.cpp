/*
 * Answers for the image view's commands: which it takes, when each is enabled or checked, and what
 * each does. A choice from the popup menu passes through RunCommand, which asks Handles and
 * UpdateState before Execute; the paging keys go straight to Step, so Step tests the ends of the
 * walk itself. Steps share currentPosition_, matched to the list again before it is used, and
 * forward_, the direction for decoding ahead. A command or menu can wait for the user while other
 * events run, so handlers open a HandlerScope and test ended_ before acting.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "base/error_message.h"
#include "base/wait_cursor.h"
#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/file_operations.h"
#include "list/list_commands.h"
#include "list/new_pictures.h"
#include "list/pixmere_view.h"
#include "pictures/picture.h"
#include "pictures/wallpaper.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "viewer/image_view.h"
#include "viewer/image_view_menu.h"
#include "viewer/navigation_scope.h"
#include "viewer/picture_window.h"

// The image view's commands with their enable and check rules, its keys and its mouse.

namespace pixmere {

using namespace cmd;

bool CImageView::Handles(int id) const {
  switch (id) {
    case kPrevious:
    case kNext:
    case kFirst:
    case kLast:
    case kEnlarge:
    case kReduce:
    case kActualSize:
    case kFitInWindow:
    case kHalftone:
    case kDelete:
    case kDeletePermanently:
    case kUndo:
    case kMoveButton:
    case kMove:
    case kSetWallpaper:
    case kSpawnWindow:
    case kToggleImageMode:
    case kFullScreenView:
    case kNextNewPicture:
      return true;
    // Claimed only while it has full screen to leave; in a slide show, or outside full screen, the
    // answer is false and the key is left to the document.
    case kEscape:
      // Out of full screen first; out of image mode (the document's) after that.
      return fullScreen_ && !IsSlideShow(mode_);
    default:
      return false;
  }
}

// Sets only what differs from the state passed in: a command without a case, such as kFirst or
// kReduce, keeps the caller's values. kFirst therefore stays enabled on the first picture, where
// Step does nothing.
void CImageView::UpdateState(int id, CommandState& state) const {
  if (ended_) {
    state.enabled = false;
    return;
  }
  // The method is const and cannot Resync, so it asks for the synced position without storing it.
  const int position = SyncedPosition();
  switch (id) {
    case kPrevious:
      state.enabled = !IsAtFirst(mode_, list_, position);
      break;
    case kNext:
      state.enabled = !IsAtLast(mode_, list_, position);
      break;
    case kEnlarge:
      // Beyond a size an int holds, the picture could be neither laid out nor scrolled.
      state.enabled =
          !picture_ || CanEnlarge(picture_->fullWidth(), picture_->fullHeight(), zoom_.steps, zoom_.base);
      break;
    case kActualSize:
    case kFitInWindow:
      state.enabled = picture_ != nullptr;
      break;
    case kHalftone:
      state.enabled = picture_ != nullptr;
      state.checkable = true;
      state.checked = picture_ && picture_->halftone();
      break;
    case kDelete:
    case kDeletePermanently: {
      // Looked up by path, since an index kept from before may no longer fit the catalogue; a
      // picture that has gone gives a negative index and disables both deletes.
      const int entry = catalogue().FindByPath(currentPath_);
      state.enabled = entry >= 0 && !catalogue().entry(entry).isProtected;
      break;
    }
    case kUndo: {
      const UndoHistory& history = list_.fileOperations().history();
      state.enabled = !history.empty();
      // The text names the step that would be taken back; what follows the tab is shown in the
      // menu's shortcut column.
      state.text = UndoMenuText(history.Last()) + "\tCtrl+Z";
      break;
    }
    case kToggleImageMode:
      state.checkable = true;
      state.checked = true;
      break;
    case kFullScreenView:
      state.checkable = true;
      state.checked = fullScreen_;
      break;
    default:
      break;
  }
}

// Does not consult UpdateState, so a caller that skips it can arrive with no picture: the zoom and
// halftone cases test picture_ again. The scope is opened before anything else because several
// commands can end image mode or wait in a dialog, and the view must outlive the call.
void CImageView::Execute(int id) {
  const HandlerScope scope(*this);
  if (ended_) return;
  switch (id) {
    case kPrevious:
    case kNext:
    case kFirst:
    case kLast:
      BeginStep();
      Step(id);
      break;
    case kEnlarge:
      StepZoom(1);
      break;
    case kReduce:
      StepZoom(-1);
      break;
    case kActualSize:
      if (picture_) ChangeZoom(ZoomState{});
      break;
    case kFitInWindow:
      if (picture_)
        ChangeZoom(
            ZoomState{FitZoom(picture_->fullWidth(), picture_->fullHeight(), LargestViewArea()), 0, true});
      break;
    case kHalftone:
      if (!picture_) break;
      picture_->setHalftone(!picture_->halftone());
      painter_.Forget();
      Repaint();
      break;
    case kDelete:
      DeleteShown(false);
      break;
    case kDeletePermanently:
      DeleteShown(true);
      break;
    case kUndo:
      UndoLastStep();
      break;
    case kMoveButton:
      MoveShown(false);
      break;
    case kMove:
      MoveShown(true);
      break;
    case kSetWallpaper:
      SetWallpaper();
      break;
    case kSpawnWindow:
      SpawnWindow();
      break;
    case kToggleImageMode:
      document().CloseImageView();
      break;
    case kFullScreenView:
      SetFullScreen(!fullScreen_);
      break;
    case kEscape:
      SetFullScreen(false);
      break;
    case kNextNewPicture: {
      Resync();
      const int next =
          NextNewPosition(list_, currentPosition_, [this](int entry) { return document().IsNew(entry); });
      // Leaves before BeginStep, so a search that finds nothing, or only the picture already
      // shown, neither restarts the timing nor turns the walking direction.
      if (next < 0 || next == currentPosition_) break;
      BeginStep();
      forward_ = true;
      GoTo(next);
      break;
    }
    default:
      break;
  }
}

void CImageView::RunCommand(int id) {
  if (!Handles(id)) return;
  CommandState state;
  UpdateState(id, state);
  if (state.enabled) Execute(id);
}

// Callers call BeginStep first. Previous and Next set forward_ even at an end where no picture
// follows; First and Last leave it as it was.
void CImageView::Step(int id) {
  Resync();
  switch (id) {
    case kPrevious:
      forward_ = false;
      if (!IsAtFirst(mode_, list_, currentPosition_)) GoTo(PreviousInScope(mode_, list_, currentPosition_));
      break;
    case kNext:
      forward_ = true;
      if (!IsAtLast(mode_, list_, currentPosition_)) GoTo(NextInScope(mode_, list_, currentPosition_));
      break;
    case kFirst:
      if (!IsAtFirst(mode_, list_, currentPosition_)) GoTo(FirstInScope(mode_, list_));
      break;
    case kLast:
      if (!IsAtLast(mode_, list_, currentPosition_)) GoTo(LastInScope(mode_, list_));
      break;
    default:
      break;
  }
}

void CImageView::SetWallpaper() {
  int result;
  {
    const WaitCursor wait;
    result = pixmere::SetWallpaper(currentPath_, settings_.Get(settings::kWallpaperCommand),
                                   settings_.Get(settings::kApplyOrientation) != 0);
  }
  if (result != 0) ShowErrorMessage(kStrWallpaperFailed);
}

void CImageView::SpawnWindow() {
  if (!picture_ || !services_.pictureWindows) return;
  const std::string subject = currentEntry_ >= 0 ? catalogue().entry(currentEntry_).subject : std::string();
  // A picture decoded reduced is spawned at the zoom that shows it at the size it has here; an
  // animation plays on in the window, from its first frame.
  const double reduced = static_cast<double>(picture_->fullWidth()) / std::max(1, picture_->width());
  services_.pictureWindows->Spawn(*picture_, zoom() * reduced, subject, WorkAreaOfFrame(),
                                  player_ ? currentPath_ : std::string());
}

// ---- Keys and mouse ----

void CImageView::keyPressEvent(QKeyEvent* event) {
  const HandlerScope scope(*this);
  if (ended_) return;
  // Keys with Ctrl or Alt belong to the window's accelerators (Alt+Enter is Properties).
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    event->ignore();
    return;
  }
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      document().CloseImageView();
      return;
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
      step = kPrevious;
      break;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
      step = kNext;
      break;
    case Qt::Key_Home:
      step = kFirst;
      break;
    case Qt::Key_End:
      step = kLast;
      break;
    // Left and Right scroll a picture wider than the view, and step as other viewers' do when
    // there is nothing to scroll across.
    case Qt::Key_Left:
      // A maximum above 0 means part of the width is out of sight: 1500 across in a page of 1000
      // leaves 500 to scroll, so the key scrolls. Full screen always steps.
      if (fullScreen_ || horizontalScrollBar()->maximum() <= 0) {
        step = kPrevious;
        break;
      }
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Right:
      if (fullScreen_ || horizontalScrollBar()->maximum() <= 0) {
        step = kNext;
        break;
      }
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    case Qt::Key_Up:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Down:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    default:
      event->ignore();
      return;
  }
  // Only stepping keys get this far; scrolling has returned already. A dropped repeat must return
  // before BeginStep, or the step still loading would lose its start time.
  if (repeatGate_.Drop(event->timestamp(), event->isAutoRepeat(), loading_)) return;
  BeginStep();
  Step(step);
}

void CImageView::mouseReleaseEvent(QMouseEvent* event) {
  const HandlerScope scope(*this);
  if (ended_ || event->button() != Qt::RightButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  ShowPopupMenu(event->globalPosition().toPoint());
}

void CImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !ended_) {
    PostToggleImageMode();
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CImageView::ShowPopupMenu(const QPoint& globalPosition) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("ImageViewMenu"));
  for (const MenuEntry& entry : ImageViewMenu()) {
    if (entry.id == 0)
      menu.addSeparator();
    else
      menu.addAction(QString::fromUtf8(entry.text))->setData(entry.id);
  }
  UpdateMenuItems(&menu, *this);
  const QAction* chosen = menu.exec(globalPosition);
  // The menu runs its own event loop, so image mode may have ended by now; the HandlerScope in
  // mouseReleaseEvent keeps the view itself alive. RunCommand then tests the command afresh, since
  // the picture may have changed since the items were enabled.
  if (!chosen || !chosen->data().isValid() || ended_) return;
  RunCommand(chosen->data().toInt());
}

}  // namespace pixmere
