/*
 * Shows message boxes over one shared owner window, blocking in exec until the user closes them.
 */
#include "base/error_message.h"

#include <QMessageBox>
#include <QPointer>

#include "resources/string_table.h"

namespace pixmere {
namespace {

// QPointer turns null when the window is destroyed, so a later box gets no dangling parent.
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

}  // namespace

void SetErrorMessageOwner(QWidget* owner) {
  Owner() = owner;
}

void ShowErrorMessage(int stringId) {
  ShowMessageText(LoadString(stringId));
}

void ShowMessageText(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Image Pixmere"), QString::fromStdString(text),
                  QMessageBox::Ok, Owner().data());
  box.exec();
}

}  // namespace pixmere
