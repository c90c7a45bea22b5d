#include "frame/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/command_router.h"
#include "frame/customize_sheet.h"
#include "frame/directory_bar.h"
#include "frame/frame_placement.h"
#include "frame/image_mode_view.h"
#include "frame/options_sheet.h"
#include "frame/pixmere_doc.h"
#include "frame/progress_status_bar.h"
#include "frame/toolbar_manager.h"
#include "resources/resources_init.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// How often the toolbar buttons ask the command route for their state.
constexpr int kToolBarUpdateMs = 250;

// The pane's content until the picture list exists: an empty details list with its columns.
QWidget* MakeListPane(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QStringLiteral("PictureList"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels(
      {LoadString(5001), LoadString(5002), LoadString(5003), LoadString(5004), LoadString(5005)});
  const int* widths = settings::kDefaultColumnWidths;
  for (int column = 0; column < settings::kColumnCount; ++column)
    list->setColumnWidth(column, widths[column]);
  return list;
}

QString Text(int id) {
  return QString::fromUtf8(LoadString(id));
}

}  // namespace

CMainFrame::CMainFrame(const Setup& setup)
    : settings_(*setup.settings), hive_(setup.hive), previousBuild_(setup.previousBuild) {
  InitResources();
  windowClassName_ = Text(kStrClassName);
  setObjectName(windowClassName_);
  setWindowTitle(Text(kStrMainCaption));
  setWindowIcon(QIcon(QStringLiteral(":/pixmere/pixmere.png")));
  setAcceptDrops(false);  // files dropped on the frame itself are not taken; the list takes its own

  document_ =
      setup.programDirectory.empty() ? new CPixmereDoc(this) : new CPixmereDoc(setup.programDirectory, this);
  router_ = new CommandRouter(this);
  router_->SetDocument(document_);

  pane_ = new QStackedWidget(this);
  listPane_ = MakeListPane(pane_);
  pane_->addWidget(listPane_);
  setCentralWidget(pane_);
  document_->SetListWidget(listPane_);
  document_->catalogue().statusText = [this](const std::string& text) {
    SetStatusText(QString::fromStdString(text));
  };

  statusBar_ = new CProgressStatusBar(this);
  setStatusBar(statusBar_);

  for (int id : AllCommands()) router_->Action(id);
  BuildMenus();

  toolBars_ = new CToolBarManager(this, *router_);
  toolBars_->CreateMainToolBar();
  CreateDirectoryBar();
  LoadBars();

  ShowDirectoryBar(true);
  directoryBar_->LoadDirectories();
  // Remembered directories mean the first catalogue load adds none of its own.
  document_->catalogue().SetSeeded(directoryBar_->seeded());
  document_->catalogue().addDirectory = [this](const std::string& directory) {
    directoryBar_->AddDirectory(directory);
  };

  if (settings_.Get(settings::kDirbarposInitialized) == 0) {
    settings_.Set(settings::kDirbarposInitialized, 1);
    PostCommand(cmd::kDockDirectoryBar);
  }
  RestorePlacement();
  UpgradeMoveButton();

  updateTimer_ = new QTimer(this);
  connect(updateTimer_, &QTimer::timeout, router_, &CommandRouter::UpdateAll);
  updateTimer_->start(kToolBarUpdateMs);
  // The frame answers for its commands once every bar it asks about exists.
  router_->SetFrame(this);
  router_->UpdateAll();
}

CMainFrame::~CMainFrame() {
  // Before the toolbars it edits.
  delete customizeSheet_;
}

void CMainFrame::SetApplicationTarget(CommandTarget* application) {
  router_->SetApplication(application);
  router_->UpdateAll();
}

void CMainFrame::SetListView(QWidget* list, CommandTarget* target) {
  QWidget* placeholder = listPane_;
  listPane_ = list;
  pane_->addWidget(list);
  pane_->setCurrentWidget(list);
  pane_->removeWidget(placeholder);
  delete placeholder;
  document_->SetListWidget(list);
  listTarget_ = target;
  router_->SetActiveView(target);
  router_->UpdateAll();
}

void CMainFrame::SetNewsreaderLink(CommandTarget* link) {
  newsreaderLink_ = link;
  router_->UpdateAll();
}

