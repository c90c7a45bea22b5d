// The picture list's file operations driven as the user drives them (keys, the menus, the
// dialogs answered on screen, labels typed in place, files dropped), with the files on disk and
// images.txt checked afterwards.

#include "list/file_operations.h"

#include <QCheckBox>
#include <QDrag>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyleHints>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "base/browse_for_folder.h"
#include "commands/command_ids.h"
#include "frame/drag_loop.h"
#include "list/confirm_dialog.h"
#include "list/image_properties_dialog.h"
#include "list/list_drag_drop.h"
#include "list_test_support.h"
#include "pictures/thumbnail_files.h"

using namespace pixmere;
using pixmere::test::Confirmation;
using pixmere::test::ListHome;
using pixmere::test::Message;
using pixmere::test::ModalAnswers;
using pixmere::testing::Exists;

namespace {

// Turns the paths into file URLs, the form in which file managers carry dragged files. The caller
// owns the result; passing it to Drop hands it over, as Drop deletes it.
QMimeData* Files(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data->setUrls(urls);
  return data;
}

// A drop on the list's viewport, as a file manager's drag ends there.
bool Drop(QAbstractItemView* view, QMimeData* data, Qt::KeyboardModifiers modifiers = {}) {
  // Both events offer copy and move alike, so the modifiers and the files alone make the
  // difference between one test's drop and another's.
  const QPoint at(10, 10);
  // The enter event goes first because that is the order in which Qt delivers a drag to a widget;
  // a drop without it would not resemble a real one.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(view->viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(view->viewport(), &drop);
  // Qt's drag events only point at the data and do not own it, so it is freed here, once both have
  // been handled. That lets the tests build the data inside the call.
  delete data;
  // The answer is read from the drop event, not the enter event: it is what the source of a drag
  // goes by when it decides whether its files were taken.
  return drop.isAccepted();
}

}  // namespace

// Qt Test runs each private slot as a test of its own, once per row where a slot with the same
// name and "_data" supplies a table. Each test builds its own ListHome, prepares files and
// settings before Start, queues the answers to the expected dialogs in a ModalAnswers, then
// triggers the command. The answers must be queued first, since the command returns only when its
// dialogs are closed.
class FileOperationsTest : public QObject {
  Q_OBJECT

