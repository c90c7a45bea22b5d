// The list's filter field driven for real: typing in the directory bar's field, Ctrl+F and
// Escape, both arrangements, the status text and the timing line of each refill, what the
// commands work on while it filters, what a Refresh and a change of directory do to it, and a
// picture the newsreader asks for while the filter hides it.

#include <sys/stat.h>

#include <QLineEdit>
#include <QLoggingCategory>

#include "commands/command_ids.h"
#include "frame/directory_bar.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;

namespace {

std::string Line(const std::string& path, const std::string& subject, const std::string& group, int size) {
  return path + "," + subject + "," + group + "," + std::to_string(size) + ",100,0";
}

// The timing lines written while it lives.
class TimingLines {
 public:
  TimingLines() {
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=true"));
    lines_().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      if (QString::fromLatin1(context.category) == QStringLiteral("pixmere.timing")) lines_() << text;
    });
  }
  ~TimingLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // The lines of that event, their fields after the clock.
  QStringList Of(const QString& event) const {
    QStringList found;
    for (const QString& line : lines_())
      if (line.startsWith(event + " ")) found << line.section(u' ', 3);
    return found;
  }
  void Clear() { lines_().clear(); }

 private:
  static QStringList& lines_() {
    static QStringList lines;
    return lines;
  }
  QtMessageHandler previous_;
};

// Four pictures of two groups.
void MakeFour(ListHome& home) {
  home.WriteCatalogue({Line(home.Picture("tabby.jpg"), "Sleeping tabby", "alt.binaries.pictures.cats", 100),
                       Line(home.Picture("rex.jpg"), "Rex at the beach", "alt.binaries.pictures.dogs", 200),
                       Line(home.Picture("kitten.jpg"), "Black Kitten", "alt.binaries.pictures.cats", 300),
                       Line(home.Picture("sunset.jpg"), "Beach sunset", "alt.binaries.pictures.misc", 400)});
}

QLineEdit* Field(ListHome& home) {
  return home.frame().directoryBar()->filterField();
}

// Types into the field as the user does, and lets the list refill.
void Type(ListHome& home, const QString& text) {
  QTest::keyClicks(Field(home), text);
  QCoreApplication::processEvents();
}

}  // namespace

class ListFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void typedWordsFilterByNameSubjectOrNewsgroupInBothArrangements() {
    ListHome home;
    MakeFour(home);
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    QCOMPARE(Field(home)->placeholderText(), QStringLiteral("Filter by name, subject or newsgroup"));
    QCOMPARE(home.Labels().size(), 4);

