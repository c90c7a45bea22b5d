#pragma once

#include <QDialog>

class QLabel;

// The About box (command 57664): the program icon, the version text, a second line and OK.
// Made and run modally by the application; GUI thread only.

namespace pixmere {

struct ProductVersion;

class CAboutDialog : public QDialog {
  Q_OBJECT

 public:
  CAboutDialog(const ProductVersion& version, QWidget* parent);
  QString versionText() const;

 private:
  QLabel* version_;
};

}  // namespace pixmere
