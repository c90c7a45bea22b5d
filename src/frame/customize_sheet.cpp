/*
 * Builds the customization dialog: one page to show, hide, rename, reset and create toolbars, and
 * one with buttons to drag onto them. Changes go straight to the CToolBarManager as they are made,
 * so there is nothing to apply or cancel when the dialog closes. Rows of the toolbar list
 * correspond by index to the manager's toolBars(), and a shared flag keeps the list's own updates
 * from being taken for user clicks. While the sheet is shown it also holds a ToolBarsOnlyInput on
 * the main frame.
 */
#include "frame/customize_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "commands/command_table.h"
#include "frame/button_images.h"
#include "frame/drag_loop.h"
#include "frame/toolbar_editing.h"
#include "frame/toolbar_manager.h"
#include "frame/toolbars_only_input.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

QString Text(int id) {
  return QString::fromUtf8(LoadString(id));
}

}  // namespace

// Takes its picture and tooltip from the command tables. The id is kept because it is what a drag
// carries.
DraggableButton::DraggableButton(int id, QWidget* parent) : QToolButton(parent), id_(id) {
  setIcon(ButtonIcon(id));
  setIconSize(QSize(kButtonImageSize, kButtonImageSize));
  setToolTip(QString::fromUtf8(TextsOfCommand(id).tooltip));
  setAutoRaise(false);
}

// Remembers where the press began, so that mouseMoveEvent can tell a drag from a slightly shaky
// click.
void DraggableButton::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->position().toPoint();
  QToolButton::mousePressEvent(event);
}

void DraggableButton::mouseMoveEvent(QMouseEvent* event) {
  // The distance is horizontal plus vertical travel: with a start distance of 10, a move of 6
  // across and 4 down begins a drag, 5 and 4 does not.
  if (!(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) {
    QToolButton::mouseMoveEvent(event);
    return;
  }
  // Raised before the drag starts, as the button would otherwise stay drawn pressed while the drag
  // has the mouse.
  setDown(false);
  auto* drag = new QDrag(this);
  drag->setMimeData(MakeButtonMimeData(id_));
  drag->setPixmap(icon().pixmap(kButtonImageSize, kButtonImageSize));
  ExecDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

CToolbarsPage::CToolbarsPage(CToolBarManager& manager, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      list_(new QListWidget(this)),
      tooltips_(new QCheckBox(tr("&Show Tooltips"), this)),
      coolLook_(new QCheckBox(tr("C&ool Look"), this)),
      largeButtons_(new QCheckBox(tr("&Large Buttons"), this)),
      new_(new QPushButton(tr("&New..."), this)),
      reset_(new QPushButton(tr("&Reset"), this)),
      name_(new QLineEdit(this)) {
  auto* listLabel = new QLabel(tr("&Toolbars:"), this);
  listLabel->setBuddy(list_);
  auto* nameLabel = new QLabel(tr("Toolbar na&me:"), this);
  nameLabel->setBuddy(name_);

  auto* side = new QVBoxLayout;
  side->addWidget(new_);
  side->addWidget(reset_);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(side);
  auto* options = new QHBoxLayout;
  options->addWidget(tooltips_);
  options->addWidget(coolLook_);
  options->addWidget(largeButtons_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(listLabel);
  layout->addLayout(top, 1);
  layout->addWidget(nameLabel);
  layout->addWidget(name_);
  layout->addLayout(options);

  // The boxes get their present values before the signals are connected, so that opening the page
  // does not send the same settings back to the manager.
  tooltips_->setChecked(manager_.showTooltips());
  coolLook_->setChecked(manager_.coolLook());
  largeButtons_->setChecked(manager_.largeButtons());
  connect(tooltips_, &QCheckBox::toggled, this, [this](bool on) { manager_.SetShowTooltips(on); });
  connect(coolLook_, &QCheckBox::toggled, this, [this](bool on) { manager_.SetCoolLook(on); });
  connect(largeButtons_, &QCheckBox::toggled, this, [this](bool on) { manager_.SetLargeButtons(on); });
  // itemChanged also fires for a changed text or flag, not only for the check box; filling_ marks
  // the changes the page makes itself.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    const int row = list_->row(item);
    if (row >= 0 && row < static_cast<int>(manager_.toolBars().size()))
      manager_.toolBars()[static_cast<size_t>(row)]->setVisible(item->checkState() == Qt::Checked);
  });
  // With no toolbar chosen, the name field is emptied and both it and the reset button are
  // disabled.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    const QToolBar* bar = Chosen();
    name_->setText(bar ? bar->windowTitle() : QString());
    name_->setEnabled(bar != nullptr);
    reset_->setEnabled(bar != nullptr);
  });
  // textEdited fires for typing only, so the setText that follows a change of row does not rename
  // anything.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    QToolBar* bar = Chosen();
    // A blank field is ignored while the user retypes; the toolbar keeps its last name.
    if (!bar || text.trimmed().isEmpty()) return;
    manager_.Rename(bar, text.trimmed());
    // Changing the item's text fires itemChanged, and without the guard that handler would set the
    // toolbar's visibility in the middle of a rename.
    const QScopedValueRollback<bool> filling(filling_, true);
    list_->currentItem()->setText(bar->windowTitle());
  });
  connect(reset_, &QPushButton::clicked, this, [this] {
    if (QToolBar* bar = Chosen()) manager_.Reset(bar);
  });
  connect(new_, &QPushButton::clicked, this, &CToolbarsPage::AddToolBar);
  Fill();
  // Comes after the connections and Fill, so that choosing the first row also fills in the name
  // field.
  list_->setCurrentRow(0);
}

