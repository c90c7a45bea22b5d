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
  // Image mode never changes what is saved: the window comes back to this when it ends.
  SavePlacement();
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
  view->EndImageMode();
  pane_->removeWidget(view->widget());
  view->DeleteWhenIdle();
  document_->SetImageView(nullptr);
  document_->UpdateListStatus();
  // The size the list had, at the place image mode left the window.
  MainWindowPlacement placement(*this);
  settings_.RestoreWindowPlacement(placement, kMainWindow, kMainWindowDefaultRect, true, false);
  savePlacementOnClose_ = true;
  ShowDirectoryBar(true);
  listPane_->setFocus(Qt::OtherFocusReason);
  router_->UpdateAll();
}

}  // namespace pixmere
