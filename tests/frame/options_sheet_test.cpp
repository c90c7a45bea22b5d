/*
 * Drives the options sheet as a user would, with keys and clicks, and compares what it shows,
 * reports and stores. Each test starts from an empty hive in its own temporary directory, and most
 * open the sheet with a prompt that records messages instead of blocking on a box. From there they
 * edit the boxes, change tabs and press OK or Cancel, then look at the sheet's result, the focus
 * and the stored keys. Two tests let a modal loop run instead, and work inside it from a timer set
 * beforehand.
 */
#include "frame/options_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>

#include "frame/options_general.h"
#include "frame/options_number_edit.h"
#include "frame/options_slideshow.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {

// Qt Test finds the private slots by itself and runs them in this order, with init() and cleanup()
// around each test and each data row. A slot ending in _data only supplies the rows for the test
// of the same name.
class OptionsSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void freshSystemShowsTheDefaults();
  void tabOrderFollowsThePage();
  void numberBoxesTakeDigitsOnly();
  void badValuesAreReportedWithTheFocusInTheBox_data();
  void badValuesAreReportedWithTheFocusInTheBox();
  void leavingAPageChecksIt();
  void theMessageBoxIsTheProgramsOwn();
  void okWritesTheShownPagesOnly_data();
  void okWritesTheShownPagesOnly();
  void cancelWritesNothing();
  void theOptionsCommandReportsARefresh();

 private:
  void Open();
  void Type(QLineEdit* box, const QString& text);
  void ClickOk();
  // The user ticks or clears a box (with the space bar: a click must hit the box or its text).
  static void Toggle(QCheckBox* box) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
  }
  // Switching by index is still leaving the General page, so its boxes must hold good values or
  // the sheet goes back to tab 0.
  void ShowSlideshow() { sheet_->tabs()->setCurrentIndex(1); }
  // Tells a value that is really in the hive from one that merely shows as a default; the number
  // read is thrown away.
  bool Stored(const IntSetting& key) const {
    int32_t value = 0;
    return store_->ReadIntValue(key.section, key.name, value) == 0;
  }
  bool AnyGeneralValueStored() const;

  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<COptionsSheet> sheet_;
  // Filled by the prompt that Open() installs and emptied by init(), so its size is the number of
  // complaints in the current test.
  QStringList messages_;
};

namespace {

// The order matters: okWritesTheShownPagesOnly() takes entries 0 to 11 as the General page and 12
// to 14 as the Slideshow page. A new key has to go into its own group, and those bounds have to
// move with it.
const IntSetting* const kEveryOption[] = {
    &settings::kExternalViewer,   &settings::kFullPath,        &settings::kThumbWidth,
    &settings::kThumbHeight,      &settings::kAskBeforeDelete, &settings::kAskBeforeMove,
    &settings::kHalftone,         &settings::kNoAutoDisplay,   &settings::kSaveThumbnails,
    &settings::kApplyOrientation, &settings::kUseTrash,        &settings::kFitLargePictures,
    &settings::kFrameSeconds,     &settings::kContinuousLoop,  &settings::kFullScreen};

}  // namespace

void OptionsSheetTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  std::string error;
  hive_ = RegistryHive::Open(temp_->filePath("user.hive").toStdString(), &error);
  // Returns from init() on failure, before a store is built on a null hive.
  QVERIFY2(hive_, error.c_str());
  store_ = std::make_unique<SettingsStore>(hive_.get());
  messages_.clear();
}

// Takes things down in the reverse order of their use: the sheet refers to the store, the store to
// the hive, and the hive's file lies in the directory that is deleted last.
void OptionsSheetTest::cleanup() {
  sheet_.reset();
  store_.reset();
  hive_.reset();
  temp_.reset();
}

// Goes through all fifteen keys, those of the Slideshow page included, so a false result means
// that neither page has written anything.
bool OptionsSheetTest::AnyGeneralValueStored() const {
  for (const IntSetting* key : kEveryOption)
    if (Stored(*key)) return true;
  return false;
}

// Uses show() rather than exec(), so the test keeps control while the sheet is up. The wait is
// needed because QApplication::focusWidget() is null as long as no window of the program is
// active.
void OptionsSheetTest::Open() {
  sheet_ = std::make_unique<COptionsSheet>(*store_);
  sheet_->setErrorPrompt([this](QWidget*, const QString& message) { messages_ << message; });
  sheet_->show();
  QVERIFY(QTest::qWaitForWindowActive(sheet_.get()));
}