// Rebuilds the list in the order of toolBars(), which the row lookups in this class depend on.
void CToolbarsPage::Fill() {
  // The list's own signals (a cleared list changes its current row) may run handlers while this
  // runs: none of them may end the guard early, or an item shown half made hides its toolbar.
  const QScopedValueRollback<bool> filling(filling_, true);
  list_->clear();
  for (QToolBar* bar : manager_.toolBars()) {
    // Made whole before the list holds it.
    auto* item = new QListWidgetItem(bar->windowTitle());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // isHidden is asked instead of isVisible, because a toolbar that was not itself hidden still
    // counts as not visible while its window is not shown.
    item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    list_->addItem(item);
  }
}

// Null when no row is current, which Qt reports as -1, or when the row lies past the manager's
// toolbars. Callers must test for it.
QToolBar* CToolbarsPage::Chosen() const {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(manager_.toolBars().size())) return nullptr;
  return manager_.toolBars()[static_cast<size_t>(row)];
}

// A name of blanks only is trimmed to nothing and so ends the same way as a cancelled prompt.
void CToolbarsPage::AddToolBar() {
  // Empty: cancelled.
  const QString name =
      QInputDialog::getText(this, tr("New Toolbar"), tr("Toolbar name:"), QLineEdit::Normal, tr("Custom"))
          .trimmed();
  if (name.isEmpty()) return;
  manager_.NewToolBar(name);
  Fill();
  // Chooses the last row, relying on a new toolbar standing at the end of toolBars().
  list_->setCurrentRow(list_->count() - 1);
}

CButtonsPage::CButtonsPage(QWidget* parent)
    : QWidget(parent),
      categories_(new QListWidget(this)),
      buttonArea_(new QWidget(this)),
      buttonGrid_(new QGridLayout(buttonArea_)),
      description_(new QLabel(this)) {
  auto* instruction = new QLabel(
      tr("Select a category, then click a button to see its description. Drag the button to any toolbar"),
      this);
  instruction->setWordWrap(true);
  auto* categoriesLabel = new QLabel(tr("Ca&tegories:"), this);
  categoriesLabel->setBuddy(categories_);
  // Added in table order, so that a row number is also the index ShowCategory uses.
  for (const ButtonCategory& category : ButtonCategories()) categories_->addItem(Text(category.titleString));

  auto* buttonsBox = new QGroupBox(tr("Buttons"), this);
  auto* buttonsLayout = new QVBoxLayout(buttonsBox);
  buttonsLayout->addWidget(buttonArea_);
  buttonsLayout->addStretch();
  buttonGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* descriptionBox = new QGroupBox(tr("Description"), this);
  auto* descriptionLayout = new QVBoxLayout(descriptionBox);
  description_->setWordWrap(true);
  description_->setMinimumHeight(36);
  descriptionLayout->addWidget(description_);

  auto* left = new QVBoxLayout;
  left->addWidget(categoriesLabel);
  left->addWidget(categories_);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addWidget(buttonsBox, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(instruction);
  layout->addLayout(middle, 1);
  layout->addWidget(descriptionBox);

  connect(categories_, &QListWidget::currentRowChanged, this, &CButtonsPage::ShowCategory);
  // Set after the connection, so that the first category's buttons appear at once.
  categories_->setCurrentRow(0);
}

// Found among the children of buttonArea_ rather than kept in a list of their own, so there is no
// second record to keep in step.
QList<DraggableButton*> CButtonsPage::buttons() const {
  return buttonArea_->findChildren<DraggableButton*>();
}

void CButtonsPage::ShowCategory(int index) {
  // Deleted at once and not with deleteLater, which would leave the old buttons in the grid and in
  // buttons() beside the new ones. buttons() returns a separate list, so deleting while walking it
  // is fine.
  for (DraggableButton* button : buttons()) delete button;
  description_->clear();
  if (index < 0 || index >= static_cast<int>(ButtonCategories().size())) return;
  constexpr int kColumns = 6;
  int at = 0;
  for (int id : ButtonCategories()[static_cast<size_t>(index)].buttons) {
    auto* button = new DraggableButton(id, buttonArea_);
    connect(button, &QToolButton::clicked, this,
            [this, id] { description_->setText(QString::fromUtf8(TextsOfCommand(id).prompt)); });
    // Fills row by row, six to a row: the eighth button has at = 7 and lands in row 1, column 1,
    // both counted from 0.
    buttonGrid_->addWidget(button, at / kColumns, at % kColumns);
    ++at;
  }
}

// The tab widget is created before the pages, as they take it for their parent. The ToolBarEditing
// is made here and not in showEvent, so it exists even before the sheet is first shown.
CCustomizeSheet::CCustomizeSheet(CToolBarManager& manager, QWidget* parent)
    : QDialog(parent),
      manager_(manager),
      tabs_(new QTabWidget(this)),
      toolbarsPage_(new CToolbarsPage(manager, tabs_)),
      buttonsPage_(new CButtonsPage(tabs_)),
      editing_(new ToolBarEditing(manager, this)) {
  setWindowTitle(Text(kStrCustomizeCaption));
  tabs_->addTab(toolbarsPage_, Text(kStrToolbarsPage));
  tabs_->addTab(buttonsPage_, Text(kStrCustomizeToolbarPage));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so the box emits rejected. It is led to accept because the
  // changes are already in effect.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  resize(460, 340);
}

void CCustomizeSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The test keeps a repeated show event from creating a second one beside the first.
  if (!windowHeld_) windowHeld_ = new ToolBarsOnlyInput(manager_.frame(), manager_, this);
}

void CCustomizeSheet::hideEvent(QHideEvent* event) {
  delete windowHeld_;
  // Cleared so that the next showEvent creates a new one; the sheet can be hidden and shown again
  // any number of times.
  windowHeld_ = nullptr;
  QDialog::hideEvent(event);
}

}  // namespace pixmere
