// Undo driven through the real window: Ctrl+Z, the Edit menu and the list's context menu after a
// delete to the Trash, a move, a rename and a properties change, with the files, the Trash and
// images.txt checked afterwards; and what Undo says when the pictures changed meanwhile.

#include <QLineEdit>
#include <QMenuBar>

#include "commands/command_ids.h"
#include "list/file_operations.h"
#include "list/image_properties_dialog.h"
#include "trash_test_support.h"

using namespace pixmere;
using pixmere::test::Answer;
using pixmere::test::HomeTrash;
using pixmere::test::ListHome;
using pixmere::test::Message;
using pixmere::test::ModalAnswers;
using pixmere::test::TrashedNames;
using pixmere::testing::Exists;
using pixmere::testing::ReadFile;

namespace {

// The Edit menu's first item as the user sees it when the menu opens.
QString UndoItemText(CMainFrame& frame) {
  QMenu* edit = frame.menuBar()->actions().at(1)->menu();
  // The menu is not really opened, so its signal is sent by hand. The direct call lets the
  // handlers update the item before its text is read.
  QMetaObject::invokeMethod(edit, "aboutToShow", Qt::DirectConnection);
  // The text carries the shortcut after a tab, hence the "\tCtrl+Z" in the comparisons.
  return edit->actions().at(0)->text();
}

// A name typed over the focused item's label, as F2 and Return do.
void TypeName(ListHome& home, const QString& name) {
  home.Key(Qt::Key_F2);
  auto* editor = home.view()->findChild<QLineEdit*>();
  QVERIFY(editor);
  // With everything selected the typed text replaces the whole name, so callers must pass the
  // extension too.
  editor->selectAll();
  QTest::keyClicks(editor, name);
  QTest::keyClick(editor, Qt::Key_Return);
  // The window's shortcuts are off while a label is edited. Returning before they are back could
  // lose the Ctrl+Z or Delete that a test sends next.
  QTRY_VERIFY_WITH_TIMEOUT(home.frame().router().AcceleratorsEnabled(), 2000);
}

void AppendTo(const std::string& path, const std::string& bytes) {
  // Writes the old content back with the new bytes behind it, so the file differs in size as well
  // as in time.
  testing::WriteFile(path, ReadFile(path) + bytes);
}

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  // A test may end with files still in the Trash, such as the changed b.jpg that Undo leaves
  // there, so the Trash is removed before the next one starts.
  void cleanup() { std::filesystem::remove_all(HomeTrash()); }

