#include <QStackedWidget>

#include "frame/command_router.h"
#include "frame/frame_placement.h"
#include "frame/image_mode_view.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "resources/string_table.h"
#include "settings/settings_store.h"

// The main frame's side of image mode: the pane switches from the list to a new image view and
// back, the list keeping its items, selection and tags meanwhile.

namespace pixmere {

void CMainFrame::SetImageViewFactory(ImageViewFactory factory) {
  imageViewFactory_ = std::move(factory);
  if (imageViewFactory_) {
    document_->SetImageViewOpener([this](int position, int mode) { EnterImageMode(position, mode); });
    document_->SetImageViewCloser([this] { LeaveImageMode(); });
  } else {
    document_->SetImageViewOpener({});
    document_->SetImageViewCloser({});
  }
  router_->UpdateAll();
}

bool CMainFrame::InImageMode() const {
  return document_->imageView() != nullptr;
}

void CMainFrame::EnterImageMode(int position, int mode) {
  if (!imageViewFactory_ || InImageMode() || closed_) return;
  const auto requested = std::chrono::steady_clock::now();
  // Image mode never changes what is saved: the window comes back to this when it ends. Still on
  // its way back from a full-screen show, the window is not where the list had it: what is
  // saved is.
  if (!FramedAgain::Pending(*this)) SavePlacement();
  framedBeforeImageMode_ = HasFrame(*this);
  SaveDirectoryBarVisibility();
  // Hidden before the view comes in, so that the window is fitted to the pane the view will have.
  ShowDirectoryBar(false);
  ImageModeView* view = imageViewFactory_(pane_, position, mode, requested);
  if (!view) {
    ShowDirectoryBar(true);
    return;
  }
  document_->SetImageView(view);
  savePlacementOnClose_ = false;
  pane_->addWidget(view->widget());
  pane_->setCurrentWidget(view->widget());
  router_->SetActiveView(view);
  view->widget()->setFocus(Qt::OtherFocusReason);
  router_->UpdateAll();
}

void CMainFrame::LeaveImageMode() {
  ImageModeView* view = document_->imageView();
  if (!view || view->DeferClose()) return;
  pane_->setCurrentWidget(listPane_);
  document_->ListShownAgain();
  router_->SetActiveView(listTarget_);
  setWindowTitle(QString::fromUtf8(LoadString(kStrMainCaption)));
  // Full screen undone before the list-mode size comes back.
  const bool fullScreen = isFullScreen();
  view->EndImageMode();
  const bool leftFullScreen = fullScreen && !isFullScreen();
  pane_->removeWidget(view->widget());
  view->DeleteWhenIdle();
  document_->SetImageView(nullptr);
  document_->UpdateListStatus();
  if (leftFullScreen) {
    // Full screen left the window at no place of the list's: the list-mode placement comes back
    // whole, once the window manager has given the window its frame again (the size depends on
    // it, and measured before that the frame is none).
    FramedAgain::Then(*this, framedBeforeImageMode_, [this] {
      // Maximized again: the window manager has placed it, and its normal rectangle stands.
      if (isMaximized()) return;
      MainWindowPlacement placement(*this);
      settings_.RestoreWindowPlacement(placement, kMainWindow, kMainWindowDefaultRect, false, false);
    });
  } else {
    // The size the list had, at the place image mode left the window.
    MainWindowPlacement placement(*this);
    settings_.RestoreWindowPlacement(placement, kMainWindow, kMainWindowDefaultRect, true, false);
  }
  savePlacementOnClose_ = true;
  ShowDirectoryBar(true);
  listPane_->setFocus(Qt::OtherFocusReason);
  router_->UpdateAll();
}

}  // namespace pixmere
