#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "commands/command_target.h"
#include "frame/bar_state.h"

class QStackedWidget;
class QToolBar;
class QTimer;

namespace pixmere {

class CCustomizeSheet;
class CDirectoryBar;
class CPixmereDoc;
class CProgressStatusBar;
class CToolBarManager;
class CommandRouter;
class ImageModeView;
class RegistryHive;
class SettingsStore;

// The single top-level window: one pane for the picture list or the image view, the main
// toolbar and the user's toolbars, the directory bar and the four-pane status bar. It builds the
// menus and keys from the command tables, routes every command (active view, document, frame,
// application), switches between list and image mode, keeps its placement and bar layout between
// runs and runs the close sequence.
// Made by the application, which owns it; owns the document and every bar. GUI thread only.
class CMainFrame : public QMainWindow, public CommandTarget {
  Q_OBJECT

 public:
  struct Setup {
    SettingsStore* settings = nullptr;  // required; outlives the frame
    RegistryHive* hive = nullptr;       // for the bar layout; null when the hive could not be opened
    int32_t previousBuild = 0;          // "Build" as the last run stored it
    std::string programDirectory;       // where the document finds its files; empty: ProgramDirectory()
  };

  explicit CMainFrame(const Setup& setup);
  ~CMainFrame() override;

  // The application's link of the command route (About, Exit).
  void SetApplicationTarget(CommandTarget* application);
  // The newsreader link: the frame hands it the newsreader's commands (1001 to 1004) and the
  // Fabrivex command (32823), which it answers for; null while there is none.
  void SetNewsreaderLink(CommandTarget* link);

  CommandRouter& router() const { return *router_; }
  CPixmereDoc& document() const { return *document_; }
  CToolBarManager& toolBarManager() const { return *toolBars_; }
  CProgressStatusBar* statusBarPane() const { return statusBar_; }
  CDirectoryBar* directoryBar() const { return directoryBar_; }
  QWidget* listPane() const { return listPane_; }
  // The picture list takes the place of the empty list in the pane (the frame owns it from then
  // on) and becomes the active view, its commands answered by target.
  void SetListView(QWidget* list, CommandTarget* target);
  const QString& windowClassName() const { return windowClassName_; }

  // Makes an image view in the pane at a list position in a mode (0 one picture, 1 and 2 the slide
  // shows); requested is when the user asked, for the timing lines. The viewer's, set by the
  // application: the document can open image mode from then on.
  using ImageViewFactory = std::function<ImageModeView*(QWidget* pane, int position, int mode,
                                                        std::chrono::steady_clock::time_point requested)>;
  void SetImageViewFactory(ImageViewFactory factory);
  // The document's OpenImageView and CloseImageView: the pane switches between the list and a new
  // image view, with what that does to the window (placement, directory bar, title, size).
  void EnterImageMode(int position, int mode);
  void LeaveImageMode();
  bool InImageMode() const;

  void SetStatusText(const QString& text);
  const QString& statusText() const { return statusText_; }
  void EnableAccelerators(bool on);
  void ShowDirectoryBar(bool on);
  void SaveDirectoryBarVisibility();
  QToolBar* FindMainToolBar() const;
  // The area left for the pane: below the menu, above the status bar and less the main
  // toolbar's docked height.
  QRect GetViewArea() const;
  bool IsToolBarVisible() const;
  void ShowToolBar(bool wanted);
  bool IsStatusBarVisible() const;
  void ShowStatusBar(bool wanted);

  // Placement under "Main Window": restored without showing (the application shows the frame).
  void RestorePlacement();
  void SavePlacement();

  // A command to run from the event loop, after what is running now (a posted window command).
  void PostCommand(int id);
  // A command arriving from the newsreader (1001 to 1004) or posted: runs it through the route;
  // a command nobody handles is ignored.
  void OnCommand(int id);

  bool Handles(int id) const override;
  void UpdateState(int id, CommandState& state) const override;
  void Execute(int id) override;

 signals:
  // The window is closing, its placement and bars saved: the windows of its own close now.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void CreateDirectoryBar();
  void LoadBars();
  void SaveBars();
  BarState CurrentBarState() const;
  void DockDirectoryBarFirstRun();
  void UpgradeMoveButton();
  void ToggleDirectoryBar();
  void RunOptions();
  void RunCustomize();

  SettingsStore& settings_;
  RegistryHive* hive_;
  int32_t previousBuild_;
  CommandRouter* router_ = nullptr;
  CToolBarManager* toolBars_ = nullptr;
  CProgressStatusBar* statusBar_ = nullptr;
  CDirectoryBar* directoryBar_ = nullptr;
  CPixmereDoc* document_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  QWidget* listPane_ = nullptr;
  CommandTarget* listTarget_ = nullptr;
  ImageViewFactory imageViewFactory_;
  QTimer* updateTimer_ = nullptr;
  QPointer<CCustomizeSheet> customizeSheet_;
  CommandTarget* newsreaderLink_ = nullptr;
  bool savePlacementOnClose_ = true;
  // The window manager had framed the window when image mode began.
  bool framedBeforeImageMode_ = false;
  QString statusText_;
  QString windowClassName_;

  // A saved state that could not be used is kept until the user changes what replaced it.
  bool barStateUnusable_ = false;
  std::optional<BarState> barStateAtStart_;
  bool placementCorrected_ = false;
  QRect placementAtStart_;
  bool closed_ = false;
};

}  // namespace pixmere
