// Delete to the Trash and Shift+Delete driven through the real window: keys, the questions
// answered on screen, the files in the Trash (and its .trashinfo records) and images.txt checked
// afterwards.

#include "commands/command_ids.h"
#include "list/file_operations.h"
#include "trash_test_support.h"

using namespace pixmere;
using pixmere::test::Answer;
using pixmere::test::Confirmation;
using pixmere::test::HomeTrash;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;
using pixmere::test::TrashedNames;
using pixmere::testing::Exists;
using pixmere::testing::ReadFile;

class TrashTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each test function and each data row. The tests compare the exact
  // contents of the home Trash, so names left by one would fail the next.
  void cleanup() { std::filesystem::remove_all(HomeTrash()); }

  void deleteSendsTheUnprotectedPicturesToTheTrashWithTheirRecords_data() {
    QTest::addColumn<bool>("ask");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
  }
  void deleteSendsTheUnprotectedPicturesToTheTrashWithTheirRecords() {
    QFETCH(bool, ask);
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    testing::WriteFile(home / "a.jpg.thu", "thumb");
    // The last field of a record is the protection mark: b.jpg has 1 and must stay, a.jpg has 0.
    // c.jpg has no record at all and counts as unprotected.
    home.WriteCatalogue({home / "a.jpg,s,g,1,1,0", home / "b.jpg,s,g,1,1,1"});
    home.settings().Set(settings::kAskBeforeDelete, ask ? 1 : 0);
    home.Start();
    home.Run(cmd::kSortByName);
    home.Run(cmd::kSelectAll);
    ModalAnswers answers;
    // Queued before the key press, because the box opens and is answered while Key is still
    // running.
    if (ask) answers.Then(Confirmation(CConfirmDlg::kYes));
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    // In the "not asked" row no answer is queued, so done() alone would prove nothing; this is the
    // check that fails if a question appears after all.
    QCOMPARE(answers.unexpected(), 0);
    // a.jpg.thu is missing from this list and from its old place: the thumbnail is removed with
    // its picture, not trashed beside it.
    QCOMPARE(TrashedNames(HomeTrash()), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    const std::string info = ReadFile(HomeTrash() + "/info/a.jpg.trashinfo");
    // A record in the home trash holds the full path. The Trash standard percent-encodes it, so
    // this plain comparison needs a directory name without characters that are escaped.
    QVERIFY2(info.find("Path=" + (home / "a.jpg") + "\n") != std::string::npos, info.c_str());
    QVERIFY(info.find("DeletionDate=") != std::string::npos);
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "a.jpg.thu") && !Exists(home / "c.jpg"));
    QVERIFY(Exists(home / "b.jpg"));  // protected: never touched
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    QVERIFY(home.frame().statusText().startsWith("1 Files"));
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find("a.jpg") == std::string::npos);
  }

  void withUseTrashOffDeleteIsForGood() {
    ListHome home;
    home.Picture("a.jpg");
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.settings().Set(settings::kUseTrash, 0);
    home.Start();
    home.Run(cmd::kSelectAll);
    ModalAnswers answers;
    home.Key(Qt::Key_Delete);
    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(!Exists(home / "a.jpg"));
    QVERIFY(TrashedNames(HomeTrash()).empty());
    // A permanent delete leaves nothing to restore, so it must not become an undo step.
    QVERIFY(!home.Enabled(cmd::kUndo));
  }

  void shiftDeleteAsksAlwaysNamingTheCountAndDeletesForGood_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
  }
  void shiftDeleteAsksAlwaysNamingTheCountAndDeletesForGood() {
    QFETCH(int, button);
    QFETCH(bool, deleted);
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    // c.jpg is protected: of three selected pictures the question names 2, and c.jpg survives
    // either answer.
    home.WriteCatalogue({home / "c.jpg,s,g,1,1,1"});
    home.settings().Set(settings::kAskBeforeDelete, 0);  // Shift+Delete asks all the same
    home.Start();
    home.Run(cmd::kSelectAll);
    // Answer keeps a reference to this string and fills it when the box opens, so it has to
    // outlive the queued answer.
    QString question;
    ModalAnswers answers;
    answers.Then(Answer(question, QMessageBox::StandardButton(button)));
    home.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(answers.done());
    QCOMPARE(question, QString("Delete 2 pictures permanently? This cannot be undone."));
    QCOMPARE(!Exists(home / "a.jpg") && !Exists(home / "b.jpg"), deleted);
    // Needed beside the line above: after a No, that one would also pass if just one of the two
    // files had gone.
    QCOMPARE(Exists(home / "a.jpg") && Exists(home / "b.jpg"), !deleted);
    QVERIFY(Exists(home / "c.jpg"));
    QVERIFY(TrashedNames(HomeTrash()).empty());
    QCOMPARE(home.list().ItemCount(), deleted ? 1 : 3);
  }

  // A read-only XDG_DATA_HOME: the home trash cannot be made, and the question says so.
  void aPictureThatCannotGoToTheTrashIsDeletedForGoodOnlyWhenTheUserSaysSo_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("kept") << int(QMessageBox::No);
    QTest::newRow("deleted") << int(QMessageBox::Yes);
  }
  void aPictureThatCannotGoToTheTrashIsDeletedForGoodOnlyWhenTheUserSaysSo() {
    QFETCH(int, button);
    ListHome home;
    home.Picture("a.jpg");
    home.Picture("b.jpg");
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    home.Run(cmd::kSelectAll);
    // Made after the window has started, so the read-only data home is met by the delete and not
    // by the start. Its destructor makes the folder writable again before cleanup removes the
    // Trash.
    const test::ReadOnlyDataHome readOnly;
    QVERIFY(readOnly.ready());
    QString question;
    ModalAnswers answers;
    // The ordinary question is switched off, so the one box expected here is the one about the
    // Trash.
    answers.Then(Answer(question, QMessageBox::StandardButton(button)));
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    QVERIFY2(question.startsWith("2 pictures cannot be moved to the Trash"), qPrintable(question));
    QVERIFY(question.endsWith("Delete them permanently? This cannot be undone."));
    const bool kept = button == QMessageBox::No;
    QCOMPARE(Exists(home / "a.jpg") && Exists(home / "b.jpg"), kept);
    QCOMPARE(home.list().ItemCount(), kept ? 2 : 0);
    QVERIFY(!home.Enabled(cmd::kUndo));
  }

  // A picture on a drive of its own goes to that drive's .Trash-UID, not across to the home.
  void aPictureOnAnotherDriveGoesToThatDrivesTrash() {
    ListHome home;
    const std::string drive = home / "drive";
    const test::SecondFileSystem second(drive);
    if (!second.mounted())
      QSKIP("mounting a second file system needs root: the drive's own Trash is not tried");
    // Written after the mount; a file put there earlier would be hidden beneath it.
    ListHome::WritePicture(drive + "/a.jpg");
    // The window has to start on the drive instead of the home directory; the label check after
    // Start confirms it.
    home.settings().Set(settings::kLastDirectory, drive);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(0), drive);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    QCOMPARE(home.Labels(), QStringList{"a.jpg"});
    home.Run(cmd::kSelectAll);
    ModalAnswers answers;
    home.Key(Qt::Key_Delete);
    QCOMPARE(answers.unexpected(), 0);
    // The folder name ends in the effective user ID. The mount is tried as root alone, so here it
    // is .Trash-0.
    const std::string trash = drive + "/.Trash-" + std::to_string(::geteuid());
    QCOMPARE(TrashedNames(trash), std::vector<std::string>{"a.jpg"});
    // Relative to the top of the drive, as the freedesktop.org Trash standard asks of a drive's own trash.
    QVERIFY(ReadFile(trash + "/info/a.jpg.trashinfo").find("Path=a.jpg\n") != std::string::npos);
    QVERIFY(TrashedNames(HomeTrash()).empty());
    QCOMPARE(home.list().ItemCount(), 0);
    // Locals are destroyed in reverse order, so the drive is unmounted before home is destroyed.
    // End is called while the drive is still there.
    home.End();
  }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included below; without it
// the meta-object would be missing at link time.
QTEST_MAIN(TrashTest)
#include "trash_test.moc"
