#pragma once

#include <QPoint>
#include <QPointer>

#include "commands/command_target.h"

class QMenu;

// The commands of the picture list with their enable and check rules, and its context menu.
// The frame asks the list first while the list is the active view, so these commands are
// disabled while a picture is shown. Owned by the picture list; GUI thread only.

namespace pixmere {

class CDuplicatesWindow;
class CPixmereView;

class ListCommands : public CommandTarget {
 public:
  explicit ListCommands(CPixmereView& view);

  bool Handles(int id) const override;
  void UpdateState(int id, CommandState& state) const override;
  void Execute(int id) override;

  // The context menu at the pointer, its items enabled and checked by the rules above; the
  // chosen command runs here.
  void ShowContextMenu(const QPoint& globalPosition);

 private:
  // Some selected item is not protected: something a delete would take.
  bool AnySelectedUnprotected() const;

  // Opens the duplicate search's window (or brings it forward) and searches the directory shown.
  void FindDuplicates();

  CPixmereView& view_;
  QPointer<CDuplicatesWindow> duplicates_;
};

// Before a popup menu shows: each of its own items that names a command (separators and
// submenus aside) is enabled and checked by the target's rule; items the target does not handle
// stay enabled, and the items of submenus are left as they are.
void UpdateMenuItems(QMenu* menu, const CommandTarget& target);

}  // namespace pixmere
