#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLineEdit;

// What the options sheet needs of each of its pages: a page reads its settings the first time the
// sheet shows it, checks its number boxes and writes all its settings when the sheet ends with OK.
// A page that was never shown neither checks nor writes. GUI thread only; owned by the sheet.

namespace pixmere {

class SettingsStore;

class COptionsPage : public QWidget {
  Q_OBJECT

 public:
  struct Failure {
    QLineEdit* box;
    QString message;
  };

  COptionsPage(SettingsStore& settings, QWidget* parent);

  bool initialized() const { return initialized_; }
  // Reads the settings into the controls once; later calls do nothing.
  void EnsureInitialized();
  // The first number box, in the page's own order, that does not hold a fitting integer.
  std::optional<Failure> Check() const { return initialized_ ? CheckControls() : std::nullopt; }
  // Writes every setting of the page; call only after Check() passed.
  void Save() {
    if (initialized_) SaveControls();
  }

 protected:
  // The size of the page's dialog, in dialog units (a quarter of the font's mean character width
  // across, an eighth of its height down).
  void SetDialogUnitSize(int width, int height);

  virtual void LoadControls() = 0;
  virtual std::optional<Failure> CheckControls() const = 0;
  virtual void SaveControls() = 0;

  SettingsStore& settings_;

 private:
  bool initialized_ = false;
};

}  // namespace pixmere