// Sends real key presses, so the box can refuse characters, which setText() would not test. An
// empty text just clears the box.
void OptionsSheetTest::Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

void OptionsSheetTest::ClickOk() {
  QTest::mouseClick(sheet_->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void OptionsSheetTest::freshSystemShowsTheDefaults() {
  Open();
  QCOMPARE(sheet_->windowTitle(), QString("Options"));
  QCOMPARE(sheet_->tabs()->tabText(0), QString("General"));
  QCOMPARE(sheet_->tabs()->tabText(1), QString("Slideshow"));
  TOptionsGeneral* g = sheet_->generalPage();
  const struct {
    int id;
    bool ticked;
  } checks[] = {{TOptionsGeneral::kAutoDisplayId, true},    {TOptionsGeneral::kExternalViewerId, false},
                {TOptionsGeneral::kFullPathId, false},      {TOptionsGeneral::kAskBeforeDeleteId, true},
                {TOptionsGeneral::kAskBeforeMoveId, true},  {TOptionsGeneral::kHalftoneId, false},
                {TOptionsGeneral::kSaveThumbnailsId, true}, {TOptionsGeneral::kApplyOrientationId, true},
                {TOptionsGeneral::kUseTrashId, true},       {TOptionsGeneral::kFitLargePicturesId, true}};
  for (const auto& c : checks) QCOMPARE(g->checkBox(c.id)->isChecked(), c.ticked);
  QCOMPARE(g->checkBox(TOptionsGeneral::kFitLargePicturesId)->text(),
           QString("Shrink large pictures to fit the window"));
  QCOMPARE(g->numberBox(TOptionsGeneral::kThumbWidthId)->text(), QString("64"));
  QCOMPARE(g->numberBox(TOptionsGeneral::kThumbHeightId)->text(), QString("64"));
  // A page is filled when it is first shown, so the Slideshow page has not read its settings yet.
  QVERIFY(!sheet_->slideshowPage()->initialized());

  ShowSlideshow();
  TOptionsSlideshow* s = sheet_->slideshowPage();
  QVERIFY(s->checkBox(TOptionsSlideshow::kFullScreenId)->isChecked());
  QVERIFY(!s->checkBox(TOptionsSlideshow::kContinuousLoopId)->isChecked());
  QCOMPARE(s->numberBox(TOptionsSlideshow::kFrameSecondsId)->text(), QString("5"));
}

void OptionsSheetTest::tabOrderFollowsThePage() {
  Open();
  // Notes the name of the focused widget first and presses Tab afterwards, so the list begins with
  // the starting box and the last Tab goes unrecorded.
  const auto walk = [](QWidget* first, int steps) {
    QStringList names;
    first->setFocus();
    for (int i = 0; i < steps; ++i) {
      names << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return names;
  };
  // Ten check boxes and two number boxes make the twelve steps. The names follow the order on the
  // page, not the order of the numbers in them.
  QCOMPARE(walk(sheet_->generalPage()->checkBox(TOptionsGeneral::kAutoDisplayId), 12),
           (QStringList{"control1004", "control1000", "control1001", "control1002", "control1010",
                        "control1008", "control1003", "control1009", "control1011", "control1007",
                        "control1005", "control1006"}));
  ShowSlideshow();
  QCOMPARE(walk(sheet_->slideshowPage()->checkBox(TOptionsSlideshow::kFullScreenId), 3),
           (QStringList{"control1013", "control1002", "control1003"}));
}

void OptionsSheetTest::numberBoxesTakeDigitsOnly() {
  Open();
  QLineEdit* width = sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId);
  // The letters, signs and blank are dropped one by one, leaving 123. That is within 8 to 256,
  // which the switch to the other tab below depends on.
  Type(width, "1a2-b 3+");
  QCOMPARE(width->text(), QString("123"));
  // A hand-edited negative value can still be mended.
  store_->Set(settings::kFrameSeconds, -4);
  ShowSlideshow();
  QLineEdit* seconds = sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId);
  QCOMPARE(seconds->text(), QString("-4"));
  seconds->setFocus();
  seconds->end(false);
  QTest::keyClick(seconds, Qt::Key_2);
  QCOMPARE(seconds->text(), QString("-42"));
  // With the cursor just behind the minus sign, Backspace removes the sign and -42 becomes 42.
  // After that a typed minus is refused, so a negative value can be edited but not entered.
  seconds->setCursorPosition(1);
  QTest::keyClick(seconds, Qt::Key_Backspace);
  QCOMPARE(seconds->text(), QString("42"));
  QTest::keyClick(seconds, Qt::Key_Minus);
  QCOMPARE(seconds->text(), QString("42"));
}

void OptionsSheetTest::badValuesAreReportedWithTheFocusInTheBox_data() {
  QTest::addColumn<bool>("slideshow");
  QTest::addColumn<QString>("width");   // General page, or the seconds on the Slideshow page
  QTest::addColumn<QString>("height");  // General page only
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("focusId");

  const QString range = "Please enter an integer between 8 and 256.";
  // Both boxes are wrong here and only one message is expected, which pins the order of the
  // checks: height before width.
  QTest::newRow("both too big: height first") << false << "300"
                                              << "300" << range << TOptionsGeneral::kThumbHeightId;
  QTest::newRow("width too small") << false << "7"
                                   << "64" << range << TOptionsGeneral::kThumbWidthId;
  QTest::newRow("empty height") << false << "64"
                                << ""
                                << "Please enter an integer." << TOptionsGeneral::kThumbHeightId;
  // The number does not fit 32 bits, so it fails as an integer and never reaches the range check.
  // The "0" in the next row does parse and gets the range message.
  QTest::newRow("beyond 32 bits") << false << "99999999999"
                                  << "64"
                                  << "Please enter an integer." << TOptionsGeneral::kThumbWidthId;
  QTest::newRow("no seconds") << true << "0"
                              << ""
                              << "Please enter an integer between 1 and 999."
                              << TOptionsSlideshow::kFrameSecondsId;
  QTest::newRow("too many seconds") << true << "1000"
                                    << ""
                                    << "Please enter an integer between 1 and 999."
                                    << TOptionsSlideshow::kFrameSecondsId;
  QTest::newRow("empty seconds") << true << ""
                                 << ""
                                 << "Please enter an integer." << TOptionsSlideshow::kFrameSecondsId;
}

void OptionsSheetTest::badValuesAreReportedWithTheFocusInTheBox() {
  QFETCH(bool, slideshow);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, message);
  QFETCH(int, focusId);
  Open();
  QLineEdit* expected = nullptr;
  if (slideshow) {
    ShowSlideshow();
    Type(sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId), width);
    expected = sheet_->slideshowPage()->numberBox(focusId);
  } else {
    Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId), width);
    Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbHeightId), height);
    expected = sheet_->generalPage()->numberBox(focusId);
  }
  // The focus is somewhere else when OK is pressed.
  sheet_->buttons()->button(QDialogButtonBox::Ok)->setFocus();
  ClickOk();
  QCOMPARE(messages_, QStringList{message});
  QVERIFY(sheet_->isVisible());
  QCOMPARE(QApplication::focusWidget(), expected);
  // The whole text is selected, ready to be typed over. For an empty box both sides are empty.
  QCOMPARE(expected->selectedText(), expected->text());
  QVERIFY(!AnyGeneralValueStored());

  // Mended, OK goes through.
  if (slideshow) {
    Type(expected, "32");
  } else {
    // Both boxes are typed again because either may be the bad one. 32 is good for the sizes and
    // for the seconds.
    Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId), "32");
    Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbHeightId), "32");
  }
  ClickOk();
  // Still the one message from the first OK; the second added none.
  QCOMPARE(messages_.size(), 1);
  QCOMPARE(sheet_->result(), int(QDialog::Accepted));
}

