/*
 * Runs the options dialog and decides when its pages load, are checked and are saved. The first
 * page loads on the show event, the other when its tab is chosen. A tab change and OK both go
 * through CheckPage, which brings the failing page back to the front, and saving starts only after
 * both pages have passed. The list settings read at construction are compared with the stored ones
 * at the end to tell whether the list must be rebuilt.
 */
#include "frame/options_sheet.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/options_general.h"
#include "frame/options_slideshow.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

constexpr const char* kMessageCaption = "Image Pixmere";

void ShowMessageBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), message, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("optionsCheckMessage"));
  box.exec();
}

}  // namespace

COptionsSheet::COptionsSheet(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), before_(ReadListLook(settings)), errorPrompt_(ShowMessageBox) {
  setObjectName(QStringLiteral("optionsSheet"));
  setWindowTitle(QString::fromUtf8(LoadString(kStrOptionsCaption)));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  general_ = new TOptionsGeneral(settings, tabs_);
  slideshow_ = new TOptionsSlideshow(settings, tabs_);
  tabs_->addTab(general_, QStringLiteral("General"));
  tabs_->addTab(slideshow_, QStringLiteral("Slideshow"));
  layout->addWidget(tabs_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons_, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &COptionsSheet::reject);
  // Connected after the tabs are added: the first addTab already changes the current index and
  // would load that page before the sheet is shown.
  connect(tabs_, &QTabWidget::currentChanged, this, &COptionsSheet::PageChanged);
}

COptionsSheet::~COptionsSheet() = default;

bool COptionsSheet::refreshWanted() const {
  return result() == Accepted && ReadListLook(settings_) != before_;
}

void COptionsSheet::showEvent(QShowEvent* event) {
  // No tab change announces the first page, so it is loaded here; showing the sheet again does not
  // reload it.
  if (auto* page = qobject_cast<COptionsPage*>(tabs_->currentWidget())) page->EnsureInitialized();
  QDialog::showEvent(event);
}

void COptionsSheet::PageChanged(int index) {
  // CheckPage is changing the tab itself; without this return the failing page would be checked
  // again in the middle of reporting it.
  if (switchingBack_) return;
  // The page being left must pass its check first; on a failure the user stays on it, and the
  // page asked for is not initialised, so it writes nothing.
  auto* left = qobject_cast<COptionsPage*>(tabs_->widget(currentPage_));
  // The tab widget has already switched when the signal arrives, but currentPage_ still holds the
  // page being left. Going from tab 0 to tab 1 with a bad number therefore checks tab 0 and
  // returns to it.
  if (left && !CheckPage(left)) return;
  currentPage_ = index;
  if (auto* page = qobject_cast<COptionsPage*>(tabs_->widget(index))) page->EnsureInitialized();
}

void COptionsSheet::accept() {
  auto* current = qobject_cast<COptionsPage*>(tabs_->currentWidget());
  // The visible page comes first, so its own error is reported before a tab is switched.
  COptionsPage* pages[] = {current, current == general_ ? static_cast<COptionsPage*>(slideshow_) : general_};
  // Nothing is written while any page fails.
  for (COptionsPage* page : pages)
    if (page && !CheckPage(page)) return;
  general_->Save();
  slideshow_->Save();
  QDialog::accept();
}

bool COptionsSheet::CheckPage(COptionsPage* page) {
  const std::optional<COptionsPage::Failure> failure = page->Check();
  if (!failure) return true;
  if (tabs_->currentWidget() != page) {
    switchingBack_ = true;
    tabs_->setCurrentWidget(page);
    switchingBack_ = false;
    // PageChanged returned early during the switch, so the index is brought up to date here.
    currentPage_ = tabs_->currentIndex();
  }
  ShowError(failure->message);
  // Comes after the prompt, so that the user is back in the box with its text selected, ready to
  // be overtyped.
  failure->box->setFocus(Qt::OtherFocusReason);
  failure->box->selectAll();
  return false;
}

void COptionsSheet::ShowError(const QString& message) {
  if (errorPrompt_) errorPrompt_(this, message);
}

bool RunOptionsSheet(SettingsStore& settings, QWidget* parent) {
  COptionsSheet sheet(settings, parent);
  if (sheet.exec() != QDialog::Accepted) return false;
  return sheet.refreshWanted();
}

}  // namespace pixmere
