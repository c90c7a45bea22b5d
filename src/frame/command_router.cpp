/*
 * Connects menu items, toolbar buttons and keys to whichever link of the command route answers for
 * a command. An action is built once per id and cached; triggering it leads to Execute, which
 * looks up the target afresh. State flows the other way: UpdateAction asks the route through
 * StateOf and copies the answer onto the QAction, prompted by a menu opening, a key press or a
 * caller.
 */
#include "frame/command_router.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "commands/command_table.h"
#include "frame/button_images.h"

namespace pixmere {

CommandRouter::CommandRouter(QWidget* window) : QObject(window), window_(window) {
  // Shortcuts are matched right after the ShortcutOverride event: bringing the states up to date
  // there means a key never acts on a rule that went stale since the last timer tick.
  qApp->installEventFilter(this);
}

CommandRouter::~CommandRouter() = default;

QAction* CommandRouter::Action(int id) {
  if (auto it = actions_.find(id); it != actions_.end()) return it->second;
  auto* action = new QAction(window_);
  const CommandTexts texts = TextsOfCommand(id);
  action->setStatusTip(QString::fromUtf8(texts.prompt));
  if (!texts.tooltip.empty()) action->setToolTip(QString::fromUtf8(texts.tooltip));
  action->setIcon(ButtonIcon(id));
  // WatchMenu reads the id back from here to know which command an item stands for.
  action->setData(id);
  ApplyShortcuts(id, action);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  window_->addAction(action);
  actions_.emplace(id, action);
  // Must follow the emplace: UpdateAction finds the action through the map and does nothing for an
  // unknown id.
  UpdateAction(id);
  return action;
}

// A command may have several keys, so all its matches are collected. With accelerators off the
// empty list clears the keys set earlier.
void CommandRouter::ApplyShortcuts(int id, QAction* action) const {
  QList<QKeySequence> keys;
  if (acceleratorsOn_) {
    for (const Accelerator& accelerator : Accelerators()) {
      if (accelerator.command == id)
        keys.append(QKeySequence::fromString(QString::fromLatin1(accelerator.key)));
    }
  }
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
}

// The array order is the priority. A link that handles the command but disables it still ends the
// search; later links are not asked.
CommandTarget* CommandRouter::TargetOf(int id) const {
  for (CommandTarget* target : {view_, document_, frame_, application_}) {
    if (target && target->Handles(id)) return target;
  }
  return nullptr;
}

CommandState CommandRouter::StateOf(int id) const {
  CommandState state;
  if (CommandTarget* target = TargetOf(id)) {
    target->UpdateState(id, state);
  } else {
    state.enabled = false;
  }
  return state;
}

bool CommandRouter::Execute(int id) {
  CommandTarget* target = TargetOf(id);
  if (!target) return false;
  // The rule is asked again here, because the state shown on the action may be older than the
  // call.
  CommandState state;
  target->UpdateState(id, state);
  if (!state.enabled) return false;
  target->Execute(id);
  return true;
}

void CommandRouter::UpdateAction(int id) {
  const auto it = actions_.find(id);
  if (it == actions_.end()) return;
  QAction* action = it->second;
  const CommandState state = StateOf(id);
  action->setEnabled(state.enabled);
  action->setCheckable(state.checkable);
  // setChecked emits toggled, not triggered, so refreshing a check mark does not run the command.
  if (state.checkable) action->setChecked(state.checked);
  if (!state.text.empty()) action->setText(QString::fromUtf8(state.text));
}

void CommandRouter::UpdateAll() {
  for (const auto& [id, action] : actions_) UpdateAction(id);
}

void CommandRouter::WatchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // The items are listed at the moment of showing, so those added after this call are covered
    // too. Items without data, such as plain separators, are passed over.
    for (QAction* action : menu->actions()) {
      if (action->data().isValid()) UpdateAction(action->data().toInt());
    }
  });
}

void CommandRouter::EnableAccelerators(bool on) {
  if (acceleratorsOn_ == on) return;
  acceleratorsOn_ = on;
  for (const auto& [id, action] : actions_) ApplyShortcuts(id, action);
}

bool CommandRouter::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events of the whole application, and only refreshes states; the event itself
  // goes on unconsumed.
  if (event->type() == QEvent::ShortcutOverride && window_->isVisible()) UpdateAll();
  return QObject::eventFilter(watched, event);
}

}  // namespace pixmere
