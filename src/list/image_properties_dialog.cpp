#include "list/image_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "list/label_bytes.h"

namespace pixmere {
namespace {

// Wide enough for a usual download path without scrolling.
constexpr int kEditWidth = 420;

}  // namespace

CImagePropertiesDlg::CImagePropertiesDlg(const ImageEntry& entry, QWidget* parent)
    : QDialog(parent), entry_(entry) {
  setObjectName(QStringLiteral("ImagePropertiesDialog"));
  setWindowTitle(QStringLiteral("Image Properties"));
  path_ = new QLineEdit(FileText(entry.path), this);
  path_->setObjectName(QStringLiteral("path"));
  newsgroup_ = new QLineEdit(QString::fromUtf8(entry.newsgroup), this);
  newsgroup_->setObjectName(QStringLiteral("newsgroup"));
  subject_ = new QLineEdit(QString::fromUtf8(entry.subject), this);
  subject_->setObjectName(QStringLiteral("subject"));
  path_->setMinimumWidth(kEditWidth);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Path to image:"), path_);
  form->addRow(QStringLiteral("&Newsgroup:"), newsgroup_);
  form->addRow(QStringLiteral("&Subject:"), subject_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void CImagePropertiesDlg::accept() {
  // Only what was edited is taken from the edits: the bytes of a text that is not UTF-8 (many
  // subjects are not) would not survive showing them.
  // A path edited keeps the bytes of its parts left alone; one that cannot be written without a
  // replacement character becomes empty, which no move takes.
  if (path_->isModified()) entry_.path = EditedLabelBytes(entry_.path, path_->text()).value_or(std::string());
  if (newsgroup_->isModified()) entry_.newsgroup = newsgroup_->text().toUtf8().toStdString();
  if (subject_->isModified()) entry_.subject = subject_->text().toUtf8().toStdString();
  entry_.isScanned = false;
  QDialog::accept();
}

}  // namespace pixmere
