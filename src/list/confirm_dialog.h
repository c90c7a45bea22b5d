#pragma once

#include <QDialog>

#include "settings/settings_keys.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The question before a delete or a move: Yes, No or Cancel, with "Don't ask me about this next
// time". Yes and No take the tick along (and switch the question off), Cancel never does. Modal;
// GUI thread only.

namespace pixmere {

class SettingsStore;

class CConfirmDlg : public QDialog {
  Q_OBJECT

 public:
  // exec() returns one of these.
  static constexpr int kYes = 6;
  static constexpr int kNo = 7;
  static constexpr int kCancel = 2;

  CConfirmDlg(int titleId, int messageId, QWidget* parent);

  // The box was ticked and the answer was Yes or No.
  bool dontAsk() const { return dontAsk_; }

  QCheckBox* checkBox() const { return check_; }
  QPushButton* yesButton() const { return yes_; }
  QPushButton* noButton() const { return no_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void Answer(int answer);

  QLabel* message_;
  QCheckBox* check_;
  QPushButton* yes_;
  QPushButton* no_;
  QPushButton* cancel_;
  bool dontAsk_ = false;
};

// The rule of every confirmation: with the setting on, ask; a ticked box with Yes or No turns the
// setting off. True when the operation goes on (the setting off, or Yes).
bool Confirm(QWidget* owner, SettingsStore& settings, const IntSetting& askSetting, int titleId,
             int messageId);

}  // namespace pixmere
