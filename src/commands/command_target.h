#pragma once

// One link of the command route: the active view, the document, the frame and the application
// each answer for the commands they carry out. A command that no link handles is disabled in the
// menus, the toolbars and the keys alike. GUI thread only.

#include <string>

namespace pixmere {

struct CommandState {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  // A text that names what the command would do now ("&Undo Delete of 3 Pictures\tCtrl+Z");
  // empty leaves the item's text as it is.
  std::string text;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // This target carries the command out (now, in its current state).
  virtual bool Handles(int id) const = 0;
  // The enable/check rule; called only for commands this target handles. Enabled by default.
  virtual void UpdateState(int id, CommandState& state) const {
    (void)id;
    (void)state;
  }
  virtual void Execute(int id) = 0;
};

}  // namespace pixmere
