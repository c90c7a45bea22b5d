// Undo (Ctrl+Z, the Edit menu) takes back the last delete to the Trash, move, rename or
// properties change as one step: the files back where they were, their records as they were, the
// list showing them again; a name taken meanwhile, a picture gone meanwhile, a delete for good.
// Driven through the keys and the menu, with the files, the Trash and the catalogue checked.

#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>

#include "base/browse_for_folder.h"
#include "commands/command_ids.h"
#include "list/image_properties_dialog.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::test::Message;
using pixmere::test::ModalAnswers;
using pixmere::testing::Exists;

namespace {

std::string TrashFiles() {
  return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/";
}

// The Edit menu's Undo item as the menu shows it.
QString UndoItem(ListHome& home) {
  QMenu* edit = home.frame().menuBar()->actions().at(1)->menu();
  QMetaObject::invokeMethod(edit, "aboutToShow", Qt::DirectConnection);
  for (QAction* item : edit->actions())
    if (item->data().toInt() == cmd::kUndo) return item->isEnabled() ? item->text() : QString();
  return {};
}

// a.jpg, b.jpg, c.jpg with records, b.jpg protected; the questions off.
void StartWithThree(ListHome& home) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
  home.WriteCatalogue({home / "a.jpg,Subject of a,alt.a,1,100,0", home / "b.jpg,s,g,1,1,1",
                       home / "c.jpg,Subject of c,alt.c,1,300,0"});
  home.settings().Set(settings::kAskBeforeDelete, 0);
  home.settings().Set(settings::kAskBeforeMove, 0);
  home.Start();
  home.Run(cmd::kSortByName);
}

const ImageEntry& EntryAt(ListHome& home, const QString& label) {
  return home.catalogue().entry(home.list().EntryIndexAt(home.RowOf(label)));
}

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { std::filesystem::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"); }

  void undoBringsADeleteBackFromTheTrashWithItsRecords() {
    ListHome home;
    StartWithThree(home);
    QVERIFY(UndoItem(home).isEmpty());  // nothing to take back yet
    home.Run(cmd::kSelectAll);
    home.Key(Qt::Key_Delete);
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    QCOMPARE(UndoItem(home), QStringLiteral("Undo Delete of 2 Pictures\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "c.jpg"));
    QVERIFY(!Exists(TrashFiles() + "a.jpg"));
    QVERIFY(testing::NamesIn(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info").empty());
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(QString::fromStdString(EntryAt(home, "c.jpg").subject), QStringLiteral("Subject of c"));
    QCOMPARE(EntryAt(home, "a.jpg").decodeTime, 100);
    QVERIFY(UndoItem(home).isEmpty());
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find("Subject of c") != std::string::npos);
  }

  void undoTakesBackAMoveARenameAndAPropertiesChangeInTurn() {
    ListHome home;
    const std::string target = home / "keep";
    ::mkdir(target.c_str(), 0700);
    StartWithThree(home);
    // A move of a.jpg and c.jpg.
    home.SelectRows({0, 2});
    ScopedFolderPicker picker(
        [&](QWidget*, const QString&, const std::string&) -> std::optional<std::string> { return target; });
    home.Key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    // A rename of b.jpg.
    home.Click(0);
    home.Key(Qt::Key_F2);
    auto* editor = home.view()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "renamed.jpg");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(home.Labels(), QStringList{"renamed.jpg"}, 2000);
    // A properties change of it.
    ModalAnswers answers;
    answers.Then([](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->subjectEdit()->selectAll();
      QTest::keyClicks(dialog->subjectEdit(), "New subject");
      dialog->accept();
    });
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());

    QCOMPARE(UndoItem(home), QStringLiteral("Undo Properties of renamed.jpg\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(EntryAt(home, "renamed.jpg").subject), QStringLiteral("s"));
    QCOMPARE(UndoItem(home), QStringLiteral("Undo Rename of b.jpg\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(home / "b.jpg") && !Exists(home / "renamed.jpg"));
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    QCOMPARE(UndoItem(home), QString::fromStdString("Undo Move of 2 Pictures to " + target + "\tCtrl+Z"));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "c.jpg") && !Exists(target + "/a.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(QString::fromStdString(EntryAt(home, "a.jpg").subject), QStringLiteral("Subject of a"));
    QVERIFY(home.catalogue().IsKnownPath(home / "a.jpg") && !home.catalogue().IsKnownPath(target + "/a.jpg"));
  }

  void aNameTakenMeanwhileGivesAFreeOneAndAPictureGoneMeanwhileIsNamed() {
    ListHome home;
    StartWithThree(home);
    home.Run(cmd::kSelectAll);
    home.Key(Qt::Key_Delete);
    // The newsreader decodes a new a.jpg; someone empties c.jpg out of the Trash.
    testing::WriteFile(home / "a.jpg", "a new one");
    ::unlink((TrashFiles() + "c.jpg").c_str());
    QString renamed, lost;
    ModalAnswers answers;
    answers.Then(Message(renamed)).Then(Message(lost));
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(answers.done());
    QCOMPARE(testing::ReadFile(home / "a.jpg"), std::string("a new one"));
    QVERIFY(Exists(home / "a (2).jpg"));
    QVERIFY2(renamed.contains(QStringLiteral("a (2).jpg")), qPrintable(renamed));
    QVERIFY2(lost.contains(QStringLiteral("c.jpg")), qPrintable(lost));
    QVERIFY(home.Labels().contains(QStringLiteral("a (2).jpg")));
    QCOMPARE(QString::fromStdString(EntryAt(home, "a (2).jpg").subject), QStringLiteral("Subject of a"));
  }

  void aDeleteForGoodLeavesNothingToUndo() {
    ListHome home;
    StartWithThree(home);
    home.SelectRows({0});
    home.Key(Qt::Key_Delete);
    QVERIFY(!UndoItem(home).isEmpty());
    home.SelectRows({1});  // c.jpg
    ModalAnswers answers;
    answers.Then([](QWidget* window) {
      QTest::mouseClick(qobject_cast<QMessageBox*>(window)->button(QMessageBox::Yes), Qt::LeftButton);
    });
    home.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(answers.done());
    QVERIFY(!Exists(home / "c.jpg"));
    QVERIFY(UndoItem(home).isEmpty());
    home.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!Exists(home / "a.jpg"));
  }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
