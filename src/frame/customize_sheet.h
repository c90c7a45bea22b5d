#pragma once

#include <QDialog>
#include <QToolButton>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace pixmere {

class CToolBarManager;
class ToolBarEditing;
class ToolBarsOnlyInput;

// A button of the customization sheet that the user drags onto a toolbar.
class DraggableButton : public QToolButton {
  Q_OBJECT

 public:
  DraggableButton(int id, QWidget* parent);
  int command() const { return id_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int id_;
  QPoint pressAt_;
};

// The "Toolbars" page: the toolbars with a check box each to show it, the look options, a new
// toolbar, a reset of the chosen one and its name.
class CToolbarsPage : public QWidget {
  Q_OBJECT

 public:
  CToolbarsPage(CToolBarManager& manager, QWidget* parent);

  QListWidget* toolBarList() const { return list_; }
  QCheckBox* showTooltips() const { return tooltips_; }
  QCheckBox* coolLook() const { return coolLook_; }
  QCheckBox* largeButtons() const { return largeButtons_; }
  QPushButton* newButton() const { return new_; }
  QPushButton* resetButton() const { return reset_; }
  QLineEdit* nameEdit() const { return name_; }

 private:
  void Fill();
  QToolBar* Chosen() const;
  void AddToolBar();

  CToolBarManager& manager_;
  QListWidget* list_;
  QCheckBox* tooltips_;
  QCheckBox* coolLook_;
  QCheckBox* largeButtons_;
  QPushButton* new_;
  QPushButton* reset_;
  QLineEdit* name_;
  bool filling_ = false;
};

// The "Customize Toolbar" page: the button categories, the buttons of the chosen one and the
// description of the last button clicked.
class CButtonsPage : public QWidget {
  Q_OBJECT

 public:
  explicit CButtonsPage(QWidget* parent);

  QListWidget* categoryList() const { return categories_; }
  QLabel* description() const { return description_; }
  QList<DraggableButton*> buttons() const;

 private:
  void ShowCategory(int index);

  QListWidget* categories_;
  QWidget* buttonArea_;
  QGridLayout* buttonGrid_;
  QLabel* description_;
};

// The "Customize" sheet of the Customize Toolbar command (32821). While it is shown the toolbars
// take dropped buttons and lose those dragged off them, and the rest of the window takes no input.
// It is not modal, since a modal dialog keeps every drag from the toolbars it edits. Made by the
// main frame, whose toolbars must outlive it; GUI thread only.
class CCustomizeSheet : public QDialog {
  Q_OBJECT

 public:
  CCustomizeSheet(CToolBarManager& manager, QWidget* parent);

  QTabWidget* tabs() const { return tabs_; }
  CToolbarsPage* toolbarsPage() const { return toolbarsPage_; }
  CButtonsPage* buttonsPage() const { return buttonsPage_; }
  ToolBarEditing* editing() const { return editing_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CToolBarManager& manager_;
  QTabWidget* tabs_;
  CToolbarsPage* toolbarsPage_;
  CButtonsPage* buttonsPage_;
  ToolBarEditing* editing_;
  ToolBarsOnlyInput* windowHeld_ = nullptr;
};

}  // namespace pixmere