void OptionsSheetTest::leavingAPageChecksIt() {
  Open();
  QLineEdit* width = sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId);
  Type(width, "3");
  // Clicks the tab itself, the way a user leaves the page. The sheet must complain, stay on tab 0
  // and not fill the page that was asked for.
  QTest::mouseClick(sheet_->tabs()->tabBar(), Qt::LeftButton, {},
                    sheet_->tabs()->tabBar()->tabRect(1).center());
  QCOMPARE(messages_, QStringList{"Please enter an integer between 8 and 256."});
  QCOMPARE(sheet_->tabs()->currentIndex(), 0);
  QCOMPARE(QApplication::focusWidget(), width);
  QVERIFY(!sheet_->slideshowPage()->initialized());

  // A bad Slideshow page is shown again when OK is pressed from the General page.
  Type(width, "80");
  ShowSlideshow();
  Type(sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId), "0");
  // The 0 seconds are out of range, so the sheet returns to tab 1. That adds a message, which is
  // cleared before the last part.
  sheet_->tabs()->setCurrentIndex(0);
  QCOMPARE(sheet_->tabs()->currentIndex(), 1);
  messages_.clear();
  // The checks of a page the user left with good values hold at OK too.
  sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId)->setText("7");
  sheet_->tabs()->setCurrentIndex(0);
  // Empties the box while its page is hidden, so no tab change can catch it. OK has to check this
  // page as well and bring it to the front.
  sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId)->setText("");
  ClickOk();
  QCOMPARE(messages_, QStringList{"Please enter an integer."});
  QCOMPARE(sheet_->tabs()->currentIndex(), 1);
  // The width of 80 was good, yet it is not stored either: all checks come before the first write.
  QVERIFY(!AnyGeneralValueStored());
}

