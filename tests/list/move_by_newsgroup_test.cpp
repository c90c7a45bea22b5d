// Moving by newsgroup in the real window: each move remembers its folder for the picture's
// newsgroup in the settings hive ("Move Targets", read back with pixmere-reg), and the Move popup
// offers it first; a selection of several groups goes each to its own folder after one question.

#include <sys/stat.h>

#include <QMessageBox>
#include <QProcess>

#include "commands/command_ids.h"
#include "list/newsgroup_targets.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;

namespace {

std::string Line(const std::string& path, const std::string& group) {
  return path + ",subject," + group + ",10,100,0";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string MakeDirectory(ListHome& home, const std::string& name) {
  const std::string path = home / name;
  ::mkdir(path.c_str(), 0700);
  return path;
}

// The popup's items, then the one of that text chosen.
ModalAnswers::Answer ReadAndChoose(QStringList& items, const QString& choice) {
  return [&items, choice](QWidget* popup) {
    QMap<QString, bool> enabled;
    test::ReadMenu(popup, items, enabled);
    test::ChooseMenuItem(popup, choice);
  };
}

}  // namespace

class MoveByNewsgroupTest : public QObject {
  Q_OBJECT

 private slots:
  void aMoveRemembersTheGroupsFolderAndThePopupOffersItFirst() {
    ListHome home;
    const std::string cats = MakeDirectory(home, "cats");
    home.WriteCatalogue({Line(home.Picture("cat1.jpg"), "alt.binaries.pictures.cats"),
                         Line(home.Picture("cat2.jpg"), "alt.binaries.pictures.cats"),
                         Line(home.Picture("dog.jpg"), "alt.binaries.pictures.dogs")});
    home.settings().Set(settings::kSortColumn, 0);
    home.settings().Set(settings::kAskBeforeMove, 0);
    home.Start();
    home.list().moveTargets()[0] = cats;

    // Nothing known yet: the popup is the recent targets alone.
    home.Click(home.RowOf("cat1.jpg"));
    QStringList items;
    {
      ModalAnswers first;
      first.Then(ReadAndChoose(items, QString::fromStdString(cats)));
      home.Run(cmd::kMoveButton);
      QVERIFY(first.done());
    }
    QCOMPARE(items, (QStringList{QString::fromStdString(cats), "More..."}));
    QVERIFY(Exists(cats + "/cat1.jpg"));
    QCOMPARE(home.settings().GetSettingString(kMoveTargetsSection, "alt.binaries.pictures.cats"), cats);

    // The group's next picture is offered its folder first, above the recent targets.
    home.Click(home.RowOf("cat2.jpg"));
    items.clear();
    const QString offer = QString::fromStdString("To " + cats + " (alt.binaries.pictures.cats)");
    {
      ModalAnswers second;
      second.Then(ReadAndChoose(items, offer));
      home.Run(cmd::kMoveButton);
      QVERIFY(second.done());
    }
    QCOMPARE(items, (QStringList{offer, "-", QString::fromStdString(cats), "More..."}));
    QVERIFY(Exists(cats + "/cat2.jpg"));
    QCOMPARE(home.Labels(), QStringList{"dog.jpg"});

    // A dog has no folder yet: nothing is offered for it.
    home.Click(0);
    items.clear();
    ModalAnswers third;
    third.Then([&](QWidget* popup) {
      QMap<QString, bool> enabled;
      test::ReadMenu(popup, items, enabled);
      popup->close();
    });
    home.Run(cmd::kMoveButton);
    QVERIFY(third.done());
    QCOMPARE(items.first(), QString::fromStdString(cats));
    home.End();

#ifdef PIXMERE_REG_TOOL
    // The table is the hive's, for scripts and people.
    QProcess reg;
    reg.start(QStringLiteral(PIXMERE_REG_TOOL),
              {"query", QString::fromStdString(home.settings().rootPath()) + "\\Move Targets"});
    QVERIFY(reg.waitForFinished(10000));
    QCOMPARE(reg.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reg.readAllStandardOutput()),
             QString::fromStdString("alt.binaries.pictures.cats\tREG_SZ\t" + cats + "\n"));
#endif
  }

  void severalGroupsGoEachToItsFolderAfterOneQuestion() {
    ListHome home;
    const std::string cats = MakeDirectory(home, "cats");
    const std::string dogs = MakeDirectory(home, "dogs");
    home.WriteCatalogue({Line(home.Picture("cat.jpg"), "alt.binaries.pictures.cats"),
                         Line(home.Picture("dog.jpg"), "alt.binaries.pictures.dogs"),
                         Line(home.Picture("bird.jpg"), "alt.binaries.pictures.birds")});
    home.settings().SetSettingString(kMoveTargetsSection, "alt.binaries.pictures.cats", cats);
    home.settings().SetSettingString(kMoveTargetsSection, "alt.binaries.pictures.dogs", dogs);
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    home.Run(cmd::kSelectAll);

    // Declined: nothing moves.
    QStringList items;
    const QString offer = QStringLiteral("To the Folders of Their Newsgroups (3)");
    QString question;
    const auto answer = [&question](QMessageBox::StandardButton button) {
      return [&question, button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box) {
          window->close();
          return;
        }
        question = box->text();
        box->button(button)->click();
      };
    };
    {
      ModalAnswers declined;
      declined.Then(ReadAndChoose(items, offer)).Then(answer(QMessageBox::No));
      home.Run(cmd::kMoveButton);
      QVERIFY(declined.done());
    }
    QCOMPARE(items.first(), offer);
    QCOMPARE(home.Labels().size(), 3);
    QCOMPARE(question, QString::fromStdString("Move each picture to the folder of its newsgroup?\n\n"
                                              "alt.binaries.pictures.birds: stays here\n"
                                              "alt.binaries.pictures.cats: " +
                                              cats + "\nalt.binaries.pictures.dogs: " + dogs));

    // One question, and no second one for the move itself.
    ModalAnswers accepted;
    accepted.Then(ReadAndChoose(items, offer)).Then(answer(QMessageBox::Yes));
    home.Run(cmd::kMoveButton);
    QVERIFY(accepted.done());
    QCOMPARE(accepted.unexpected(), 0);
    QVERIFY(Exists(cats + "/cat.jpg"));
    QVERIFY(Exists(dogs + "/dog.jpg"));
    QCOMPARE(home.Labels(), QStringList{"bird.jpg"});
    QVERIFY(home.frame().statusText().startsWith("1 Files"));

    // One Undo brings both back from their folders.
    QVERIFY(home.Run(cmd::kUndo));
    QVERIFY(Exists(home / "cat.jpg") && Exists(home / "dog.jpg"));
    QVERIFY(!Exists(cats + "/cat.jpg") && !Exists(dogs + "/dog.jpg"));
    QCOMPARE(home.Labels().size(), 3);
  }
};

QTEST_MAIN(MoveByNewsgroupTest)
#include "move_by_newsgroup_test.moc"
