#pragma once

#include "frame/options_page.h"

class QCheckBox;

// The "Slideshow" page of the options sheet: full screen, looping and the time per picture.
// GUI thread only; owned by COptionsSheet.

namespace pixmere {

class COptionsNumberEdit;

class TOptionsSlideshow : public COptionsPage {
  Q_OBJECT

 public:
  static constexpr int kContinuousLoopId = 1002;
  static constexpr int kFrameSecondsId = 1003;
  static constexpr int kFullScreenId = 1013;

  TOptionsSlideshow(SettingsStore& settings, QWidget* parent = nullptr);

  QCheckBox* checkBox(int id) const;
  COptionsNumberEdit* numberBox(int id) const;

 protected:
  void LoadControls() override;
  std::optional<Failure> CheckControls() const override;
  void SaveControls() override;

 private:
  QCheckBox* fullScreen_;
  QCheckBox* continuousLoop_;
  COptionsNumberEdit* frameSeconds_;
};

}  // namespace pixmere