 private slots:
  void deleteTakesTheUnprotectedSelectedPicturesAndTheirThumbnails() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) home.Picture(name);
    testing::WriteFile(home / "a.jpg.thu", "thumb");
    // The path is joined with the rest of the catalogue line in one go. The last field is the
    // protect flag, so the 1 there is what should save b.jpg from the delete.
    home.WriteCatalogue({home / "b.jpg,s,g,1,1,1"});
    home.Start();
    home.Run(cmd::kSortByName);
    // Sorted by name the rows are a, b, c, d. The selection covers a, the protected b and c, while
    // d stays outside it to show that unselected files are left alone.
    home.SelectRows({0, 1, 2});
    ModalAnswers answers;
    answers.Then(Confirmation(CConfirmDlg::kYes));
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    QCOMPARE(answers.seen(), QStringList{"Confirm Delete Operation"});
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "a.jpg.thu") && !Exists(home / "c.jpg"));
    QVERIFY(Exists(home / "b.jpg") && Exists(home / "d.jpg"));
    QCOMPARE(home.Labels(), (QStringList{"b.jpg", "d.jpg"}));
    // b.jpg was row 1 and becomes row 0 once a.jpg is gone, so the selection has to follow the
    // item and not the old position.
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{0});  // the protected one stays selected
    QVERIFY(home.frame().statusText().startsWith("2 Files"));
  }

  // With the program directory shown, Select All + Delete takes the pictures there and leaves
  // the catalogue and the link files, which are never items.
  void theProgramsOwnFilesAreNeverItemsNorDeleted() {
    ListHome home;
    const std::string program = home.programDirectory();
    // The program directory comes with a final '/', which is cut off here because the settings
    // below take the directory without it: "/x/prog/" becomes "/x/prog".
    const std::string directory = program.substr(0, program.size() - 1);
    // The directory is set both as the last one used and as the first recent one, and before
    // Start, so that the list opens on the program directory.
    home.settings().Set(settings::kLastDirectory, directory);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(0), directory);
    const std::vector<std::string> own = {"add.txt", "view.txt", "counts.txt", "progress.txt", "generic.bmp"};
    for (const std::string& name : own) testing::WriteFile(program + name, "");
    ListHome::WritePicture(program + "picture.jpg");
    // Even catalogued, the catalogue is no picture.
    home.WriteCatalogue({program + "images.txt,s,g,1,1,0", program + "picture.jpg,s,g,2,2,0"});
    home.Start();
    QCOMPARE(home.Labels(), QStringList{"picture.jpg"});
    home.Run(cmd::kSelectAll);
    ModalAnswers answers;
    answers.Then(Confirmation(CConfirmDlg::kYes));
    home.Run(cmd::kDelete);
    QVERIFY(answers.done());
    QVERIFY(!Exists(program + "picture.jpg"));
    QVERIFY(Exists(program + "images.txt"));
    // The files are checked one by one with the name as the failure text, so that a failure tells
    // which of them was deleted.
    for (const std::string& name : own) QVERIFY2(Exists(program + name), name.c_str());
    QCOMPARE(home.list().ItemCount(), 0);
  }

  // Each row gives the button pressed, whether the check box is ticked, whether the file should be
  // gone and the value of the ask setting afterwards. "No, ticked" keeps the file yet ends with 0,
  // while "Cancel, ticked" keeps both the file and the question.
  void theConfirmationsCheckBoxTurnsTheQuestionOffWithYesOrNoButNotWithCancel_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("askAfter");
    QTest::newRow("Yes") << CConfirmDlg::kYes << false << true << 1;
    QTest::newRow("Yes, ticked") << CConfirmDlg::kYes << true << true << 0;
    QTest::newRow("No, ticked") << CConfirmDlg::kNo << true << false << 0;
    QTest::newRow("Cancel, ticked") << CConfirmDlg::kCancel << true << false << 1;
  }

  void theConfirmationsCheckBoxTurnsTheQuestionOffWithYesOrNoButNotWithCancel() {
    QFETCH(int, button);
    QFETCH(bool, tick);
    QFETCH(bool, deleted);
    QFETCH(int, askAfter);
    ListHome home;
    home.Picture("a.jpg");
    home.Start();
    ModalAnswers answers;
    answers.Then(Confirmation(button, tick));
    QVERIFY(home.Run(cmd::kDelete));
    QVERIFY(answers.done());
    // The file's absence is compared with the expected value, so the rows for No and Cancel also
    // prove that the picture is still there.
    QCOMPARE(!Exists(home / "a.jpg"), deleted);
    QCOMPARE(home.settings().Get(settings::kAskBeforeDelete), askAfter);
  }

  void aFileThatVanishedIsTakenFromTheListQuietly() {
    ListHome home;
    home.Picture("a.jpg");
    // With the question off, no dialog at all is expected, so whatever appears counts as
    // unexpected below.
    home.settings().Set(settings::kAskBeforeDelete, 0);
    home.Start();
    ::unlink((home / "a.jpg").c_str());
    // No answer is queued: this object is here only to notice a dialog, such as an error about the
    // missing file.
    ModalAnswers answers;
    home.Key(Qt::Key_Delete);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(home.list().fileCount(), 0);
    // Refresh brings the catalogue file up to date, so its text can be checked straight away
    // without waiting for a delayed save.
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find("a.jpg") == std::string::npos);
  }

  void aRecentTargetFromTheMovePopupTakesTheSelectedPictures() {
    ListHome home;
    const std::string target = home / "kept";
    ::mkdir(target.c_str(), 0700);
    for (const char* name : {"a.jpg", "B.JPG", "c.jpg"}) home.Picture(name);
    testing::WriteFile(home / "a.jpg.thu", "thumb");
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.Start();
    // The wanted target stands last and the directory shown in the middle, so that both the greyed
    // entry and the later move of the target to the front can be seen.
    home.list().moveTargets() = {"/dl/one", home.dir(), target};
    home.Run(cmd::kSortByName);
    // Rows 0 and 1 are a.jpg and B.JPG whether or not the sort minds letter case: by bytes B.JPG
    // comes first, otherwise a.jpg does, and c.jpg is last both ways.
    home.SelectRows({0, 1});

    QStringList items;
    bool currentGreyed = false;
    QPoint shownAt;
    bool buttonDown = false;
    ModalAnswers answers;
    // This runs while the popup is open, inside the call to Run below. It only records what it
    // sees, because a failing QCOMPARE in a lambda would leave the lambda and not the test.
    answers.Then([&](QWidget* popup) {
      auto* menu = qobject_cast<QMenu*>(popup);
      for (QAction* action : menu->actions()) {
        items << action->text();
        if (action->text() == QString::fromStdString(home.dir())) currentGreyed = !action->isEnabled();
      }
      shownAt = menu->pos();
      QToolBar* bar = home.frame().FindMainToolBar();
      auto* button =
          qobject_cast<QToolButton*>(bar->widgetForAction(home.frame().router().Action(cmd::kMoveButton)));
      buttonDown = button->isDown();
      // Choosing comes last, since the popup's position and the pressed button have to be read
      // while the popup is still open.
      test::ChooseMenuItem(popup, QString::fromStdString(target));
    });
    home.Run(cmd::kMoveButton);
    QVERIFY(answers.done());
    QCOMPARE(items, (QStringList{"/dl/one", QString::fromStdString(home.dir()),
                                 QString::fromStdString(target), "More..."}));
    QVERIFY(currentGreyed);
    QVERIFY(buttonDown);  // the Move button shows pressed while its popup is open
    QToolBar* bar = home.frame().FindMainToolBar();
    QWidget* button = bar->widgetForAction(home.frame().router().Action(cmd::kMoveButton));
    // The popup's top left corner belongs at the button's bottom left one: the point (0, height)
    // in the button, turned into screen coordinates.
    QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height())));

    // The names keep their letter case; the thumbnail is not taken along.
    QVERIFY(Exists(target + "/a.jpg") && Exists(target + "/B.JPG"));
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "a.jpg.thu") && !Exists(target + "/a.jpg.thu"));
    QCOMPARE(home.Labels(), QStringList{"c.jpg"});
    QVERIFY(home.frame().statusText().startsWith("1 Files"));
    // The target used moves from third place to first and pushes "/dl/one" from first to second.
    QCOMPARE(home.list().moveTargets()[0], target);
    QCOMPARE(home.list().moveTargets()[1], std::string("/dl/one"));
    // The catalogue follows: the moved pictures are recorded at their new place.
    QVERIFY(home.catalogue().IsKnownPath(target + "/B.JPG"));
    // The old path must be gone as well as the new one known, or the same picture would be
    // recorded twice.
    QVERIFY(!home.catalogue().IsKnownPath(home / "B.JPG"));
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find(target + "/B.JPG") != std::string::npos);
  }

  void aMoveThatFailsLeavesThePictureAndSaysSo() {
    ListHome home;
    const std::string target = home / "full";
    ::mkdir(target.c_str(), 0700);
    home.Picture("a.jpg");
    home.Picture("b.jpg");
    // Only b.jpg has a namesake in the target, so one of the two moves can succeed and the other
    // cannot. The text serves below to show that this file was not overwritten.
    testing::WriteFile(target + "/b.jpg", "a file of that name is there already");
    home.Start();
    home.list().moveTargets()[0] = target;
    home.SelectRows({0, 1});
    QString message;
    ModalAnswers answers;
    // Three windows come in this order: the popup, the move confirmation, which is still switched
    // on here, and the message about the failure.
    answers.Then([&](QWidget* popup) { test::ChooseMenuItem(popup, QString::fromStdString(target)); })
        .Then(Confirmation(CConfirmDlg::kYes))
        .Then(Message(message));
    home.Run(cmd::kMoveButton);
    QVERIFY(answers.done());
    QCOMPARE(message, QStringLiteral("One or more of the selected files could not be moved"));
    QVERIFY(Exists(home / "b.jpg"));
    QCOMPARE(testing::ReadFile(target + "/b.jpg"), std::string("a file of that name is there already"));
    // The failure of b.jpg does not undo or stop the move of a.jpg; only the picture that stayed
    // behind remains listed.
    QVERIFY(Exists(target + "/a.jpg"));
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
  }

  void movingToTheDirectoryShownDoesNothingAndAsksNothing() {
    ListHome home;
    home.Picture("a.jpg");
    home.Start();
    // The user picks the directory shown in the folder browser (with its final '/').
    ScopedFolderPicker picker(
        [&](QWidget*, const QString&, const std::string&) -> std::optional<std::string> {
          return home.dir() + "/";
        });
    ModalAnswers answers;
    home.Key(Qt::Key_M, Qt::ControlModifier);
    // Neither a confirmation nor an error may appear, though asking before a move has not been
    // turned off. The final '/' must not make the same directory look like a different one.
    QCOMPARE(answers.seen(), QStringList());
    QVERIFY(Exists(home / "a.jpg"));
    QCOMPARE(home.list().fileCount(), 1);
  }

  void moveAsksTheFolderBrowserAndANoKeepsEverything() {
    ListHome home;
    const std::string target = home / "chosen";
    ::mkdir(target.c_str(), 0700);
    home.Picture("a.jpg");
    home.Start();
    QString title;
    std::string start;
    // The picker stands in for the folder browser as long as it is in scope. It keeps the title
    // and starting directory it was given and returns the target both times Ctrl+M is pressed.
    ScopedFolderPicker picker(
        [&](QWidget*, const QString& t, const std::string& s) -> std::optional<std::string> {
          title = t;
          start = s;
          return target;
        });
    ModalAnswers answers;
    // No is pressed with the box ticked: the picture stays, but the choice to be asked no more is
    // stored all the same.
    answers.Then(Confirmation(CConfirmDlg::kNo, true));
    home.Key(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(answers.done());
    QCOMPARE(title, QStringLiteral("Directory to move images to"));
    QCOMPARE(start, home.dir());
    QVERIFY(Exists(home / "a.jpg"));
    QCOMPARE(home.settings().Get(settings::kAskBeforeMove), 0);  // no more questions
    QCOMPARE(home.list().moveTargets()[0], target);              // but the target is remembered

    // No answer is left in the queue, so this second move has to go through without a
    // confirmation.
    home.Key(Qt::Key_M, Qt::ControlModifier);  // asked no more
    QVERIFY(Exists(target + "/a.jpg"));
    QCOMPARE(home.list().fileCount(), 0);
  }

  // An "@" in the typed text stands for the test's directory, which is not known until the test
  // has made its ListHome. For "@/sub/y.jpg" without Full Path, the name kept is "y.jpg" and the
  // picture stays in the directory shown.
  void aNameTypedInPlaceRenamesThePicture_data() {
    QTest::addColumn<bool>("fullPath");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");  // where the picture is afterwards, relative to the directory
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("fails");
    QTest::newRow("new name, letter case kept") << false << "New.JPG"
                                                << "New.JPG" << true << false;
    // Return on an unchanged name is no failure, although a file of that name exists: it is the
    // picture itself.
    QTest::newRow("unchanged") << false << "pic.jpg"
                               << "pic.jpg" << true << false;
    QTest::newRow("empty") << false << ""
                           << "pic.jpg" << true << true;
    // Without "Full Path" the folder part is ignored: the last component is the new name.
    QTest::newRow("a folder without Full Path") << false << "sub/x.jpg"
                                                << "x.jpg" << true << false;
    QTest::newRow("a whole path without Full Path") << false << "@/sub/y.jpg"
                                                    << "y.jpg" << true << false;
    QTest::newRow("only a folder without Full Path") << false << "sub/"
                                                     << "pic.jpg" << true << true;
    QTest::newRow("the name of another file") << false << "other.jpg"
                                              << "pic.jpg" << true << true;
    // With Full Path the folder part counts, so the picture goes to another directory and leaves
    // the list: listed is false and one file remains.
    QTest::newRow("another folder with Full Path") << true << "@/sub/moved.jpg"
                                                   << "sub/moved.jpg" << false << false;
    // A bare name under Full Path is taken relative to the directory shown, not to the process's
    // working directory.
    QTest::newRow("relative with Full Path") << true << "Rel.jpg"
                                             << "Rel.jpg" << true << false;
  }

  void aNameTypedInPlaceRenamesThePicture() {
    QFETCH(bool, fullPath);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(bool, listed);
    QFETCH(bool, fails);
    ListHome home;
    ::mkdir((home / "sub").c_str(), 0700);
    home.Picture("pic.jpg");
    home.Picture("other.jpg");
    testing::WriteFile(home / "pic.jpg.thu", "thumb");
    home.settings().Set(settings::kFullPath, fullPath ? 1 : 0);
    home.Start();
    home.Run(cmd::kSortByName);
    // By name other.jpg comes before pic.jpg, hence row 1.
    home.Click(1);  // pic.jpg
    typed.replace(QStringLiteral("@"), QString::fromStdString(home.dir()));

    QString message;
    ModalAnswers answers;
    // The message is expected only in the failing rows; in the others an empty queue counts as
    // done from the start.
    if (fails) answers.Then(Message(message));
    home.Key(Qt::Key_F2);
    auto* editor = home.view()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QVERIFY(!home.frame().router().AcceleratorsEnabled());  // the keys make way for typing
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    // Typing an empty string sends no keys and would leave the old name in the editor, so
    // Backspace removes the selected text instead.
    if (typed.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
    // The letter is taken out again by the Backspace that follows, so the name stays as the row
    // gives it. If the key reached the Tag command instead, the check of IsTagged below would
    // fail.
    QTest::keyClick(editor, Qt::Key_T);  // not the Tag command: a letter of the name
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(home.frame().router().AcceleratorsEnabled(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(answers.done(), 2000);
    // The focused position can be negative when no item has the focus, for instance after the
    // picture left the list; row 0 is looked at then.
    QVERIFY(!IsTagged(home.list(), home.list().FocusedPosition() < 0 ? 0 : home.list().FocusedPosition()));

    if (fails) QCOMPARE(message, QStringLiteral("The move operation failed"));
    const std::string expected = home / file.toStdString();
    QVERIFY2(Exists(expected), expected.c_str());
    QVERIFY(Exists(home / "other.jpg"));
    if (file != "pic.jpg") {
      QVERIFY(!Exists(home / "pic.jpg"));
      // The thumbnail belongs to the old name and has to go with it, or it would lie there without
      // its picture.
      QVERIFY(!Exists(home / "pic.jpg.thu"));
      // The catalogue knows the new path, not the old one.
      QVERIFY(home.catalogue().IsKnownPath(expected));
      QVERIFY(!home.catalogue().IsKnownPath(home / "pic.jpg"));
    }
    // With Full Path the label is the whole path, otherwise the bare name, so the expected text is
    // built to match the setting.
    const QString label = fullPath ? QString::fromStdString(expected) : file;
    QCOMPARE(home.Labels().contains(label), listed);
    QCOMPARE(home.list().fileCount(), listed ? 2 : 1);
    if (!listed) QVERIFY(home.frame().statusText().startsWith("1 Files"));
  }

  // The cursor counts characters of the name as shown, where the odd byte takes one place: b is 0,
  // the byte 3, n 4 and the dot 8. The deleted characters are those after the cursor, so cursor 2
  // with one deleted replaces the d.
  void aNameThatIsNotUtf8KeepsTheBytesThatWereNotEdited_data() {
    QTest::addColumn<bool>("fullPath");
    QTest::addColumn<int>("cursor");  // in the name as shown, "bad?name.jpg"
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("file");  // empty: refused
    QTest::newRow("a letter before the extension")
        << false << 8 << 0 << "x" << QByteArray("bad\351namex.jpg");
    QTest::newRow("a letter at the end") << false << 12 << 0 << "x" << QByteArray("bad\351name.jpgx");
    QTest::newRow("the letter before the byte") << false << 2 << 1 << "D" << QByteArray("baD\351name.jpg");
    QTest::newRow("the letter after the byte") << false << 4 << 1 << "N" << QByteArray("bad\351Name.jpg");
    QTest::newRow("the byte deleted") << false << 3 << 1 << "" << QByteArray("badname.jpg");
    // The typed letter is written as UTF-8, so the single byte 351 gives way to the two bytes 303
    // 251 (octal).
    QTest::newRow("the byte made a letter")
        << false << 3 << 1 << QString::fromUtf8("\u00e9") << QByteArray("bad\303\251name.jpg");
    QTest::newRow("with Full Path") << true << 8 << 0 << "x" << QByteArray("bad\351namex.jpg");
    // The replacement character is what an undecodable byte can be shown as; typed by hand it
    // matches no byte of the old name, so the rename is refused and the file stays.
    QTest::newRow("a replacement character typed")
        << false << 0 << 0 << QString(QChar(0xFFFD)) << QByteArray();
  }

  void aNameThatIsNotUtf8KeepsTheBytesThatWereNotEdited() {
    QFETCH(bool, fullPath);
    QFETCH(int, cursor);
    QFETCH(int, deleted);
    QFETCH(QString, typed);
    QFETCH(QByteArray, file);
    ListHome home;
    // Octal 351 begins a three-byte sequence in UTF-8, but a plain n follows, so the name cannot
    // be decoded and the shown text alone is not enough to rebuild it.
    const std::string bad = "bad\351name.jpg";
    home.Picture(bad);
    home.settings().Set(settings::kFullPath, fullPath ? 1 : 0);
    home.Start();
    home.Click(0);
    QString message;
    ModalAnswers answers;
    if (file.isEmpty()) answers.Then(Message(message));
    home.Key(Qt::Key_F2);
    auto* editor = home.view()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // With Full Path the name comes after the directory and a '/'. The length is taken from the
    // decoded text, because the editor's cursor counts characters and not bytes.
    const int start =
        fullPath ? static_cast<int>(QFile::decodeName(QByteArray::fromStdString(home.dir() + "/")).size())
                 : 0;
    // A selection would be replaced by the first key, and the test is about the characters that
    // nobody edits.
    editor->deselect();
    editor->setCursorPosition(start + cursor);
    for (int i = 0; i < deleted; ++i) QTest::keyClick(editor, Qt::Key_Delete);
    // Typed as a keyboard gives a letter no key of its own names.
    if (!typed.isEmpty()) QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, typed, {});
    // The shown name has 12 characters. With one deleted and one typed it stays at 12, with one
    // typed at 8 it grows to 13; this proves that the keys reached the editor before Return is
    // pressed.
    QCOMPARE(editor->text().size(), start + 12 - deleted + typed.size());
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(home.frame().router().AcceleratorsEnabled(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(answers.done(), 2000);

    if (file.isEmpty()) {
      QCOMPARE(message, QStringLiteral("The move operation failed"));
      QVERIFY(Exists(home / bad));
    } else {
      QVERIFY2(Exists(home / file.toStdString()), file.constData());
      QVERIFY(!Exists(home / bad));
      QVERIFY(home.catalogue().IsKnownPath(home / file.toStdString()));
    }
    // The three bytes are the UTF-8 form of U+FFFD. The whole directory is searched, so a wrongly
    // written name is found whatever the rest of it looks like.
    for (const std::string& name : testing::NamesIn(home.dir()))
      QVERIFY2(name.find("\357\277\275") == std::string::npos, "a replacement character was written");
  }

  void thePropertiesDialogKeepsTheBytesOfANameThatIsNotUtf8() {
    ListHome home;
    const std::string bad = home.Picture("bad\351name.jpg");
    home.Start();
    ModalAnswers answers;
    answers.Then([](QWidget* window) {
      // A letter typed before the extension, the rest of the path left as it was.
      QLineEdit* path = qobject_cast<CImagePropertiesDlg*>(window)->pathEdit();
      path->deselect();
      // Four characters back from the end is just before ".jpg".
      path->setCursorPosition(static_cast<int>(path->text().size()) - 4);
      QTest::keyClick(path, Qt::Key_X);
      qobject_cast<CImagePropertiesDlg*>(window)->accept();
    });
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());
    QVERIFY(!Exists(bad));
    QVERIFY(Exists(home / "bad\351namex.jpg"));
    for (const std::string& name : testing::NamesIn(home.dir()))
      QVERIFY2(name.find("\357\277\275") == std::string::npos, "a replacement character was written");
  }

  void aSlowSecondClickEditsTheName() {
    ListHome home;
    home.Picture("pic.jpg");
    home.Start();
    // The interval holds for the whole application, so it is kept and put back at the end. It is
    // shortened to 20 ms because editing waits until a second click can no longer make a
    // double-click.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(20);
    home.Click(0);  // selected already: the click starts editing once it is no double-click
    QTRY_VERIFY_WITH_TIMEOUT(home.view()->findChild<QLineEdit*>() != nullptr, 2000);
    // Escape ends the editing without a rename; the accelerators coming back shows that the editor
    // has closed.
    QTest::keyClick(home.view()->findChild<QLineEdit*>(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(home.frame().router().AcceleratorsEnabled(), 2000);
    QVERIFY(Exists(home / "pic.jpg"));
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
  }

  void thePropertiesDialogEditsTheTextsAndMovesThePicture() {
    ListHome home;
    ::mkdir((home / "sub").c_str(), 0700);
    const std::string a = home.Picture("a.jpg");
    home.WriteCatalogue({a + ",Old subject,alt.old,1,1,0"});
    home.Start();

    // Only the texts: the file stays.
    ModalAnswers answers;
    answers.Then([](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->subjectEdit()->selectAll();
      QTest::keyClicks(dialog->subjectEdit(), "New subject");
      dialog->accept();
    });
    home.Key(Qt::Key_Return, Qt::AltModifier);
    QVERIFY(answers.done());
    QVERIFY(Exists(a));
    // Column 3 shows the subject and column 2 the newsgroup. The newsgroup was not touched in the
    // dialog and must come through unchanged.
    QCOMPARE(home.list().model()->index(0, 3).data().toString(), QStringLiteral("New subject"));
    QCOMPARE(home.list().model()->index(0, 2).data().toString(), QStringLiteral("alt.old"));

    // A path that cannot be reached: nothing changes, the new newsgroup neither.
    QString message;
    // Path and newsgroup are changed together: the folder "missing" does not exist, so the move
    // fails, and the edit of the text must not be kept on its own.
    answers.Then([&](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->pathEdit()->selectAll();
      QTest::keyClicks(dialog->pathEdit(), QString::fromStdString(home / "missing/a.jpg"));
      dialog->newsgroupEdit()->selectAll();
      QTest::keyClicks(dialog->newsgroupEdit(), "alt.lost");
      dialog->accept();
    });
    answers.Then(Message(message));
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());
    QCOMPARE(message, QStringLiteral("The move operation failed"));
    QCOMPARE(home.list().model()->index(0, 2).data().toString(), QStringLiteral("alt.old"));
    QVERIFY(Exists(a));

    // A path in another folder moves the picture, as typed, and it leaves the list.
    answers.Then([&](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->pathEdit()->selectAll();
      QTest::keyClicks(dialog->pathEdit(), QString::fromStdString(home / "sub/Moved.JPG"));
      dialog->accept();
    });
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());
    QVERIFY(!Exists(a));
    QVERIFY(Exists(home / "sub/Moved.JPG"));
    QCOMPARE(home.list().fileCount(), 0);
    home.Run(cmd::kRefresh);
    // The line joins the results of all three steps: the new path from the last, the subject from
    // the first and the old newsgroup, since "alt.lost" was turned down with its path.
    QVERIFY(home.CatalogueText().find(home / "sub/Moved.JPG,New subject,alt.old,") != std::string::npos);
  }

  // A browser killed after a change must not lose it: each change reaches images.txt within
  // seconds, with the window still open and no Refresh.
  void changesReachTheCatalogueFileSoonWithoutARefreshOrTheEnd() {
    ListHome home;
    const std::string target = home / "kept";
    ::mkdir(target.c_str(), 0700);
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg"), c = home.Picture("c.jpg");
    home.WriteCatalogue(
        {a + ",Subject A,alt.a,1,1,0", b + ",Subject B,alt.b,2,2,0", c + ",Subject C,alt.c,3,3,0"});
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.Start();
    home.Run(cmd::kSortByName);
    // The file is read again at each call, so the waits below see the save as soon as it lands;
    // they also keep the event loop running meanwhile, which a delayed save needs.
    const auto saved = [&](const std::string& text) {
      return home.CatalogueText().find(text) != std::string::npos;
    };
    constexpr int kBound = 15000;  // the save comes a couple of seconds after the change

    // Protect and a properties edit, one after the other.
    home.Click(home.RowOf("b.jpg"));
    home.Run(cmd::kProtect);
    home.Click(home.RowOf("c.jpg"));
    ModalAnswers answers;
    answers.Then([](QWidget* window) {
      auto* dialog = qobject_cast<CImagePropertiesDlg*>(window);
      dialog->subjectEdit()->selectAll();
      QTest::keyClicks(dialog->subjectEdit(), "Edited C");
      dialog->accept();
    });
    home.Run(cmd::kProperties);
    QVERIFY(answers.done());
    // Protect turns the last field of b.jpg from 0 to 1, while the edit of c.jpg changes its
    // subject alone. Both changes may arrive with one save.
    QTRY_VERIFY_WITH_TIMEOUT(saved(b + ",Subject B,alt.b,2,2,1") && saved(c + ",Edited C,alt.c,3,3,0"),
                             kBound);
    // Once the file holds both changes nothing may be left marked as unsaved.
    QVERIFY(!home.catalogue().dirty());

    // A move from the Move popup.
    home.list().moveTargets() = {target, "", ""};
    home.Click(home.RowOf("a.jpg"));
    answers.Then([&](QWidget* popup) { test::ChooseMenuItem(popup, QString::fromStdString(target)); });
    home.Run(cmd::kMoveButton);
    QVERIFY(answers.done());
    QVERIFY(Exists(target + "/a.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(saved(target + "/a.jpg,Subject A,alt.a,"), kBound);
    // The comma ends the path field, so only a record of exactly the old path would match.
    QVERIFY(!saved(a + ","));

    // A name typed in place.
    home.Click(home.RowOf("b.jpg"));
    home.Key(Qt::Key_F2);
    auto* editor = home.view()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Renamed.jpg");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(Exists(home / "Renamed.jpg"), 2000);
    // The protect flag set earlier has to follow the picture to its new name, hence the 1 at the
    // end.
    QTRY_VERIFY_WITH_TIMEOUT(saved(home / "Renamed.jpg,Subject B,alt.b,2,2,1"), kBound);
    QVERIFY(!saved(b + ","));
  }

  void theWallpaperIsSetOrItsFailureSaid() {
    ListHome home;
    home.Picture("a.jpg");
    testing::WriteFile(home / "notes.txt", "no picture");
    const std::string record = home / "wallpaper-command-ran";
    // The command only creates a file, so its presence proves that the setting was run, without
    // changing a real desktop.
    home.settings().Set(settings::kWallpaperCommand, "touch " + record);
    home.Start();
    home.Run(cmd::kSortByName);
    home.Click(0);
    QVERIFY(home.Run(cmd::kSetWallpaper));
    QVERIFY(Exists(record));
    QVERIFY(Exists(std::string(std::getenv("XDG_DATA_HOME")) + "/backgrounds/ipixmere.bmp"));

    // Row 1 is notes.txt, which is listed although it is no picture. The command still counts as
    // run; the failure shows in the message only.
    home.Click(1);
    QString message;
    ModalAnswers answers;
    answers.Then(Message(message));
    QVERIFY(home.Run(cmd::kSetWallpaper));
    QCOMPARE(message, QStringLiteral("Could not set wallpaper"));
    // A wallpaper is a single picture, so with two rows selected the command is greyed.
    home.SelectRows({0, 1});
    QVERIFY(!home.Enabled(cmd::kSetWallpaper));
  }

  void droppedFilesAreMovedInWithoutReplacingAnything() {
    ListHome home;
    const std::string away = home / "away";
    ::mkdir(away.c_str(), 0700);
    ::mkdir((away + "/folder").c_str(), 0700);
    home.Picture("here.jpg");
    ListHome::WritePicture(away + "/new.jpg");
    ListHome::WritePicture(away + "/here.jpg", 10, 10, 50);  // a file of that name is here already
    testing::WriteFile(away + "/new.jpg.thu", "thumb");
    testing::WriteFile(away + "/lone.thu", "thumb");
    home.Start();
    // Of the six only new.jpg can come in: here.jpg would replace a namesake, lone.thu is a
    // thumbnail, two are directories and the last is in the directory already. One file taken is
    // enough for the drop to be accepted.
    QVERIFY(Drop(home.view(), Files({away + "/new.jpg", away + "/here.jpg", away + "/lone.thu",
                                     away + "/folder", away + "/..", home / "here.jpg"})));
    // The thumbnail beside new.jpg disappears from the source folder along with its picture.
    QVERIFY(Exists(home / "new.jpg") && !Exists(away + "/new.jpg") && !Exists(away + "/new.jpg.thu"));
    QVERIFY(Exists(away + "/here.jpg") && Exists(away + "/lone.thu") && !Exists(home / "lone.thu"));
    QCOMPARE(home.list().fileCount(), 2);
    QVERIFY(home.Labels().contains("new.jpg"));
    // Recorded as a file added by hand.
    home.Run(cmd::kRefresh);
    // The division binds tighter than the plus, so this is the full path twice: once as the path
    // and once as the subject, followed by "from file" as the newsgroup.
    QVERIFY(home.CatalogueText().find(home / "new.jpg," + home / "new.jpg,from file,") != std::string::npos);

    // A drop of which nothing could be moved in is not accepted: the source must not take its
    // files for moved.
    QVERIFY(!Drop(home.view(), Files({away + "/here.jpg", away + "/lone.thu"})));
    QVERIFY(Exists(away + "/here.jpg") && Exists(away + "/lone.thu"));

    // A drop with Ctrl held asks for a copy: refused.
    ListHome::WritePicture(away + "/copy.jpg");
    QVERIFY(!Drop(home.view(), Files({away + "/copy.jpg"}), Qt::ControlModifier));
    QVERIFY(Exists(away + "/copy.jpg") && !Exists(home / "copy.jpg"));
  }

  void aDragOutOffersTheSelectedFilesAndLaterDropsThoseThatLeft() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    home.Start();
    home.Run(cmd::kSortByName);
    home.SelectRows({0, 2});
    ListDragDrop& drag = home.list().dragDrop();
    // With no delay the check for files that have left runs as soon as the event loop turns, so
    // the wait below can be short.
    drag.checkDelay = std::chrono::milliseconds(0);
    // The drop target: it takes what the real drag carries and moves one of the two files; the
    // other stays listed, as does the one not dragged.
    QList<QUrl> offered;
    Qt::DropActions actions;
    // This takes the place of the drag's own loop, which would wait for a real mouse. It is handed
    // the QDrag the list built, so the data seen is what another program would get.
    ScopedDragLoop target([&](QDrag* real, Qt::DropActions supported, Qt::DropAction) {
      offered = real->mimeData()->urls();
      actions = supported;
      ::rename((home / "a.jpg").c_str(), (home / "moved-away.jpg").c_str());
      // A move is reported although only a.jpg went, so the list has to look at the disk for each
      // dragged file and cannot drop both on the strength of the answer.
      return Qt::MoveAction;
    });
    QAbstractItemView* view = home.view();
    // Row 2 is c.jpg, which is selected already, so the press picks up the whole selection.
    const QPoint from = view->visualRect(home.list().model()->index(2, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // The first move makes the press a drag, the next one far enough starts it.
    for (const QPoint step : {QPoint(2, 2), QPoint(40, 40)}) {
      // A mouse move names no button as its cause but lists the left one as held down; without
      // that it would not count as dragging.
      QMouseEvent move(QEvent::MouseMove, from + step, view->viewport()->mapToGlobal(from + step),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
    }
    QTRY_COMPARE_WITH_TIMEOUT(home.Labels(), (QStringList{"b.jpg", "c.jpg"}), 2000);
    QCOMPARE(offered, (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(home / "a.jpg")),
                                   QUrl::fromLocalFile(QString::fromStdString(home / "c.jpg"))}));
    // Only a move is offered, so a target cannot take the files as a copy.
    QCOMPARE(actions, Qt::DropActions(Qt::MoveAction));
    // After the removal row 0 must lead to the entry of b.jpg: the rows and the catalogue entries
    // behind them have to shift together.
    QVERIFY(home.catalogue().entry(home.list().EntryIndexAt(0)).path == home / "b.jpg");
  }
};

// QTEST_MAIN supplies the main function with the QApplication the widgets need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(FileOperationsTest)
#include "file_operations_test.moc"
