#pragma once

#include <QObject>
#include <map>
#include <vector>

#include "commands/command_target.h"

class QAction;
class QMenu;
class QWidget;

namespace pixmere {

// Owns one QAction per command id and keeps it in step with the command route: the active view,
// then the document, the frame and the application. Before a menu is shown, on a short timer for
// the toolbars and before every key is matched, each action asks the route for its state; an
// action nobody handles is disabled. Owned by the main frame; GUI thread only.
class CommandRouter : public QObject {
  Q_OBJECT

 public:
  // window receives every action, so the accelerators work wherever the focus is in it.
  explicit CommandRouter(QWidget* window);
  ~CommandRouter() override;

  // Links in the order they are asked. The view may change (list or picture); null skips it.
  void SetActiveView(CommandTarget* view) { view_ = view; }
  void SetDocument(CommandTarget* document) { document_ = document; }
  void SetFrame(CommandTarget* frame) { frame_ = frame; }
  void SetApplication(CommandTarget* application) { application_ = application; }

  // The action of a command, made on first use with its texts, icon and keys.
  QAction* Action(int id);
  const std::map<int, QAction*>& Actions() const { return actions_; }

  // The first link handling the command, or null.
  CommandTarget* TargetOf(int id) const;
  CommandState StateOf(int id) const;
  // Runs the command when a link handles it and its rule enables it now; true when it ran.
  bool Execute(int id);

  void UpdateAction(int id);
  void UpdateAll();
  // Keeps the menu's items up to date whenever it is about to be shown.
  void WatchMenu(QMenu* menu);

  // Off leaves the window with no accelerators (while a name is edited in place), on restores them.
  void EnableAccelerators(bool on);
  bool AcceleratorsEnabled() const { return acceleratorsOn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyShortcuts(int id, QAction* action) const;

  QWidget* window_;
  CommandTarget* view_ = nullptr;
  CommandTarget* document_ = nullptr;
  CommandTarget* frame_ = nullptr;
  CommandTarget* application_ = nullptr;
  std::map<int, QAction*> actions_;
  bool acceleratorsOn_ = true;
};

}  // namespace pixmere
