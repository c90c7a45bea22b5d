#pragma once

#include "frame/options_page.h"

class QCheckBox;

// The "General" page of the options sheet: the list, viewing and confirmation preferences and the
// thumbnail box size. GUI thread only; owned by COptionsSheet.

namespace pixmere {

class COptionsNumberEdit;

class TOptionsGeneral : public COptionsPage {
  Q_OBJECT

 public:
  // Control ids, as the settings documentation names them.
  static constexpr int kExternalViewerId = 1000;
  static constexpr int kFullPathId = 1001;
  static constexpr int kAskBeforeDeleteId = 1002;
  static constexpr int kHalftoneId = 1003;
  static constexpr int kAutoDisplayId = 1004;
  static constexpr int kThumbWidthId = 1005;
  static constexpr int kThumbHeightId = 1006;
  static constexpr int kSaveThumbnailsId = 1007;
  static constexpr int kAskBeforeMoveId = 1008;
  static constexpr int kApplyOrientationId = 1009;
  static constexpr int kUseTrashId = 1010;
  static constexpr int kFitLargePicturesId = 1011;

  TOptionsGeneral(SettingsStore& settings, QWidget* parent = nullptr);

  // nullptr for an id the page does not hold.
  QCheckBox* checkBox(int id) const;
  COptionsNumberEdit* numberBox(int id) const;

 protected:
  void LoadControls() override;
  std::optional<Failure> CheckControls() const override;
  void SaveControls() override;

 private:
  QCheckBox* autoDisplay_;
  QCheckBox* externalViewer_;
  QCheckBox* fullPath_;
  QCheckBox* askBeforeDelete_;
  QCheckBox* askBeforeMove_;
  QCheckBox* halftone_;
  QCheckBox* useTrash_;
  QCheckBox* applyOrientation_;
  QCheckBox* fitLargePictures_;
  QCheckBox* saveThumbnails_;
  COptionsNumberEdit* thumbWidth_;
  COptionsNumberEdit* thumbHeight_;
};

}  // namespace pixmere
