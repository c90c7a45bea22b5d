/*
 * Loads a page's controls at most once and derives its minimum size from the font.
 */
#include "frame/options_page.h"

#include <QFontMetrics>

namespace pixmere {

COptionsPage::COptionsPage(SettingsStore& settings, QWidget* parent) : QWidget(parent), settings_(settings) {}

void COptionsPage::EnsureInitialized() {
  if (initialized_) return;
  initialized_ = true;
  LoadControls();
}

void COptionsPage::SetDialogUnitSize(int width, int height) {
  const QFontMetrics metrics(font());
  // With characters 8 wide and 16 high, 244 by 127 units give 488 by 254.
  setMinimumSize(width * metrics.averageCharWidth() / 4, height * metrics.height() / 8);
}

}  // namespace pixmere