namespace {

bool IsNewsreaderCommand(int id) {
  return (id >= cmd::kNewImages && id <= cmd::kProgress) || id == cmd::kShowFabrivex;
}

}  // namespace

void CMainFrame::BuildMenus() {
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill = [&](QMenu* menu,
                                                                        const std::vector<MenuEntry>& items) {
    router_->WatchMenu(menu);
    for (const MenuEntry& item : items) {
      if (!item.items.empty()) {
        fill(menu->addMenu(QString::fromUtf8(item.text)), item.items);
      } else if (item.id == 0) {
        menu->addSeparator();
      } else {
        QAction* action = router_->Action(item.id);
        action->setText(QString::fromUtf8(item.text));
        menu->addAction(action);
      }
    }
  };
  for (const MenuEntry& top : MainMenu()) fill(menuBar()->addMenu(QString::fromUtf8(top.text)), top.items);
  // Commands without a menu item still need a name for their button.
  for (const auto& [id, action] : router_->Actions()) {
    if (action->text().isEmpty()) {
      const CommandTexts texts = TextsOfCommand(id);
      action->setText(QString::fromUtf8(texts.tooltip.empty() ? texts.prompt : texts.tooltip));
    }
  }
}

void CMainFrame::CreateDirectoryBar() {
  directoryBar_ = new CDirectoryBar(settings_, this);
  directoryBar_->setObjectName(QString::fromLatin1(CDirectoryBar::kObjectName));
  directoryBar_->setAllowedAreas(Qt::AllToolBarAreas);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, directoryBar_);
  connect(directoryBar_, &CDirectoryBar::directoryChosen, this,
          [this](const std::string& directory, bool scanNow) {
            document_->SetDirectory(directory, scanNow);
            pane_->currentWidget()->setFocus(Qt::OtherFocusReason);
          });
}

void CMainFrame::SetStatusText(const QString& text) {
  statusText_ = text;
  statusBar_->SetStatusText(text);
}

void CMainFrame::EnableAccelerators(bool on) {
  router_->EnableAccelerators(on);
}

void CMainFrame::ShowDirectoryBar(bool on) {
  directoryBar_->setVisible(on && settings_.Get(settings::kDirectoryBar) != 0);
}

void CMainFrame::SaveDirectoryBarVisibility() {
  settings_.Set(settings::kDirectoryBar, directoryBar_->isHidden() ? 0 : 1);
}

QToolBar* CMainFrame::FindMainToolBar() const {
  return toolBars_->MainToolBar();
}

QRect CMainFrame::GetViewArea() const {
  QRect area = rect();
  if (menuBar() && !menuBar()->isHidden()) area.setTop(menuBar()->height());
  if (IsStatusBarVisible()) area.setBottom(area.bottom() - statusBar_->height());
  QToolBar* main = FindMainToolBar();
  if (main && !main->isHidden() && !main->isFloating()) {
    const Qt::ToolBarArea where = toolBarArea(main);
    if (where == Qt::TopToolBarArea || where == Qt::BottomToolBarArea)
      area.setBottom(area.bottom() - main->height());
  }
  return area;
}

bool CMainFrame::IsToolBarVisible() const {
  QToolBar* main = FindMainToolBar();
  return main && !main->isHidden();
}

void CMainFrame::ShowToolBar(bool wanted) {
  // At once, not posted: the slide show hides the bars before its first picture and gives them
  // back before the window saves their layout when it closes.
  if (wanted == IsToolBarVisible()) return;
  if (QToolBar* main = FindMainToolBar()) main->setVisible(wanted);
}

bool CMainFrame::IsStatusBarVisible() const {
  return !statusBar_->isHidden();
}

void CMainFrame::ShowStatusBar(bool wanted) {
  if (wanted != IsStatusBarVisible()) statusBar_->setVisible(wanted);
}

