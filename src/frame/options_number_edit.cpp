/*
 * Limits a line edit to the digits 0 to 9, apart from the minus sign of a negative value passed to
 * SetValue, which the validator's flag tolerates until a text without a sign has been seen.
 */
#include "frame/options_number_edit.h"

#include <QValidator>

namespace pixmere {
namespace {

bool AllDigits(QStringView text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

class COptionsNumberEdit::DigitsValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int&) const override {
    // An empty text counts as digits too, so the box can be cleared while typing.
    if (AllDigits(input)) {
      signAllowed_ = false;
      return Acceptable;
    }
    return signAllowed_ && input.startsWith(u'-') && AllDigits(QStringView(input).mid(1)) ? Acceptable
                                                                                          : Invalid;
  }

  // Only while the box still shows the minus sign of a stored value.
  mutable bool signAllowed_ = false;
};

COptionsNumberEdit::COptionsNumberEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new DigitsValidator(this)) {
  setValidator(validator_);
}

void COptionsNumberEdit::SetValue(int32_t value) {
  // Set before setText, which puts the new text through the validator.
  validator_->signAllowed_ = value < 0;
  setText(QString::number(value));
}

}  // namespace pixmere
