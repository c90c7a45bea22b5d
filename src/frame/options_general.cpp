/*
 * Builds a settings page of check boxes and two number boxes and carries their values to and from
 * the settings store. The constructor creates the controls and names each after its numeric id,
 * which is how the lookups by id find them again. Loading fills the controls from one
 * GeneralOptions value; saving reads them all back into a fresh one, but only after the same check
 * that reports a bad number to the caller has passed.
 */
#include "frame/options_general.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/options_number_edit.h"
#include "frame/options_rules.h"

namespace pixmere {
namespace {

constexpr int kNumberBoxWidth = 60;

// The box is made without a parent; adding it to a layout already installed on the page makes it
// the page's child, which then owns it.
QCheckBox* AddCheck(QVBoxLayout* layout, int id, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text));
  box->setObjectName(QStringLiteral("control%1").arg(id));
  layout->addWidget(box);
  return box;
}

// The buddy makes the caption's Alt key move the focus to the number box.
COptionsNumberEdit* AddNumber(QFormLayout* form, int id, const char* label) {
  auto* edit = new COptionsNumberEdit;
  edit->setObjectName(QStringLiteral("control%1").arg(id));
  edit->setFixedWidth(kNumberBoxWidth);
  auto* caption = new QLabel(QString::fromUtf8(label));
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

}  // namespace

TOptionsGeneral::TOptionsGeneral(SettingsStore& settings, QWidget* parent) : COptionsPage(settings, parent) {
  setObjectName(QStringLiteral("optionsGeneral"));
  auto* layout = new QVBoxLayout(this);
  // Top to bottom is also the tab order.
  autoDisplay_ = AddCheck(layout, kAutoDisplayId, "&Auto-display when Tidewell launches an image");
  externalViewer_ = AddCheck(layout, kExternalViewerId, "Launch &external viewer for image file types");
  fullPath_ = AddCheck(layout, kFullPathId, "Show &full path");
  askBeforeDelete_ = AddCheck(layout, kAskBeforeDeleteId, "Ask before &deleting");
  useTrash_ = AddCheck(layout, kUseTrashId, "Move deleted pictures to the &Trash");
  askBeforeMove_ = AddCheck(layout, kAskBeforeMoveId, "Ask before &moving");
  halftone_ = AddCheck(layout, kHalftoneId, "Default image &rendering to halftone");
  applyOrientation_ = AddCheck(layout, kApplyOrientationId, "Turn photos &upright as the camera recorded");
  fitLargePictures_ = AddCheck(layout, kFitLargePicturesId, "Shrink large pictures to fit the window");
  saveThumbnails_ = AddCheck(layout, kSaveThumbnailsId, "&Save thumbnails on disk");
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  thumbWidth_ = AddNumber(form, kThumbWidthId, "Thumbnail &Width:");
  thumbHeight_ = AddNumber(form, kThumbHeightId, "Thumbnail &Height:");
  // Only here do the captions and number boxes become children of the page, so this must come
  // before setTabOrder, which needs both widgets in one window.
  layout->addLayout(form);
  layout->addStretch();

  // Each pass links a control to the one before it, so the loop starts at 1. A control added to
  // the page needs its place here too.
  QWidget* order[] = {autoDisplay_,      externalViewer_, fullPath_,   askBeforeDelete_,
                      useTrash_,         askBeforeMove_,  halftone_,   applyOrientation_,
                      fitLargePictures_, saveThumbnails_, thumbWidth_, thumbHeight_};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  SetDialogUnitSize(244, 198);
}

// Null when the id belongs to no check box: kThumbWidthId, for one, matches a name but not the
// type.
QCheckBox* TOptionsGeneral::checkBox(int id) const {
  return findChild<QCheckBox*>(QStringLiteral("control%1").arg(id), Qt::FindDirectChildrenOnly);
}

COptionsNumberEdit* TOptionsGeneral::numberBox(int id) const {
  return findChild<COptionsNumberEdit*>(QStringLiteral("control%1").arg(id), Qt::FindDirectChildrenOnly);
}

// A nonzero field shows as checked, and saving puts back only true or false, so a 2 does not come
// back as 2.
void TOptionsGeneral::LoadControls() {
  const GeneralOptions o = LoadGeneralOptions(settings_);
  externalViewer_->setChecked(o.externalViewer != 0);
  fullPath_->setChecked(o.fullPath != 0);
  thumbHeight_->SetValue(o.thumbHeight);
  thumbWidth_->SetValue(o.thumbWidth);
  askBeforeDelete_->setChecked(o.askBeforeDelete != 0);
  halftone_->setChecked(o.halftone != 0);
  applyOrientation_->setChecked(o.applyOrientation != 0);
  useTrash_->setChecked(o.useTrash != 0);
  fitLargePictures_->setChecked(o.fitLargePictures != 0);
  autoDisplay_->setChecked(o.autoDisplay != 0);
  saveThumbnails_->setChecked(o.saveThumbnails != 0);
  askBeforeMove_->setChecked(o.askBeforeMove != 0);
}

std::optional<COptionsPage::Failure> TOptionsGeneral::CheckControls() const {
  // Only receives the parsed number, which is not used here.
  int32_t value = 0;
  // Height before width, as the page has always reported them.
  for (COptionsNumberEdit* box : {thumbHeight_, thumbWidth_})
    if (auto message = CheckBoxInteger(box->text().toStdString(), kThumbSizeMin, kThumbSizeMax, value))
      return Failure{box, QString::fromStdString(*message)};
  return std::nullopt;
}

void TOptionsGeneral::SaveControls() {
  if (CheckControls()) return;  // never write a box that did not pass
  // Starts from the defaults, not from the stored options, so a field without a line below would
  // be handed on with its default.
  GeneralOptions o;
  o.externalViewer = externalViewer_->isChecked();
  o.fullPath = fullPath_->isChecked();
  // Dereferenced without a test, relying on the check above having accepted this same text.
  o.thumbHeight = *ParseBoxInteger(thumbHeight_->text().toStdString());
  o.thumbWidth = *ParseBoxInteger(thumbWidth_->text().toStdString());
  o.askBeforeDelete = askBeforeDelete_->isChecked();
  o.halftone = halftone_->isChecked();
  o.applyOrientation = applyOrientation_->isChecked();
  o.useTrash = useTrash_->isChecked();
  o.fitLargePictures = fitLargePictures_->isChecked();
  o.autoDisplay = autoDisplay_->isChecked();
  o.saveThumbnails = saveThumbnails_->isChecked();
  o.askBeforeMove = askBeforeMove_->isChecked();
  SaveGeneralOptions(settings_, o);
}

}  // namespace pixmere