void CMainFrame::PostCommand(int id) {
  QMetaObject::invokeMethod(
      this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::OnCommand(int id) {
  if (closed_) return;
  if (id == cmd::kDockDirectoryBar) {
    DockDirectoryBarFirstRun();
    return;
  }
  router_->Execute(id);
}

bool CMainFrame::Handles(int id) const {
  if (IsNewsreaderCommand(id)) return newsreaderLink_ && newsreaderLink_->Handles(id);
  switch (id) {
    case cmd::kOptions:
    case cmd::kDirectoryBar:
    case cmd::kCustomizeToolbar:
    case cmd::kViewToolbar:
    case cmd::kViewStatusBar:
    case cmd::kChooseDirectory:
      return true;
    default:
      return false;
  }
}

void CMainFrame::UpdateState(int id, CommandState& state) const {
  if (IsNewsreaderCommand(id)) {
    newsreaderLink_->UpdateState(id, state);
    return;
  }
  switch (id) {
    case cmd::kDirectoryBar:
      state.checkable = true;
      state.checked = !directoryBar_->isHidden();
      state.enabled = pane_->currentWidget() == listPane_;
      break;
    case cmd::kViewToolbar:
      state.checkable = true;
      state.checked = IsToolBarVisible();
      state.enabled = FindMainToolBar() != nullptr;
      break;
    case cmd::kViewStatusBar:
      state.checkable = true;
      state.checked = IsStatusBarVisible();
      break;
    case cmd::kChooseDirectory:
      // The picture list's command: only while the list is shown.
      state.enabled = pane_->currentWidget() == listPane_;
      break;
    default:
      break;
  }
}

void CMainFrame::Execute(int id) {
  if (IsNewsreaderCommand(id)) {
    newsreaderLink_->Execute(id);
    router_->UpdateAll();
    return;
  }
  switch (id) {
    case cmd::kOptions:
      RunOptions();
      break;
    case cmd::kDirectoryBar:
      ToggleDirectoryBar();
      break;
    case cmd::kCustomizeToolbar:
      RunCustomize();
      break;
    case cmd::kViewToolbar:
      if (QToolBar* main = FindMainToolBar()) main->setVisible(main->isHidden());
      break;
    case cmd::kViewStatusBar:
      statusBar_->setVisible(statusBar_->isHidden());
      break;
    case cmd::kChooseDirectory:
      directoryBar_->ChooseDirectory();
      break;
    default:
      break;
  }
  router_->UpdateAll();
}

void CMainFrame::ToggleDirectoryBar() {
  const bool show = directoryBar_->isHidden();
  settings_.Set(settings::kDirectoryBar, show ? 1 : 0);
  directoryBar_->setVisible(show);
}

void CMainFrame::RunOptions() {
  if (RunOptionsSheet(settings_, this)) PostCommand(cmd::kRefresh);
}

void CMainFrame::RunCustomize() {
  // Shown, not run modally: a modal sheet would keep every drag from the toolbars it edits. The
  // sheet holds the rest of the window itself, and a second request brings it forward.
  if (customizeSheet_) {
    customizeSheet_->raise();
    customizeSheet_->activateWindow();
    return;
  }
  customizeSheet_ = new CCustomizeSheet(*toolBars_, this);
  customizeSheet_->setAttribute(Qt::WA_DeleteOnClose);
  // Over the pane rather than centred on the window, where it would cover the toolbars it edits.
  const QPoint underTheBars = pane_->mapToGlobal(QPoint(24, 24));
  customizeSheet_->move(
      BroughtOnScreen(QRect(underTheBars, customizeSheet_->size()), ScreenAreas()).topLeft());
  customizeSheet_->show();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  closed_ = true;
  updateTimer_->stop();
  // Closed, not deleted: this may run inside a drag the sheet started (a signal, the socket).
  if (customizeSheet_) customizeSheet_->close();
  // A slide show gives back the bars and the menu it took before their layout is saved; the
  // placement and the directory bar stay as image mode found them.
  if (ImageModeView* view = document_->imageView()) view->EndImageMode();
  // On its way back from a full-screen show the window is not yet where it goes: what is saved
  // is where it goes.
  if (savePlacementOnClose_ && !FramedAgain::Pending(*this)) SavePlacement();
  SaveBars();
  if (pane_->currentWidget() == listPane_) SaveDirectoryBarVisibility();
  emit closing();
  document_->OnCloseDocument();
  event->accept();
}

}  // namespace pixmere
