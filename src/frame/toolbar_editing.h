#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMimeData;
class QToolBar;
class QWidget;

namespace pixmere {

class CToolBarManager;

// The mime type of a dragged toolbar button: its command id in decimal.
inline constexpr char kButtonMimeType[] = "application/x-pixmere-button";
QMimeData* MakeButtonMimeData(int id);
// The dragged command id, or 0 when the data is not a button.
int ButtonOfMimeData(const QMimeData* data);

// Editing the toolbars while the customization sheet is open: a button dropped on a toolbar is
// inserted where it falls, a button dragged off a toolbar is removed (or moved, when it lands on a
// toolbar), and clicking a toolbar button does not run its command. Owned by the sheet, which the
// toolbars outlive; GUI thread only.
class ToolBarEditing : public QObject {
  Q_OBJECT

 public:
  ToolBarEditing(CToolBarManager& manager, QObject* parent);
  ~ToolBarEditing() override;

  // Where a drop at pos (toolbar coordinates) goes: before the entry under it, else at the end.
  int DropIndex(QToolBar* bar, const QPoint& pos) const;
  // A drag of entry index of bar ended: a drop elsewhere than a toolbar removes it. Toolbars are
  // changed from the event loop, after the drag has unwound.
  void FinishDragOff(QToolBar* bar, int index, bool droppedOnToolBar);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QToolBar* bar);
  bool ToolBarEvent(QToolBar* bar, QEvent* event);
  bool ButtonEvent(QToolBar* bar, QWidget* button, QEvent* event);
  void StartDrag(QToolBar* bar, QWidget* button);

  CToolBarManager& manager_;
  QPoint pressAt_;
  QPointer<QWidget> pressed_;
  // The entry being dragged off a toolbar, so that a drop on a toolbar moves it.
  QPointer<QToolBar> dragBar_;
  int dragIndex_ = -1;
  bool dropped_ = false;
};

}  // namespace pixmere
