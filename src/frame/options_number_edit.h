#pragma once

#include <QLineEdit>
#include <cstdint>

// A number box of the options pages: only digits can be typed or pasted into it. A value it was
// given with a minus sign (a hand-edited setting) can still be edited, and then fails the page's
// check with the usual message; once the sign is gone it cannot be typed back. GUI thread only;
// owned by its page.

namespace pixmere {

class COptionsNumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit COptionsNumberEdit(QWidget* parent = nullptr);

  // Shows a stored value.
  void SetValue(int32_t value);

 private:
  class DigitsValidator;
  DigitsValidator* validator_;
};

}  // namespace pixmere
