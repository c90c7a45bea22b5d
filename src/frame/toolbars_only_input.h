#pragma once

#include <QObject>

class QWidget;

namespace pixmere {

class CToolBarManager;

// While the customization sheet is open the rest of the main window takes no input, as under a
// modal dialog: no menu, no key, no click reaches it. Its toolbars go on taking the presses and
// drags that edit them, which a modal dialog would block. Lives as long as the sheet; GUI thread
// only.
class ToolBarsOnlyInput : public QObject {
  Q_OBJECT

 public:
  ToolBarsOnlyInput(QWidget* window, const CToolBarManager& toolBars, QObject* parent);
  ~ToolBarsOnlyInput() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnAToolBar(const QWidget* widget) const;

  QWidget* window_;
  const CToolBarManager& toolBars_;
};

}  // namespace pixmere
