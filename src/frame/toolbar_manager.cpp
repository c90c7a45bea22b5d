/*
 * Builds the main window's toolbars and changes their buttons by refilling them. No separate
 * button list is kept: Buttons reads the ids back from a toolbar's actions, InsertButton and
 * RemoveButton edit that copy, and SetButtons refills the toolbar, applies the look and emits
 * toolBarsChanged. FillState and ApplyState carry ids, names and look options to and from a
 * BarState. bars_ is in order of creation, and MainToolBar relies on "Main" having been created
 * first.
 */
#include "frame/toolbar_manager.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/button_images.h"
#include "frame/command_router.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

constexpr char kBarIdProperty[] = "pixmereBarId";

// QMainWindow matches a saved layout to its toolbars by object name, so the name for an id must
// stay the same between runs.
QString ObjectNameOf(int barId) {
  return QStringLiteral("ToolBar%1").arg(barId);
}

}  // namespace

CToolBarManager::CToolBarManager(QMainWindow* frame, CommandRouter& router)
    : QObject(frame), frame_(frame), router_(router) {}

QToolBar* CToolBarManager::CreateMainToolBar() {
  return CreateToolBar(cmd::kMainToolBarId, QString::fromUtf8(LoadString(kStrMainToolBar)),
                       DefaultMainToolBar());
}

QToolBar* CToolBarManager::CreateToolBar(int barId, const QString& name, const std::vector<int>& buttons) {
  auto* bar = new QToolBar(name, frame_);
  bar->setObjectName(ObjectNameOf(barId));
  bar->setProperty(kBarIdProperty, barId);
  bar->setAllowedAreas(Qt::AllToolBarAreas);
  bar->installEventFilter(this);
  frame_->addToolBar(Qt::TopToolBarArea, bar);
  // SetButtons emits toolBarsChanged, so the toolbar needs its id and its place in bars_ before
  // that, or listeners walking toolBars() would miss it.
  bars_.push_back(bar);
  SetButtons(bar, buttons);
  return bar;
}

QToolBar* CToolBarManager::NewToolBar(const QString& name) {
  int barId = cmd::kFirstUserToolBarId;
  // Finds the lowest id not in use, so gaps are filled first: with the first and third user ids
  // taken, the second is chosen.
  while (std::any_of(bars_.begin(), bars_.end(), [&](QToolBar* bar) { return BarIdOf(bar) == barId; }))
    ++barId;
  QToolBar* bar = CreateToolBar(barId, name, {});
  bar->show();
  emit toolBarsChanged();
  return bar;
}

QToolBar* CToolBarManager::MainToolBar() const {
  return bars_.empty() ? nullptr : bars_.front();
}

int CToolBarManager::BarIdOf(const QToolBar* bar) const {
  return bar->property(kBarIdProperty).toInt();
}

// One element per action, separators included, so a position here equals the position in
// bar->actions() that the drag code counts.
std::vector<int> CToolBarManager::Buttons(const QToolBar* bar) const {
  std::vector<int> buttons;
  for (const QAction* action : bar->actions()) {
    buttons.push_back(action->isSeparator() ? 0 : action->data().toInt());
  }
  return buttons;
}

void CToolBarManager::SetButtons(QToolBar* bar, const std::vector<int>& buttons) {
  // actions() returns a copy, so the removals do not disturb the loop. Command actions come from
  // the router and are only detached.
  for (QAction* action : bar->actions()) {
    bar->removeAction(action);
    if (action->isSeparator()) action->deleteLater();  // separators are the toolbar's own
  }
  // Separators may repeat, commands may not: if 7 has a button, {7, 0, 7, 0} becomes 7 and two
  // separators.
  std::vector<int> added;
  for (int id : buttons) {
    if (id == 0) {
      bar->addSeparator();
    } else if (HasButton(id) && std::find(added.begin(), added.end(), id) == added.end()) {
      // A QWidget holds an action once; a second copy on the same toolbar is dropped.
      QAction* action = router_.Action(id);
      if (action->text().isEmpty()) action->setText(QString::fromUtf8(TextsOfCommand(id).tooltip));
      bar->addAction(action);
      added.push_back(id);
    }
  }
  // The toolbar makes new buttons for the added actions, so their style and tooltip filter have to
  // be set again.
  ApplyLook(bar);
  emit toolBarsChanged();
}