    // Ctrl+F in the list gives the field the keyboard; the keys typed there are the field's own,
    // not the window's (T tags, - reduces).
    home.Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Field(home)->hasFocus());
    TimingLines timing;
    Type(home, "CATS t");
    QCOMPARE(Field(home)->text(), QStringLiteral("CATS t"));
    QCOMPARE(home.Labels(), (QStringList{"kitten.jpg", "tabby.jpg"}));
    QCOMPARE(home.frame().statusText(), QStringLiteral("2 of 4 Files (400 bytes)"));
    QVERIFY(!timing.Of("list-filled").isEmpty());
    QCOMPARE(timing.Of("list-filled").last(), QStringLiteral("files=2"));
    for (int row = 0; row < 2; ++row) QCOMPARE(home.list().MarksAt(row), 0);
    // Delete and Backspace edit the text; no picture is asked about.
    {
      ModalAnswers none;
      QTest::keyClick(Field(home), Qt::Key_Home);
      QTest::keyClick(Field(home), Qt::Key_Delete);
      QTest::keyClick(Field(home), Qt::Key_End);
      QTest::keyClick(Field(home), Qt::Key_Backspace);
      QCoreApplication::processEvents();
      QCOMPARE(Field(home)->text(), QStringLiteral("ATS "));
      QCOMPARE(none.seen(), QStringList{});
      QCOMPARE(home.list().ItemCount(), 2);
    }
    Field(home)->setText(QStringLiteral("CATS t"));
    QCoreApplication::processEvents();

    // Every word must be found, in any of the three texts.
    timing.Clear();
    Type(home, "abby");  // "cats tabby"
    QCOMPARE(home.Labels(), (QStringList{"tabby.jpg"}));
    QCOMPARE(timing.Of("list-filled"), (QStringList{"files=1"}));
    Field(home)->setText(QStringLiteral("beach"));
    QCoreApplication::processEvents();
    QCOMPARE(home.Labels(), (QStringList{"rex.jpg", "sunset.jpg"}));

    // The grid shows the same, and a Refresh keeps what was typed.
    home.Run(cmd::kThumbnails);
    QVERIFY(home.list().thumbnailMode());
    QCOMPARE(home.Labels(), (QStringList{"rex.jpg", "sunset.jpg"}));
    QCOMPARE(home.list().thumbnailView()->model()->rowCount(), 2);
    home.Run(cmd::kRefresh);
    QCOMPARE(Field(home)->text(), QStringLiteral("beach"));
    QCOMPARE(home.Labels(), (QStringList{"rex.jpg", "sunset.jpg"}));
    QCOMPARE(home.frame().statusText(), QStringLiteral("2 of 4 Files (600 bytes)"));

    // Escape in the field empties it and shows everything again.
    QTest::keyClick(Field(home), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(Field(home)->text().isEmpty());
    QCOMPARE(home.Labels().size(), 4);
    QCOMPARE(home.frame().statusText(), QStringLiteral("4 Files (1000 bytes)"));
    // A second Escape, in the empty field, gives the keyboard back to the list.
    QVERIFY(Field(home)->hasFocus());
    QTest::keyClick(Field(home), Qt::Key_Escape);
    QVERIFY(home.view()->hasFocus());
  }

  void theCommandsWorkOnWhatIsShownAndHiddenItemsKeepTheirTags() {
    ListHome home;
    MakeFour(home);
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    // sunset is tagged before the filter hides it.
    home.Click(home.RowOf("sunset.jpg"));
    home.Key(Qt::Key_T);
    Field(home)->setText(QStringLiteral("cats"));
    QCoreApplication::processEvents();
    QCOMPARE(home.Labels(), (QStringList{"kitten.jpg", "tabby.jpg"}));
    // The first shown item is current and selected.
    QCOMPARE(home.list().FocusedPosition(), 0);

    home.Run(cmd::kSelectAll);
    QCOMPARE(home.list().SelectedCount(), 2);
    home.Key(Qt::Key_T);
    std::vector<int> viewed;
    home.frame().document().SetImageViewOpener(
        [&](int position, int mode) { viewed.push_back(position * 10 + mode); });
    QVERIFY(home.Run(cmd::kSlideshowTagged));
    QCOMPARE(viewed, (std::vector<int>{2}));  // the first tagged of those shown

    // Back to everything: the hidden item kept its tag, the shown ones got theirs.
    Field(home)->clear();
    QCoreApplication::processEvents();
    QCOMPARE(home.Labels(), (QStringList{"kitten.jpg", "rex.jpg", "sunset.jpg", "tabby.jpg"}));
    QCOMPARE(home.list().MarksAt(0), int(kTagMark));
    QCOMPARE(home.list().MarksAt(1), 0);
    QCOMPARE(home.list().MarksAt(2), int(kTagMark));
    QCOMPARE(home.list().MarksAt(3), int(kTagMark));
  }

  void deletingWhatTheFilterShowsLeavesTheHiddenItems() {
    ListHome home;
    home.WriteCatalogue(
        {Line(home.Picture("red1.jpg"), "s", "g", 1), Line(home.Picture("blue2.jpg"), "s", "g", 2),
         Line(home.Picture("red3.jpg"), "s", "g", 3), Line(home.Picture("red4.jpg"), "s", "g", 4)});
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    Field(home)->setText(QStringLiteral("red"));
    QCoreApplication::processEvents();
    QCOMPARE(home.Labels(), (QStringList{"red1.jpg", "red3.jpg", "red4.jpg"}));
    // Two rows apart: one removal over a filtered list.
    home.SelectRows({0, 2});
    ModalAnswers answers;
    answers.Then(test::Confirmation(CConfirmDlg::kYes));
    home.Key(Qt::Key_Delete);
    QVERIFY(answers.done());
    QCOMPARE(home.Labels(), QStringList{"red3.jpg"});
    QCOMPARE(home.frame().statusText(), QStringLiteral("1 of 2 Files (3 bytes)"));
    Field(home)->clear();
    QCoreApplication::processEvents();
    QCOMPARE(home.Labels(), (QStringList{"blue2.jpg", "red3.jpg"}));
    for (int row = 0; row < home.list().ItemCount(); ++row)
      QVERIFY(!home.catalogue().entry(home.list().EntryIndexAt(row)).isDeleted);
  }

  void aChangeOfDirectoryClearsTheFilter() {
    ListHome home;
    MakeFour(home);
    const std::string other = home / "other";
    ::mkdir(other.c_str(), 0700);
    ListHome::WritePicture(other + "/cats.jpg");
    home.settings().SetSettingString(kGeneral, settings::DirMruName(1), other);
    home.Start();
    Field(home)->setText(QStringLiteral("zebra"));
    QCoreApplication::processEvents();
    QCOMPARE(home.list().ItemCount(), 0);
    QCOMPARE(home.frame().statusText(), QStringLiteral("0 of 4 Files (0 bytes)"));
    home.frame().directoryBar()->SelectDirectory(1, true);
    QCoreApplication::processEvents();
    QVERIFY(Field(home)->text().isEmpty());
    QCOMPARE(home.Labels(), (QStringList{"cats.jpg"}));
  }

  void aPictureAskedForIsShownThroughTheFilterAndNeverListedTwice() {
    ListHome home;
    MakeFour(home);
    home.Start();
    Field(home)->setText(QStringLiteral("cats"));
    QCoreApplication::processEvents();
    QCOMPARE(home.list().ItemCount(), 2);
    const int rex = home.catalogue().FindByPath(home / "rex.jpg");
    QVERIFY(rex >= 0);

    // Listed already, hidden: an ordinary add lists it no second time.
    QCOMPARE(home.list().AddEntry(rex, false), -1);
    QCOMPARE(home.list().ItemCount(), 2);
    // A new picture of another group comes in hidden, but counts among the directory's.
    ImageEntry added;
    added.path = home.Picture("new.jpg");
    added.newsgroup = "alt.binaries.pictures.dogs";
    added.size = 5;
    const int fresh = home.catalogue().AddEntry(added);
    QCOMPARE(home.list().AddEntry(fresh, false), -1);
    QCOMPARE(home.frame().statusText(), QStringLiteral("2 of 5 Files (400 bytes)"));

    // The newsreader asks for rex: the filter gives way, and rex is there once.
    const int position = home.list().AddEntry(rex, true);
    QVERIFY(position >= 0);
    QCOMPARE(home.list().EntryIndexAt(position), rex);
    QVERIFY(Field(home)->text().isEmpty());
    QCOMPARE(home.list().ItemCount(), 5);
    QCOMPARE(home.Labels().count(QStringLiteral("rex.jpg")), 1);
  }

  void aFilterOfTenThousandCharactersIsTakenAndGivenUp() {
    ListHome home;
    MakeFour(home);
    home.Start();
    QString pasted;
    for (int i = 0; i < 10000; ++i) pasted += QChar(u'a' + (i * 7) % 26);
    for (int i = 0; i < 10000; i += 13) pasted[i] = u' ';
    Field(home)->setText(pasted);
    QCoreApplication::processEvents();
    QCOMPARE(Field(home)->text().size(), 10000);
    QCOMPARE(home.list().ItemCount(), 0);
    Field(home)->selectAll();
    QTest::keyClick(Field(home), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(home.list().ItemCount(), 4);
  }
};

QTEST_MAIN(ListFilterTest)
#include "list_filter_test.moc"
