// Delete sends the pictures to the user's Trash (the home trash of the private home the test
// runs in, or the volume's own for a picture on another file system), "Use Trash" off deletes
// them for good, Shift+Delete always asks and deletes for
// good, and a picture the Trash cannot take is deleted only when the user says so: driven
// through the keys, with the files, the Trash and images.txt checked on disk.

#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "commands/command_ids.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::Confirmation;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;
using pixmere::testing::Exists;

namespace {

std::string TrashDirectory() {
  return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
}

// A Yes/No question: its text is kept and the button pressed.
ModalAnswers::Answer Question(QString& text, QMessageBox::StandardButton button) {
  return [&text, button](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box) {
      window->close();
      return;
    }
    text = box->text();
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  };
}

// a.jpg, b.jpg, c.jpg, each with its thumbnail file, b.jpg protected; all selected.
void StartWithThree(ListHome& home) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    home.Picture(name);
    testing::WriteFile(home / name + ".thu", "thumb");
  }
  home.WriteCatalogue({home / "b.jpg,s,g,1,1,1", home / "c.jpg,Subject of c,alt.pictures,1,1,0"});
  home.Start();
  home.Run(cmd::kSortByName);
  home.Run(cmd::kSelectAll);
}

}  // namespace

class TrashTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { std::filesystem::remove_all(TrashDirectory()); }

  void deleteSendsThePicturesToTheTrashWithTheirRecords() {
    ListHome home;
    StartWithThree(home);
    ModalAnswers answers;
    answers.Then(Confirmation(CConfirmDlg::kYes));
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    const std::string trash = TrashDirectory();
    for (const char* name : {"a.jpg", "c.jpg"}) {
      QVERIFY(!Exists(home / name));
      QVERIFY2(Exists(trash + "/files/" + name), name);
      // The record the Trash needs to put it back.
      const std::string info = testing::ReadFile(trash + "/info/" + name + ".trashinfo");
      QVERIFY2(info.find("Path=" + home / name) != std::string::npos, info.c_str());
      QVERIFY(!Exists(home / name + ".thu"));  // the thumbnail is deleted, not kept
    }
    QVERIFY(!Exists(trash + "/files/a.jpg.thu"));
    QVERIFY(Exists(home / "b.jpg") && Exists(home / "b.jpg.thu"));  // protected: never touched
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    QVERIFY(home.frame().statusText().startsWith("1 Files"));
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find("Subject of c") == std::string::npos);
  }

  void withUseTrashOffDeleteIsForGood() {
    ListHome home;
    home.settings().Set(settings::kUseTrash, 0);
    home.settings().Set(settings::kAskBeforeDelete, 0);
    StartWithThree(home);
    home.Key(Qt::Key_Delete);
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "c.jpg"));
    QVERIFY(!Exists(TrashDirectory() + "/files/a.jpg"));
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
  }

  void shiftDeleteAlwaysAsksNamingTheCountAndDeletesForGood() {
    ListHome home;
    home.settings().Set(settings::kAskBeforeDelete, 0);  // not this question's setting
    StartWithThree(home);
    QString first, second;
    ModalAnswers answers;
    answers.Then(Question(first, QMessageBox::No)).Then(Question(second, QMessageBox::Yes));
    home.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(first, QStringLiteral("Delete 2 pictures permanently? This cannot be undone."));
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "c.jpg"));
    QCOMPARE(home.list().ItemCount(), 3);
    home.Key(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(answers.done());
    QCOMPARE(second, first);
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "c.jpg") && Exists(home / "b.jpg"));
    QVERIFY(!Exists(TrashDirectory() + "/files/a.jpg"));
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
  }

  void aPictureTheTrashCannotTakeIsDeletedOnlyWhenTheUserSaysSo() {
    ListHome home;
    home.settings().Set(settings::kAskBeforeDelete, 0);
    StartWithThree(home);
    // No trash can be made where a file has its name.
    testing::WriteFile(TrashDirectory(), "not a folder");
    QString refused, accepted;
    ModalAnswers answers;
    answers.Then(Question(refused, QMessageBox::No)).Then(Question(accepted, QMessageBox::Yes));
    home.Key(Qt::Key_Delete);
    QCOMPARE(refused, QStringLiteral("2 pictures cannot be moved to the Trash. Delete them permanently? This "
                                     "cannot be undone."));
    QVERIFY(Exists(home / "a.jpg") && Exists(home / "c.jpg") && Exists(home / "a.jpg.thu"));
    QCOMPARE(home.list().ItemCount(), 3);
    home.Run(cmd::kSelectAll);
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    QVERIFY(!Exists(home / "a.jpg") && !Exists(home / "c.jpg"));
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    ::unlink(TrashDirectory().c_str());
  }

  void aPictureOnAnotherFileSystemGoesToThatVolumesTrashAndComesBack() {
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(std::getenv("HOME"), &here) != 0 || shm.st_dev == here.st_dev)
      QSKIP("no /dev/shm on another file system than the home");
    char pattern[] = "/dev/shm/pixmere-trash-XXXXXX";
    QVERIFY(::mkdtemp(pattern));
    const std::string folder = pattern;
    const std::string name = folder.substr(folder.rfind('/') + 1) + ".jpg";  // unique in that trash
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
    // What the test made outside the private home goes, whatever the test found.
    // What the test made outside the private home goes; a trash of others' keeps what it holds.
    struct Cleanup {
      std::string folder, trash, name;
      ~Cleanup() {
        std::filesystem::remove_all(folder);
        ::unlink((trash + "/files/" + name).c_str());
        ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
        for (const char* part : {"/files", "/info", ""}) ::rmdir((trash + part).c_str());
      }
    } cleanup{folder, trash, name};
    ListHome::WritePicture(folder + "/" + name);
    {
      ListHome home;
      home.settings().Set(settings::kAskBeforeDelete, 0);
      home.settings().Set(settings::kLastDirectory, folder);
      home.settings().SetSettingString(kGeneral, settings::DirMruName(0), folder);
      home.Start();
      QCOMPARE(home.Labels(), QStringList{QString::fromStdString(name)});
      home.Run(cmd::kSelectAll);
      home.Key(Qt::Key_Delete);
      QVERIFY(!Exists(folder + "/" + name));
      QVERIFY(Exists(trash + "/files/" + name));
      // The record the volume's trash needs to put it back (whole or from the volume's top).
      const std::string info = testing::ReadFile(trash + "/info/" + name + ".trashinfo");
      QVERIFY2(
          info.find(folder.substr(std::string("/dev/shm/").size()) + "/" + name + "\n") != std::string::npos,
          info.c_str());
      home.Key(Qt::Key_Z, Qt::ControlModifier);
      QVERIFY(Exists(folder + "/" + name));
      QVERIFY(!Exists(trash + "/files/" + name) && !Exists(trash + "/info/" + name + ".trashinfo"));
    }
  }
};

QTEST_MAIN(TrashTest)
#include "trash_test.moc"
