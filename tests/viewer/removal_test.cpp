// Deleting and moving the picture shown, as the user does it in image mode: the keys, the
// question and its check box, the folder browser and the Move popup, with the files on disk and
// the catalogue checked afterwards; and a slide-show tick or a lost entry meanwhile.

#include <dirent.h>
#include <sys/stat.h>

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>

#include "base/browse_for_folder.h"
#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::Confirmation;
using pixmere::test::Message;
using pixmere::test::ModalAnswers;
using pixmere::test::ViewerHome;
using pixmere::testing::Exists;

namespace {

// a.jpg to the count's letter, in name order, each with a thumbnail file.
void Pictures(ViewerHome& home, int count) {
  // Names are built from the letter a plus the index, so the count must stay within 26. The .thu
  // text is no real thumbnail: the tests look only at whether that file is still there.
  for (int i = 0; i < count; ++i) {
    const std::string path = home.Picture(std::string(1, static_cast<char>('a' + i)) + ".jpg");
    testing::WriteFile(path + ".thu", "thumbnail");
  }
  // Column 0 makes row and letter agree, which the tests count on when they open row 1 and expect
  // b.jpg.
  home.settings().Set(settings::kSortColumn, 0);
}

}  // namespace

// Each test sets up its own ViewerHome: pictures and settings first, then StartViewer, then Open
// or a slide show to enter image mode. Dialogs and popups run inside the key press or command that
// raises them, so their answers are queued in ModalAnswers beforehand and the checks follow once
// the call has returned.
class RemovalTest : public QObject {
  Q_OBJECT

