/*
 * The constructor builds the whole box once, a grid with the icon beside two lines of text and OK
 * beneath, and keeps only the version label as a member, which versionText reads back.
 */
#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>

#include "base/product_version.h"

namespace pixmere {

CAboutDialog::CAboutDialog(const ProductVersion& version, QWidget* parent)
    : QDialog(parent), version_(new QLabel(QString::fromStdString(AboutText(version)), this)) {
  setWindowTitle(tr("About Image Pixmere"));
  version_->setObjectName(QStringLiteral("1009"));
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/pixmere/pixmere.png")).pixmap(48, 48));
  auto* second = new QLabel(tr("A picture browser for the pictures Tidewell decodes"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(version_, 0, 1);
  layout->addWidget(second, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setHorizontalSpacing(16);
  // Must follow the last addWidget, since the hint comes from the finished layout; the width
  // becomes at least 380, while the 0 leaves the height as hinted.
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

QString CAboutDialog::versionText() const {
  return version_->text();
}

}  // namespace pixmere