void OptionsSheetTest::theMessageBoxIsTheProgramsOwn() {
  // Open() is not used here because it would replace the message box under test with the recording
  // prompt.
  sheet_ = std::make_unique<COptionsSheet>(*store_);  // with its own message box
  sheet_->show();
  QVERIFY(QTest::qWaitForWindowActive(sheet_.get()));
  QLineEdit* height = sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbHeightId);
  Type(height, "");
  QString caption, text;
  int buttonCount = 0;
  // Starts with a value other than the expected one, so the comparison fails if the timer code
  // never saw the box.
  QMessageBox::Icon icon = QMessageBox::Critical;
  // Runs inside the message box's own loop; the box is modal by then.
  QTimer::singleShot(0, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttonCount = int(box->buttons().size());
    // Ends the message box's loop, which lets the ClickOk() below return.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  ClickOk();
  QCOMPARE(caption, QString("Image Pixmere"));
  QCOMPARE(text, QString("Please enter an integer."));
  QCOMPARE(icon, QMessageBox::NoIcon);
  QCOMPARE(buttonCount, 1);
  QVERIFY(sheet_->isVisible());
  // Asks the sheet for its own focus widget, which does not depend on the window being active
  // again after the box has closed.
  QCOMPARE(sheet_->focusWidget(), height);
}

// A refresh is expected just for the rows that change the thumbnail width or the full path. The
// other options are saved without one.
void OptionsSheetTest::okWritesTheShownPagesOnly_data() {
  QTest::addColumn<int>("tick");       // a General check box to toggle, 0 for none
  QTest::addColumn<QString>("width");  // "" keeps it
  QTest::addColumn<bool>("visitSlideshow");
  QTest::addColumn<bool>("refresh");

  QTest::newRow("nothing changed") << 0 << "" << false << false;
  QTest::newRow("halftone only") << TOptionsGeneral::kHalftoneId << "" << false << false;
  QTest::newRow("orientation off") << TOptionsGeneral::kApplyOrientationId << "" << false << false;
  QTest::newRow("trash off") << TOptionsGeneral::kUseTrashId << "" << false << false;
  QTest::newRow("width 64 to 80") << 0 << "80" << false << true;
  QTest::newRow("full path") << TOptionsGeneral::kFullPathId << "" << true << true;
  QTest::newRow("auto display off") << TOptionsGeneral::kAutoDisplayId << "" << true << false;
  QTest::newRow("large pictures at their size")
      << TOptionsGeneral::kFitLargePicturesId << "" << false << false;
}