 private slots:
  void deletingShowsThePictureThatTakesItsPlace_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shownAfter");  // empty: image mode ended
    QTest::newRow("in the middle: the next moves up") << 3 << 1 << "c.jpg";
    QTest::newRow("the last: the new last") << 3 << 2 << "b.jpg";
    QTest::newRow("the only one: back to the list") << 1 << 0 << "";
  }

  void deletingShowsThePictureThatTakesItsPlace() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, shownAfter);
    ViewerHome home;
    Pictures(home, count);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.StartViewer();
    home.Open(row);
    // Taken before the key, as the delete moves the view to another picture or ends it.
    const std::string deleted = home.view()->currentPath();
    home.ViewKey(Qt::Key_Delete);
    test::RunPosted();
    QVERIFY(!Exists(deleted) && !Exists(deleted + ".thu"));
    QCOMPARE(home.list().ItemCount(), count - 1);
    QVERIFY(home.catalogue().dirty());
    QVERIFY(home.catalogue().FindByPath(deleted) < 0);
    if (shownAfter.isEmpty()) {
      QVERIFY(!home.view());
      QVERIFY(home.Status().startsWith("0 Files"));
      return;
    }
    QCOMPARE(QString::fromStdString(home.view()->currentPath()),
             QString::fromStdString(home / shownAfter.toStdString()));
    // The list has to follow the view: after row 1 of 3 is deleted, c.jpg is shown at row 1 and
    // that row alone is selected.
    QCOMPARE(home.list().SelectedCount(), 1);
    QCOMPARE(home.list().SelectedPositions().front(), home.view()->currentPosition());
  }

  void deleteSendsTheShownPictureToTheTrashAndShiftDeleteDeletesForGood() {
    ViewerHome home;
    Pictures(home, 3);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.StartViewer();
    home.Open(0);
    const std::string trashDirectory = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    // The data directory outlives a single test, and a left-over a.jpg in the trash would satisfy
    // the check below without this delete.
    std::filesystem::remove_all(trashDirectory);  // what the tests before sent there
    const std::string trash = trashDirectory + "/files/";
    home.ViewKey(Qt::Key_Delete);
    test::RunPosted();
    QVERIFY(!Exists(home / "a.jpg") && Exists(trash + "a.jpg"));
    // The thumbnail file is deleted outright instead of going to the trash with its picture.
    QVERIFY(!Exists(home / "a.jpg.thu") && !Exists(trash + "a.jpg.thu"));
    QCOMPARE(QString::fromStdString(home.view()->currentPath()), QString::fromStdString(home / "b.jpg"));
    // Asked always, the count named; No keeps the picture shown.
    QString text;
    ModalAnswers answers;
    // Answers are used up in order, one for each question: No for the first Shift+Delete, Yes for
    // the second. The text is copied out while the box exists and compared after it has closed.
    answers
        .Then([&](QWidget* window) {
          auto* box = qobject_cast<QMessageBox*>(window);
          text = box->text();
          QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        })
        .Then([](QWidget* window) {
          QTest::mouseClick(qobject_cast<QMessageBox*>(window)->button(QMessageBox::Yes), Qt::LeftButton);
        });
    // kAskBeforeDelete is 0 here, and Shift+Delete still asks.
    home.ViewKey(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(text, QStringLiteral("Delete 1 picture permanently? This cannot be undone."));
    QVERIFY(Exists(home / "b.jpg"));
    home.ViewKey(Qt::Key_Delete, Qt::ShiftModifier);
    test::RunPosted();
    QVERIFY(answers.done());
    QVERIFY(!Exists(trash + "b.jpg"));
    QVERIFY(!Exists(home / "b.jpg"));
    QCOMPARE(QString::fromStdString(home.view()->currentPath()), QString::fromStdString(home / "c.jpg"));
  }

  void undoInTheImageViewBringsTheDeletedPictureBackAndShowsIt() {
    ViewerHome home;
    Pictures(home, 3);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.StartViewer();
    home.Open(1);
    // Nothing to undo yet; the delete enables the command, and undoing that delete disables it
    // again.
    QVERIFY(!home.Enabled(cmd::kUndo));
    home.ViewKey(Qt::Key_Delete);
    test::RunPosted();
    QVERIFY(!Exists(home / "b.jpg"));
    QCOMPARE(home.view()->currentPath(), home / "c.jpg");
    QVERIFY(home.Enabled(cmd::kUndo));
    QCOMPARE(home.frame().router().Action(cmd::kUndo)->text(), QStringLiteral("&Undo Delete of b.jpg\tCtrl+Z"));
    home.ViewKey(Qt::Key_Z, Qt::ControlModifier);
    test::RunPosted();
    QVERIFY(Exists(home / "b.jpg"));
    QCOMPARE(home.list().ItemCount(), 3);
    QVERIFY(home.catalogue().FindByPath(home / "b.jpg") >= 0);
    // Back in its sorted row, shown, and the list's one selection.
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    // After the delete c.jpg stood at position 1; the restored b.jpg takes that row again and
    // pushes c.jpg to 2, where Page Down finds it.
    QCOMPARE(home.view()->currentPosition(), 1);
    QCOMPARE(home.list().SelectedCount(), 1);
    QCOMPARE(home.list().SelectedPositions().front(), 1);
    QVERIFY(!home.Enabled(cmd::kUndo));
    // Next goes on from there.
    home.ViewKey(Qt::Key_PageDown);
    QCOMPARE(home.view()->currentPath(), home / "c.jpg");
  }

  void theQuestionBeforeADelete() {
    ViewerHome home;
    Pictures(home, 3);
    // kAskBeforeDelete is left at its default, which asks; the check for 1 after Cancel relies on
    // that.
    home.StartViewer();
    home.Open(0);
    QString title, text;
    ModalAnswers answers;
    // Both answers tick the box, so only the button differs: Cancel discards the tick, No stores
    // it. Confirmation returns a handler, called here by hand once the title and text have been
    // read from the open window.
    answers
        .Then([&](QWidget* window) {
          title = window->windowTitle();
          text = window->findChild<QLabel*>()->text();
          Confirmation(CConfirmDlg::kCancel, true)(window);
        })
        .Then(Confirmation(CConfirmDlg::kNo, true));
    home.ViewKey(Qt::Key_Delete);
    QCOMPARE(title, QStringLiteral("Confirm Delete Operation"));
    QCOMPARE(text, QStringLiteral("Are you sure you want to delete this file?"));
    QCOMPARE(home.settings().Get(settings::kAskBeforeDelete), 1);  // Cancel leaves the question on
    home.ViewKey(Qt::Key_Delete);
    QVERIFY(answers.done());
    // No keeps the file, but the box ticked switches the question off.
    QVERIFY(Exists(home / "a.jpg"));
    QCOMPARE(home.settings().Get(settings::kAskBeforeDelete), 0);
    home.ViewKey(Qt::Key_Delete);
    QVERIFY(!Exists(home / "a.jpg"));
    // The third Delete must raise no dialog; one without a queued answer would be counted here.
    QCOMPARE(answers.unexpected(), 0);
  }

  void aProtectedPictureIsNotDeleted() {
    ViewerHome home;
    const std::string a = home.Picture("a.jpg");
    // Protection comes from this catalogue line alone; the test does nothing to the file on disk.
    home.WriteCatalogue({a + ",s,g,1,1,1"});
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.StartViewer();
    home.Open(0);
    // Both ways in are tested: the command is disabled, and the key must do nothing either.
    QVERIFY(!home.Enabled(cmd::kDelete));
    home.ViewKey(Qt::Key_Delete);
    QVERIFY(Exists(a));
    QVERIFY(home.view());
  }

  void aTickDuringTheQuestionDeletesThePictureShownWhenItBegan() {
    ViewerHome home;
    Pictures(home, 4);
    home.settings().Set(settings::kFullScreen, 0);
    home.StartViewer();
    home.Run(cmd::kSlideshowAll);
    home.Settle();
    QCOMPARE(home.view()->currentPosition(), 0);
    ModalAnswers answers;
    // a.jpg at 0 is shown when the question comes up, and the tick moves the view on to b.jpg at
    // 1. Yes must still delete a.jpg, so the picture to delete has to be settled before the dialog
    // runs.
    answers.Then([&](QWidget* window) {
      home.clock.Tick();  // the show goes on under the question
      Confirmation(CConfirmDlg::kYes)(window);
    });
    home.ViewKey(Qt::Key_Delete);
    QVERIFY(answers.done());
    QVERIFY(!Exists(home / "a.jpg"));
    QVERIFY(Exists(home / "b.jpg"));
    // b.jpg moved up into the freed row and is shown from there.
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    QCOMPARE(home.view()->currentPosition(), 0);
    QVERIFY(home.clock.running());
  }

  void movingThroughTheFolderBrowser() {
    ViewerHome home;
    Pictures(home, 3);
    const std::string target = home / "kept";
    ::mkdir(target.c_str(), 0700);
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.StartViewer();
    home.Open(1);
    std::optional<std::string> chosen;
    // Replaces the folder browser while it is in scope. The lambda captures chosen by reference,
    // so each assignment below sets the next answer; an empty optional means cancelled.
    ScopedFolderPicker picker([&](QWidget*, const QString&, const std::string&) { return chosen; });
    // Cancelled: nothing moves, the picture stays.
    home.ViewKey(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(Exists(home / "b.jpg"));
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    // The directory shown: nothing moves either.
    chosen = home.dir();
    home.ViewKey(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(Exists(home / "b.jpg"));
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    QCOMPARE(home.list().ItemCount(), 3);
    // Another folder: the picture goes there with the catalogue, and the next one is shown.
    chosen = target;
    home.ViewKey(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(Exists(target + "/b.jpg") && !Exists(home / "b.jpg"));
    QVERIFY(home.catalogue().IsKnownPath(target + "/b.jpg"));
    QCOMPARE(home.view()->currentPath(), home / "c.jpg");
    QCOMPARE(home.list().ItemCount(), 2);
    QCOMPARE(home.list().moveTargets()[0], target);
  }

  void aTickDuringTheMovePopupMovesThePictureShownWhenItBegan() {
    ViewerHome home;
    Pictures(home, 3);
    const std::string target = home / "kept";
    ::mkdir(target.c_str(), 0700);
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.settings().Set(settings::kFullScreen, 0);
    home.StartViewer();
    // Puts the folder into the popup, where ChooseMenuItem looks it up by its path; without this
    // there would be no such item to choose.
    home.list().moveTargets()[0] = target;
    home.Run(cmd::kSlideshowAll);
    home.Settle();
    ModalAnswers answers;
    answers.Then([&](QWidget* popup) {
      home.clock.Tick();
      // Makes sure the view has moved on before the choice is made, so that moving the picture
      // shown at that moment would take b.jpg and fail below.
      QCOMPARE(home.view()->currentPath(), home / "b.jpg");
      test::ChooseMenuItem(popup, QString::fromStdString(target));
    });
    QVERIFY(home.Run(cmd::kMoveButton));
    QVERIFY(answers.done());
    QVERIFY(Exists(target + "/a.jpg"));
    QVERIFY(Exists(home / "b.jpg") && Exists(home / "c.jpg"));
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    // With a.jpg gone, b.jpg moves from row 1 to row 0 and the selection goes with it.
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{0});
  }

  void aPictureTheCatalogueNoLongerKnowsIsOutOfSync() {
    ViewerHome home;
    Pictures(home, 2);
    home.StartViewer();
    home.Open(0);
    // Marks the entry behind the view's back: the picture is still shown and listed, but the
    // catalogue counts it as gone.
    home.catalogue().entry(home.catalogue().FindByPath(home / "a.jpg")).isDeleted = true;
    QVERIFY(!home.Enabled(cmd::kDelete));
    QString message;
    ModalAnswers answers;
    answers.Then(Message(message));
    // Answers as cancelled if asked, so that no real folder browser can open and hold up the test.
    ScopedFolderPicker picker([&](QWidget*, const QString&,
                                  const std::string&) -> std::optional<std::string> { return std::nullopt; });
    QVERIFY(home.Run(cmd::kMove));
    QVERIFY(answers.done());
    QCOMPARE(message, QStringLiteral("Error: Image view out of sync with list view"));
    QVERIFY(Exists(home / "a.jpg"));
    QCOMPARE(home.list().ItemCount(), 2);
  }
};

QTEST_MAIN(RemovalTest)
#include "removal_test.moc"
