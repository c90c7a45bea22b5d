#pragma once

#include <QDialog>

#include "catalogue/image_entry.h"

class QLineEdit;

// "Image Properties": the path, newsgroup and subject of one picture, edited on a copy of its
// entry. The path is kept as typed: letter case matters on Linux. Modal; GUI thread only.

namespace pixmere {

class CImagePropertiesDlg : public QDialog {
  Q_OBJECT

 public:
  CImagePropertiesDlg(const ImageEntry& entry, QWidget* parent);

  // The copy with the texts of the dialog, after OK.
  const ImageEntry& entry() const { return entry_; }

  QLineEdit* pathEdit() const { return path_; }
  QLineEdit* newsgroupEdit() const { return newsgroup_; }
  QLineEdit* subjectEdit() const { return subject_; }

  void accept() override;

 private:
  ImageEntry entry_;
  QLineEdit* path_;
  QLineEdit* newsgroup_;
  QLineEdit* subject_;
};

}  // namespace pixmere
