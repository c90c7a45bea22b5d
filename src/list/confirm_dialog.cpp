/*
 * Asks before an operation and remembers the wish not to be asked again. Confirm returns at once
 * when the setting is 0; otherwise it runs CConfirmDlg and turns its result into go on or stop.
 * The tick is read in Answer alone, which Yes and No go through, so dontAsk() stays false after
 * Cancel.
 */
#include "list/confirm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/string_table.h"
#include "settings/settings_store.h"

namespace pixmere {

CConfirmDlg::CConfirmDlg(int titleId, int messageId, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfirmDialog"));
  setWindowTitle(QString::fromUtf8(LoadString(titleId)));
  message_ = new QLabel(QString::fromUtf8(LoadString(messageId)), this);
  message_->setObjectName(QStringLiteral("message"));
  check_ = new QCheckBox(QStringLiteral("&Don't ask me about this next time"), this);
  yes_ = new QPushButton(QStringLiteral("&Yes"), this);
  no_ = new QPushButton(QStringLiteral("&No"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  yes_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {yes_, no_, cancel_}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(check_);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(yes_, &QPushButton::clicked, this, [this] { Answer(kYes); });
  connect(no_, &QPushButton::clicked, this, [this] { Answer(kNo); });
  // Cancel and Escape leave the tick behind.
  connect(cancel_, &QPushButton::clicked, this, [this] { done(kCancel); });
  // Escape ends the dialog with QDialog::Rejected, which is 0. The result is replaced before
  // exec() returns it, so the caller sees kCancel.
  connect(this, &QDialog::rejected, this, [this] { setResult(kCancel); });
}

void CConfirmDlg::Answer(int answer) {
  dontAsk_ = check_->isChecked();
  done(answer);
}

bool Confirm(QWidget* owner, SettingsStore& settings, const IntSetting& askSetting, int titleId,
             int messageId) {
  if (settings.Get(askSetting) == 0) return true;
  CConfirmDlg dialog(titleId, messageId, owner);
  const int answer = dialog.exec();
  // The tick counts with No as well: this operation stops, but later calls return true without
  // asking.
  if (dialog.dontAsk()) settings.Set(askSetting, 0);
  return answer == CConfirmDlg::kYes;
}

}  // namespace pixmere
