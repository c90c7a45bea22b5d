/*
 * Asks the yes-or-no questions of a delete and writes its timing line.
 */
#include "list/picture_deletion.h"

#include <QMessageBox>
#include <QTimer>

#include "base/timing.h"
#include "list/delete_texts.h"

namespace pixmere {

bool AskYesNo(QWidget* owner, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Image Pixmere"), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setObjectName(QStringLiteral("DeleteQuestion"));
  box.setDefaultButton(QMessageBox::No);
  // Closing the box with Escape counts as No, so only a click or key on Yes deletes.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void ReportTrashed(int files, bool trash) {
  if (!TimingEnabled()) return;
  // Posted to the event loop, so it runs after the caller has returned; the values are captured by
  // copy.
  QTimer::singleShot(0, [files, trash] {
    TimingLine("trashed", "files=" + std::to_string(files) + " trash=" + (trash ? "1" : "0"));
  });
}

bool ConfirmPermanentDelete(QWidget* owner, int count) {
  return AskYesNo(owner, ForGoodQuestion(count));
}

}  // namespace pixmere