void OptionsSheetTest::okWritesTheShownPagesOnly() {
  QFETCH(int, tick);
  QFETCH(QString, width);
  QFETCH(bool, visitSlideshow);
  QFETCH(bool, refresh);
  Open();
  if (tick) Toggle(sheet_->generalPage()->checkBox(tick));
  if (!width.isEmpty()) Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId), width);
  if (visitSlideshow) {
    ShowSlideshow();
    Toggle(sheet_->slideshowPage()->checkBox(TOptionsSlideshow::kContinuousLoopId));
  }
  ClickOk();
  QCOMPARE(sheet_->result(), int(QDialog::Accepted));
  QCOMPARE(sheet_->refreshWanted(), refresh);
  // The General page is shown from the start, so its twelve keys are written even when nothing was
  // changed. The three Slideshow keys appear only if that page was visited.
  for (int i = 0; i < 12; ++i) QVERIFY2(Stored(*kEveryOption[i]), kEveryOption[i]->name);
  for (int i = 12; i < 15; ++i) QCOMPARE(Stored(*kEveryOption[i]), visitSlideshow);
  // Toggling flips the default: halftone goes from 0 to 1, the options ticked by default go from 1
  // to 0, and automatic display, stored negated, goes from 0 to 1.
  QCOMPARE(store_->Get(settings::kHalftone), tick == TOptionsGeneral::kHalftoneId ? 1 : 0);
  QCOMPARE(store_->Get(settings::kApplyOrientation), tick == TOptionsGeneral::kApplyOrientationId ? 0 : 1);
  QCOMPARE(store_->Get(settings::kUseTrash), tick == TOptionsGeneral::kUseTrashId ? 0 : 1);
  QCOMPARE(store_->Get(settings::kNoAutoDisplay), tick == TOptionsGeneral::kAutoDisplayId ? 1 : 0);
  QCOMPARE(store_->Get(settings::kFitLargePictures), tick == TOptionsGeneral::kFitLargePicturesId ? 0 : 1);
  QCOMPARE(store_->Get(settings::kThumbWidth), width.isEmpty() ? 64 : width.toInt());
  if (visitSlideshow) {
    QCOMPARE(store_->Get(settings::kContinuousLoop), 1);
    // The seconds were not touched, but OK writes the whole visited page, so the default 5 is now
    // stored.
    QCOMPARE(store_->Get(settings::kFrameSeconds), 5);
  }
}

void OptionsSheetTest::cancelWritesNothing() {
  Open();
  // 100 is a good width, so the tab change below succeeds and there are edits on both pages for
  // Cancel to drop.
  Type(sheet_->generalPage()->numberBox(TOptionsGeneral::kThumbWidthId), "100");
  QTest::mouseClick(sheet_->generalPage()->checkBox(TOptionsGeneral::kHalftoneId), Qt::LeftButton);
  // Makes sure the click really hit the box; otherwise there would be no change to throw away.
  QVERIFY(sheet_->generalPage()->checkBox(TOptionsGeneral::kHalftoneId)->isChecked());
  ShowSlideshow();  // the General page is left, and checked, on the way
  Type(sheet_->slideshowPage()->numberBox(TOptionsSlideshow::kFrameSecondsId), "9");
  QTest::mouseClick(sheet_->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  QCOMPARE(sheet_->result(), int(QDialog::Rejected));
  QVERIFY(!sheet_->refreshWanted());
  QVERIFY(!AnyGeneralValueStored());
}

void OptionsSheetTest::theOptionsCommandReportsARefresh() {
  store_->Set(settings::kThumbHeight, 96);
  bool ran = false;
  // Set before the call below, because RunOptionsSheet() does not return until the sheet is
  // closed. The timer then fires inside the sheet's loop, where the sheet is the active modal
  // widget.
  QTimer::singleShot(0, this, [&] {
    auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    ran = true;
    QLineEdit* height = sheet->generalPage()->numberBox(TOptionsGeneral::kThumbHeightId);
    if (height->text() != "96") return;  // the page shows the stored value
    // 64 is the default height but differs from the stored 96, and that difference is what makes
    // the command report a refresh.
    height->setText("64");
    QTest::mouseClick(sheet->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  QVERIFY(RunOptionsSheet(*store_, nullptr));
  QVERIFY(ran);
  QCOMPARE(store_->Get(settings::kThumbHeight), 64);
}

}  // namespace pixmere

// Supplies main() with a QApplication, which the widgets need. The moc include below belongs to
// it: the Q_OBJECT class is declared in a source file, so its generated code has to be compiled in
// here.
QTEST_MAIN(pixmere::OptionsSheetTest)
#include "options_sheet_test.moc"
