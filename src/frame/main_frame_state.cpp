#include <QToolBar>
#include <algorithm>

#include "base/product_version.h"
#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/directory_bar.h"
#include "frame/frame_placement.h"
#include "frame/main_frame.h"
#include "frame/progress_status_bar.h"
#include "frame/toolbar_manager.h"
#include "resources/string_table.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

// What the main frame keeps from one run to the next: its placement, the bar layout and the
// toolbars under "ControlBars", the first-run docking and the Move-button upgrade.

namespace pixmere {

void CMainFrame::LoadBars() {
  if (!hive_) return;
  std::optional<BarState> stored = LoadBarState(*hive_, settings_.rootPath());
  const bool anything = hive_->KeyExists(settings_.rootPath() + "\\ControlBars-Summary");
  bool usable = false;
  if (stored && toolBars_->ApplyState(*stored)) {
    usable = restoreState(QByteArray(reinterpret_cast<const char*>(stored->layout.data()),
                                     static_cast<qsizetype>(stored->layout.size())),
                          kBarLayoutVersion);
    if (!usable) {
      // The bars came back but their places did not: start again from the first-run layout.
      toolBars_->ApplyState(
          BarState{{}, {{cmd::kMainToolBarId, LoadString(kStrMainToolBar), DefaultMainToolBar()}}});
      removeToolBar(directoryBar_);
      addToolBarBreak(Qt::TopToolBarArea);
      addToolBar(Qt::TopToolBarArea, directoryBar_);
    }
  }
  if (usable) statusBar_->setVisible(stored->statusBarVisible);
  barStateUnusable_ = anything && !usable;
}

BarState CMainFrame::CurrentBarState() const {
  BarState state;
  const QByteArray layout = saveState(kBarLayoutVersion);
  state.layout.assign(layout.begin(), layout.end());
  toolBars_->FillState(state);
  state.statusBarVisible = IsStatusBarVisible();
  return state;
}

void CMainFrame::SaveBars() {
  if (!hive_) return;
  const BarState state = CurrentBarState();
  // A damaged or foreign saved state stays as it was until the user changes the bars.
  if (barStateUnusable_ && barStateAtStart_ && state.toolBars == barStateAtStart_->toolBars &&
      state.showTooltips == barStateAtStart_->showTooltips && state.coolLook == barStateAtStart_->coolLook &&
      state.largeButtons == barStateAtStart_->largeButtons && state.layout == barStateAtStart_->layout &&
      state.statusBarVisible == barStateAtStart_->statusBarVisible)
    return;
  SaveBarState(*hive_, settings_.rootPath(), state);
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!barStateAtStart_) barStateAtStart_ = CurrentBarState();
}

void CMainFrame::RestorePlacement() {
  MainWindowPlacement placement(*this);
  settings_.RestoreWindowPlacement(placement, kMainWindow, kMainWindowDefaultRect, false, true);
  placementCorrected_ = placement.corrected();
  placementAtStart_ = placement.placed();
  // The size the window manager's frame asks for once the window is shown is no change of the
  // user's: the bars as they were at the start are taken again with it.
  connect(&OuterSize::Of(*this), &OuterSize::framed, this, [this] {
    if (barStateAtStart_) barStateAtStart_ = CurrentBarState();
  });
}

void CMainFrame::SavePlacement() {
  MainWindowPlacement placement(*this);
  // A placement that was off every screen stays saved until the user moves the window.
  const WindowRect now = placement.NormalRect();
  if (placementCorrected_ && !isMaximized() &&
      QRect(now.left, now.top, now.right - now.left, now.bottom - now.top) == placementAtStart_)
    return;
  settings_.SaveWindowPlacement(placement, kMainWindow);
}

void CMainFrame::UpgradeMoveButton() {
  if (previousBuild_ >= kMoveButtonUpgradeBuild) return;
  QToolBar* main = FindMainToolBar();
  if (!main) return;
  std::vector<int> buttons = toolBars_->Buttons(main);
  if (std::find(buttons.begin(), buttons.end(), cmd::kMoveButton) != buttons.end()) return;
  buttons.push_back(0);
  buttons.push_back(cmd::kMoveButton);
  toolBars_->SetButtons(main, buttons);
}

void CMainFrame::DockDirectoryBarFirstRun() {
  // Beside the main toolbar on its row, rather than on a row of its own.
  const bool visible = !directoryBar_->isHidden();
  removeToolBarBreak(directoryBar_);
  removeToolBar(directoryBar_);
  addToolBar(Qt::TopToolBarArea, directoryBar_);
  directoryBar_->setVisible(visible);
}

}  // namespace pixmere
