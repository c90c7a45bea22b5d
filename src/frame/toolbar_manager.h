#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "frame/bar_state.h"

class QMainWindow;
class QToolBar;

namespace pixmere {

class CommandRouter;

// The customizable toolbars of the main window: the default "Main" toolbar and those the user
// makes, their buttons (command ids, 0 for a separator) and the look options of the customization
// sheet. A toolbar carries only the commands that have a button image. Owned by the main frame;
// GUI thread only.
class CToolBarManager : public QObject {
  Q_OBJECT

 public:
  CToolBarManager(QMainWindow* frame, CommandRouter& router);

  // The toolbar "Main" with its default buttons, docked on the top edge.
  QToolBar* CreateMainToolBar();
  QToolBar* CreateToolBar(int barId, const QString& name, const std::vector<int>& buttons);
  // A new, empty toolbar the user asked for, docked on the top edge.
  QToolBar* NewToolBar(const QString& name);

  QMainWindow* frame() const { return frame_; }
  const std::vector<QToolBar*>& toolBars() const { return bars_; }
  QToolBar* MainToolBar() const;
  int BarIdOf(const QToolBar* bar) const;

  std::vector<int> Buttons(const QToolBar* bar) const;
  // Entries that are not button commands or separators are left out.
  void SetButtons(QToolBar* bar, const std::vector<int>& buttons);
  // index -1 appends. False (and nothing changes) for a command without a button.
  bool InsertButton(QToolBar* bar, int index, int id);
  void RemoveButton(QToolBar* bar, int index);
  // "Main" gets its default buttons back, a toolbar of the user's is emptied.
  void Reset(QToolBar* bar);
  void Rename(QToolBar* bar, const QString& name);

  bool showTooltips() const { return showTooltips_; }
  bool coolLook() const { return coolLook_; }
  bool largeButtons() const { return largeButtons_; }
  void SetShowTooltips(bool on);
  void SetCoolLook(bool on);
  void SetLargeButtons(bool on);

  // The toolbars' part of the saved state (the layout is the frame's).
  void FillState(BarState& state) const;
  // Replaces every toolbar by those of the state; false, changing nothing, when the state holds
  // no "Main" toolbar.
  bool ApplyState(const BarState& state);

 signals:
  void toolBarsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyLook(QToolBar* bar);
  void RemoveAllToolBars();

  QMainWindow* frame_;
  CommandRouter& router_;
  std::vector<QToolBar*> bars_;
  bool showTooltips_ = true;
  bool coolLook_ = true;
  bool largeButtons_ = false;
};

}  // namespace pixmere