bool CToolBarManager::InsertButton(QToolBar* bar, int index, int id) {
  if (!HasButton(id)) return false;
  std::vector<int> buttons = Buttons(bar);
  if (index < 0 || index > static_cast<int>(buttons.size())) index = static_cast<int>(buttons.size());
  // Dropping a command the toolbar already has moves it there.
  const auto existing = std::find(buttons.begin(), buttons.end(), id);
  if (existing != buttons.end()) {
    // index still counts the old copy, so taking that out from before it shifts the target by one:
    // 7 inserted at 2 in {7, 8, 9} gives {8, 7, 9}.
    if (existing - buttons.begin() < index) --index;
    buttons.erase(existing);
  }
  buttons.insert(buttons.begin() + index, id);
  SetButtons(bar, buttons);
  return true;
}

void CToolBarManager::RemoveButton(QToolBar* bar, int index) {
  std::vector<int> buttons = Buttons(bar);
  if (index < 0 || index >= static_cast<int>(buttons.size())) return;
  buttons.erase(buttons.begin() + index);
  SetButtons(bar, buttons);
}

void CToolBarManager::Reset(QToolBar* bar) {
  SetButtons(bar, BarIdOf(bar) == cmd::kMainToolBarId ? DefaultMainToolBar() : std::vector<int>{});
}

void CToolBarManager::Rename(QToolBar* bar, const QString& name) {
  bar->setWindowTitle(name);
  emit toolBarsChanged();
}

void CToolBarManager::SetShowTooltips(bool on) {
  showTooltips_ = on;
}

void CToolBarManager::SetCoolLook(bool on) {
  coolLook_ = on;
  for (QToolBar* bar : bars_) ApplyLook(bar);
}

void CToolBarManager::SetLargeButtons(bool on) {
  largeButtons_ = on;
  for (QToolBar* bar : bars_) ApplyLook(bar);
}

void CToolBarManager::ApplyLook(QToolBar* bar) {
  const int size = largeButtons_ ? 32 : kButtonImageSize;
  bar->setIconSize(QSize(size, size));
  for (QAction* action : bar->actions()) {
    // Separators have no QToolButton and are skipped. The filter goes on the buttons too, as a
    // tooltip request is sent to the widget under the pointer.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      button->setAutoRaise(coolLook_);
      button->installEventFilter(this);
    }
  }
}

void CToolBarManager::FillState(BarState& state) const {
  state.toolBars.clear();
  for (QToolBar* bar : bars_) {
    state.toolBars.push_back({BarIdOf(bar), bar->windowTitle().toStdString(), Buttons(bar)});
  }
  state.showTooltips = showTooltips_;
  state.coolLook = coolLook_;
  state.largeButtons = largeButtons_;
}

bool CToolBarManager::ApplyState(const BarState& state) {
  const auto main = std::find_if(state.toolBars.begin(), state.toolBars.end(),
                                 [](const ToolBarState& bar) { return bar.barId == cmd::kMainToolBarId; });
  if (main == state.toolBars.end()) return false;
  RemoveAllToolBars();
  // The look options must be in place before the toolbars are made, since SetButtons applies them
  // to each one as it is filled.
  showTooltips_ = state.showTooltips;
  coolLook_ = state.coolLook;
  largeButtons_ = state.largeButtons;
  // "Main" first: it is the toolbar the frame and the views look for.
  CreateToolBar(main->barId, QString::fromStdString(main->name), main->buttons);
  for (const ToolBarState& bar : state.toolBars) {
    // Skips every entry with the main id, so a repeated one makes no second "Main".
    if (bar.barId != cmd::kMainToolBarId)
      CreateToolBar(bar.barId, QString::fromStdString(bar.name), bar.buttons);
  }
  return true;
}

void CToolBarManager::RemoveAllToolBars() {
  for (QToolBar* bar : bars_) {
    frame_->removeToolBar(bar);
    // At once: a toolbar waiting for deletion would still answer to its name when the frame
    // restores the layout.
    delete bar;
  }
  bars_.clear();
}

bool CToolBarManager::eventFilter(QObject* watched, QEvent* event) {
  // With tooltips off the toolbars swallow their tooltip requests (the status prompts stay).
  if (event->type() == QEvent::ToolTip && !showTooltips_) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace pixmere