  void undoBringsADeleteBackFromTheTrashWithItsRecordsInTheirSortedPlaces() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) home.Picture(name);
    // The fifth field is the decode time, 300 for a.jpg and 100 for c.jpg. The later sort by date
    // must put c.jpg first, which shows that its old time came back with it.
    home.WriteCatalogue({home / "a.jpg,Cats,alt.cats,1,300,0", home / "c.jpg,Dogs,alt.dogs,1,100,0"});
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    home.Run(cmd::kSortByName);
    QCOMPARE(UndoItemText(home.frame()), QString("&Undo\tCtrl+Z"));
    QVERIFY(!home.Enabled(cmd::kUndo));
    // The two rows are not neighbours, so Undo has to put each picture back in its own place and
    // cannot insert them as one block.
    home.SelectRows({0, 2});
    home.Key(Qt::Key_Delete);
    QCOMPARE(home.Labels(), (QStringList{"b.jpg", "d.jpg"}));
    QCOMPARE(TrashedNames(HomeTrash()).size(), size_t(2));
    QCOMPARE(UndoItemText(home.frame()), QString("&Undo Delete of 2 Pictures\tCtrl+Z"));

    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "c.jpg"));
    QVERIFY(TrashedNames(HomeTrash()).empty());
    QVERIFY(testing::NamesIn(HomeTrash() + "/info").empty());  // their records went with them
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    // The pictures brought back are also the selected ones, at the rows they had before.
    QCOMPARE(home.list().SelectedPositions(), (std::vector<int>{0, 2}));
    QVERIFY(home.frame().statusText().startsWith("4 Files"));
    // The delete was the single step in the history, so nothing is left to undo.
    QVERIFY(!home.Enabled(cmd::kUndo));
    // The records as they were: subject, newsgroup and decode time.
    home.Run(cmd::kSortByDate);
    QCOMPARE(home.Labels().first(), QString("c.jpg"));
    home.Run(cmd::kRefresh);
    const std::string text = home.CatalogueText();
    QVERIFY2(text.find(home / "a.jpg,Cats,alt.cats,") != std::string::npos, text.c_str());
    QVERIFY(text.find(",300,0") != std::string::npos);
    QVERIFY(text.find(home / "c.jpg,Dogs,alt.dogs,") != std::string::npos);
  }

  void undoTakesBackAMoveARenameAndAPropertiesChangeOneStepAtATime() {
    ListHome home;
    const std::string keep = home / "keep";
    ::mkdir(keep.c_str(), 0700);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) home.Picture(name);
    home.WriteCatalogue({home / "d.jpg,Old subject,alt.old,1,1,0"});
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.Start();
    home.Run(cmd::kSortByName);

    home.SelectRows({0, 1});
    // One queue serves the whole test: the menu of move targets, the properties dialog and the
    // context menu. Each answer is added before the command that opens its window.
    ModalAnswers answers;
    answers.Then([&](QWidget* popup) { test::ChooseMenuItem(popup, QString::fromStdString(keep)); });
    // The popup offers the move targets, so keep must be one of them before the command runs.
    home.list().moveTargets() = {keep};
    home.Run(cmd::kMoveButton);
    QVERIFY(Exists(keep + "/a.jpg") && Exists(keep + "/b.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"c.jpg", "d.jpg"}));

    // With a.jpg and b.jpg moved away, row 0 is now c.jpg.
    home.Click(0);
    TypeName(home, "renamed.jpg");
    QVERIFY(Exists(home / "renamed.jpg"));

    // Looked up by name, because renamed.jpg sorts after d.jpg and the rename may have shifted the
    // rows.
    home.Click(home.RowOf("d.jpg"));
    answers.Then([](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->subjectEdit()->selectAll();
      QTest::keyClicks(dialog->subjectEdit(), "New subject");
      dialog->accept();
    });
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());

    // The steps come off newest first: properties, rename, move. Before each undo the menu must
    // already name the step that is next.
    QCOMPARE(UndoItemText(home.frame()), QString("&Undo Properties of d.jpg\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    // A row in the sorted list is not an index into the catalogue, so EntryIndexAt translates it
    // first.
    QCOMPARE(home.catalogue().entry(home.list().EntryIndexAt(home.RowOf("d.jpg"))).subject,
             std::string("Old subject"));

    // The step is named after the picture as it was before the rename, c.jpg and not renamed.jpg.
    QCOMPARE(UndoItemText(home.frame()), QString("&Undo Rename of c.jpg\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(home / "c.jpg") && !Exists(home / "renamed.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"c.jpg", "d.jpg"}));

    // The list's context menu offers the same Undo.
    QCOMPARE(UndoItemText(home.frame()),
             QString::fromStdString("&Undo Move of 2 Pictures to " + keep + "\tCtrl+Z"));
    // The entry is picked by its plain label, without the & and the shortcut that the Edit menu's
    // text contains.
    answers.Then([&](QWidget* popup) {
      test::ChooseMenuItem(popup, QString::fromStdString("Undo Move of 2 Pictures to " + keep));
    });
    // Called directly with a position on the screen, so no right click is needed and the menu's
    // answer must already be queued.
    home.list().commands().ShowContextMenu(home.view()->viewport()->mapToGlobal(QPoint(10, 10)));
    QVERIFY(answers.done());
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "b.jpg") && !Exists(keep + "/a.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QVERIFY(!home.Enabled(cmd::kUndo));
    home.Run(cmd::kRefresh);
    // No record may still point into keep once the pictures are back in their old folder.
    QVERIFY(home.CatalogueText().find(keep) == std::string::npos);
  }

  void theHistoryKeepsTwentyStepsAndAPermanentDeleteEndsIt() {
    ListHome home;
    home.Picture("p0.jpg");
    home.Picture("other.jpg");
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    home.Run(cmd::kSortByName);
    // Renames p0 to p1 and so on up to p20 to p21. That is 21 steps, one more than the history
    // holds, so the first is dropped.
    for (int i = 1; i <= 21; ++i) {
      home.Click(home.RowOf(QStringLiteral("p%1.jpg").arg(i - 1)));
      TypeName(home, QStringLiteral("p%1.jpg").arg(i));
    }
    QVERIFY(Exists(home / "p21.jpg"));
    int undone = 0;
    // The limit of 30 ends the loop should Undo stay enabled for ever.
    while (home.Enabled(cmd::kUndo) && undone < 30) {
      home.Key(Qt::Key_Z, Qt::ControlModifier);
      ++undone;
    }
    QCOMPARE(undone, 20);
    // Twenty undos lead from p21 back to p1; p0.jpg would need the dropped step.
    QVERIFY(Exists(home / "p1.jpg"));  // the first rename is out of reach

    // This delete goes to the Trash and adds a step that can be undone. Only then does the
    // disabled Undo at the end show that the permanent delete cleared the history, rather than
    // that it was empty before.
    home.Click(home.RowOf("p1.jpg"));
    home.Key(Qt::Key_Delete);
    QVERIFY(home.Enabled(cmd::kUndo));
    home.Click(home.RowOf("other.jpg"));
    QString question;
    ModalAnswers answers;
    // Shift+Delete asks although the question before a delete is switched off above.
    answers.Then(Answer(question, QMessageBox::Yes));
    home.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(answers.done());
    QVERIFY(!Exists(home / "other.jpg"));
    QVERIFY(!home.Enabled(cmd::kUndo));
  }

  // Somebody changed one picture in the Trash, and a new file took another's name: the rest
  // comes back, the changed one stays, the other comes back under a free name, and Undo says so.
  void undoLeavesWhatChangedMeanwhileAndNamesIt() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    home.Run(cmd::kSelectAll);
    home.Key(Qt::Key_Delete);
    QCOMPARE(home.list().ItemCount(), 0);
    // Done after the delete, so the file in the Trash no longer matches the state in which the
    // delete left it.
    AppendTo(HomeTrash() + "/files/b.jpg", "more");
    testing::WriteFile(home / "c.jpg", "a new c.jpg from the newsreader");
    QString message;
    ModalAnswers answers;
    answers.Then(Message(message));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(answers.done());
    QVERIFY2(message.contains("changed or removed since") && message.contains("b.jpg"), qPrintable(message));
    QVERIFY(message.contains("c.jpg came back as c (2).jpg"));
    QVERIFY(Exists(home / "a.jpg") && !Exists(home / "b.jpg") && Exists(home / "c (2).jpg"));
    // The content is compared because a c.jpg that merely exists could also be the old picture,
    // put back over the new file.
    QCOMPARE(ReadFile(home / "c.jpg"), std::string("a new c.jpg from the newsreader"));
    QCOMPARE(TrashedNames(HomeTrash()), std::vector<std::string>{"b.jpg"});
    QVERIFY(home.RowOf("a.jpg") >= 0 && home.RowOf("c (2).jpg") >= 0);
  }

  // The Trash of a drive that was unmounted since: Undo says which pictures it could not bring
  // back, and nothing else is touched.
  void aTrashThatIsGoneIsNamedInUndosMessage() {
    ListHome home;
    const std::string drive = home / "drive";
    // Not const, since the test takes the drive away itself. Unmount clears the mounted flag, so
    // the destructor does not unmount a second time.
    test::SecondFileSystem second(drive);
    if (!second.mounted()) QSKIP("mounting a second file system needs root: a vanished drive is not tried");
    ListHome::WritePicture(drive + "/a.jpg");
    home.settings().Set(settings::kLastDirectory, drive);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(0), drive);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    home.Run(cmd::kSelectAll);
    home.Key(Qt::Key_Delete);
    QCOMPARE(home.list().ItemCount(), 0);
    // The drive's Trash lies on the drive and disappears with it. The folder it was mounted on
    // remains, so the path of the drive still exists but a.jpg's trashed file does not.
    second.Unmount();
    QString message;
    ModalAnswers answers;
    answers.Then(Message(message));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(answers.done());
    QVERIFY2(message.contains("could not be brought back") && message.contains("a.jpg"), qPrintable(message));
    // A picture that could not be restored must not come back as a row without a file.
    QCOMPARE(home.list().ItemCount(), 0);
    home.End();
  }
};

// Creates the application object before the tests run, as widgets cannot be made without one.
QTEST_MAIN(UndoTest)
#include "undo_test.moc"
