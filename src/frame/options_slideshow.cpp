/*
 * Builds the slideshow page and carries its three values between the controls and the settings.
 * The controls are created without values; LoadControls fills them when the page is first shown.
 * CheckControls and SaveControls both work from the text of the number box, so what is saved is
 * what was checked.
 */
#include "frame/options_slideshow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/options_number_edit.h"
#include "frame/options_rules.h"

namespace pixmere {
namespace {

constexpr int kNumberBoxWidth = 60;

// The constructor and the lookups below must use the same name: id 1003 gives "control1003". The
// General page uses some of the same ids, so a name identifies a control only within its page.
QString ControlName(int id) {
  return QStringLiteral("control%1").arg(id);
}

}  // namespace

TOptionsSlideshow::TOptionsSlideshow(SettingsStore& settings, QWidget* parent)
    : COptionsPage(settings, parent) {
  setObjectName(QStringLiteral("optionsSlideshow"));
  auto* layout = new QVBoxLayout(this);
  fullScreen_ = new QCheckBox(QStringLiteral("Use &full screen for slideshow"), this);
  fullScreen_->setObjectName(ControlName(kFullScreenId));
  layout->addWidget(fullScreen_);
  continuousLoop_ = new QCheckBox(QStringLiteral("&Continuous loop"), this);
  continuousLoop_->setObjectName(ControlName(kContinuousLoopId));
  layout->addWidget(continuousLoop_);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  frameSeconds_ = new COptionsNumberEdit(this);
  frameSeconds_->setObjectName(ControlName(kFrameSecondsId));
  frameSeconds_->setFixedWidth(kNumberBoxWidth);
  auto* caption = new QLabel(QStringLiteral("&Seconds Between Frames:"), this);
  // The buddy makes the caption's mnemonic, Alt+S, move the focus to the number box.
  caption->setBuddy(frameSeconds_);
  form->addRow(caption, frameSeconds_);
  layout->addLayout(form);
  // Takes up the spare height, which keeps the controls together at the top.
  layout->addStretch();

  setTabOrder(fullScreen_, continuousLoop_);
  setTabOrder(continuousLoop_, frameSeconds_);
  SetDialogUnitSize(244, 127);
}

QCheckBox* TOptionsSlideshow::checkBox(int id) const {
  // The type has to match as well as the name, so the id of the number box gives null here.
  return findChild<QCheckBox*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

COptionsNumberEdit* TOptionsSlideshow::numberBox(int id) const {
  return findChild<COptionsNumberEdit*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void TOptionsSlideshow::LoadControls() {
  const SlideshowOptions o = LoadSlideshowOptions(settings_);
  // A stored number outside the limits is shown unchanged and is caught by the check.
  frameSeconds_->SetValue(o.frameSeconds);
  continuousLoop_->setChecked(o.continuousLoop != 0);
  fullScreen_->setChecked(o.fullScreen != 0);
}

std::optional<COptionsPage::Failure> TOptionsSlideshow::CheckControls() const {
  // Only needed as the output of the check; SaveControls parses the text again.
  int32_t value = 0;
  // With the limits 1 and 999, "0", "1000" and an empty box each give a message.
  if (auto message =
          CheckBoxInteger(frameSeconds_->text().toStdString(), kFrameSecondsMin, kFrameSecondsMax, value))
    return Failure{frameSeconds_, QString::fromStdString(*message)};
  return std::nullopt;
}

void TOptionsSlideshow::SaveControls() {
  if (CheckControls()) return;  // never write a box that did not pass
  SlideshowOptions o;
  // The check has just accepted this same text, so the parse is certain to hold a value.
  o.frameSeconds = *ParseBoxInteger(frameSeconds_->text().toStdString());
  o.continuousLoop = continuousLoop_->isChecked();
  o.fullScreen = fullScreen_->isChecked();
  SaveSlideshowOptions(settings_, o);
}

}  // namespace pixmere
