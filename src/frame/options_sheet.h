#pragma once

#include <QDialog>
#include <functional>

#include "frame/options_rules.h"

class QTabWidget;
class QDialogButtonBox;

// The "Options" sheet: a modal dialog with the pages "General" and "Slideshow". A page reads its
// settings the first time it is shown and writes them all when the sheet closes with OK; a page
// never shown and a Cancel write nothing. Leaving a page and OK check its number boxes first.
// Made and run by the Options command of the main frame (RunOptionsSheet). GUI thread only.

namespace pixmere {

class SettingsStore;
class TOptionsGeneral;
class TOptionsSlideshow;
class COptionsPage;

class COptionsSheet : public QDialog {
  Q_OBJECT

 public:
  // Shows a check failure; the default is a message box captioned "Image Pixmere" with OK.
  using ErrorPrompt = std::function<void(QWidget* parent, const QString& message)>;

  COptionsSheet(SettingsStore& settings, QWidget* parent = nullptr);
  ~COptionsSheet() override;

  // After exec() returned Accepted: "Full Path", "Thumb Width" or "Thumb Height" differs from
  // what it was when the sheet was made, so the frame posts Refresh (32772).
  bool refreshWanted() const;

  void setErrorPrompt(ErrorPrompt prompt) { errorPrompt_ = std::move(prompt); }

  QTabWidget* tabs() const { return tabs_; }
  TOptionsGeneral* generalPage() const { return general_; }
  TOptionsSlideshow* slideshowPage() const { return slideshow_; }
  QDialogButtonBox* buttons() const { return buttons_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PageChanged(int index);
  // Checks a shown page; on a failure reports it, puts the focus in the box and gives false.
  bool CheckPage(COptionsPage* page);
  void ShowError(const QString& message);

  SettingsStore& settings_;
  ListLook before_;
  QTabWidget* tabs_ = nullptr;
  TOptionsGeneral* general_ = nullptr;
  TOptionsSlideshow* slideshow_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  ErrorPrompt errorPrompt_;
  int currentPage_ = 0;
  bool switchingBack_ = false;
};

// The Options command (32771): runs the sheet modally over parent; true when the picture list
// must be rebuilt (the caller posts Refresh, 32772).
bool RunOptionsSheet(SettingsStore& settings, QWidget* parent);

}  // namespace pixmere
