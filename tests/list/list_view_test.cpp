// The picture list driven for real on the offscreen platform, over a real directory and a real
// catalogue: what a build lists and marks dead, sorting, the columns and their widths, the
// filters, marks, opening pictures, the context menu, the tooltip and what is saved at the end.

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>
#include <QTreeView>

#include "commands/command_ids.h"
#include "frame/directory_bar.h"
#include "frame/progress_status_bar.h"
#include "list/desktop_open.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;
using pixmere::test::RecordingView;

namespace {

std::string Line(const std::string& path, const std::string& subject, const std::string& group, int size,
                 int time, int protect = 0) {
  return path + "," + subject + "," + group + "," + std::to_string(size) + "," + std::to_string(time) + "," +
         std::to_string(protect);
}

QComboBox* DirectoryCombo(CMainFrame& frame) {
  return frame.directoryBar()->comboBox();
}

// Watches every paint of the list while a Refresh runs: the status texts of the catalogue load
// are painted at once, and the whole window's dirty region with them.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(ListHome& home) : home_(home) { home.view()->viewport()->installEventFilter(this); }
  int paints = 0;
  int staleRows = 0;  // rows naming an entry the catalogue no longer has, or one of another directory

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    Catalogue& catalogue = home_.catalogue();
    for (int row = 0; row < home_.list().ItemCount(); ++row) {
      const int entry = home_.list().EntryIndexAt(row);
      if (entry < 0 || entry >= catalogue.count() ||
          catalogue.entry(entry).path.rfind(home_.dir() + "/", 0) != 0)
        ++staleRows;
    }
    return false;
  }

 private:
  ListHome& home_;
};

}  // namespace

class ListViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void aBuildListsTheDirectorysLivePicturesAndMarksMissingOnesDead() {
    ListHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.Picture("scanned.JPG");
    home.WriteCatalogue({Line(a, "Cat", "alt.cats", 11, 300), Line(b, "Dog", "alt.dogs", 22, 100),
                         Line(home / "gone.jpg", "Gone", "alt.gone", 33, 200),
                         Line("/elsewhere/x.jpg", "Else", "alt.else", 44, 50)});
    home.Start();
    // Sorted by date (the default column), the scanned file (made now) last.
    QCOMPARE(home.Labels(), (QStringList{"b.jpg", "a.jpg", "scanned.JPG"}));
    QCOMPARE(home.list().fileCount(), 3);
    // The first item is selected and focused.
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{0});
    QCOMPARE(home.list().FocusedPosition(), 0);
    QVERIFY(home.frame().statusText().startsWith("3 Files ("));
    QVERIFY(home.catalogue().dirty());

    // The missing picture's record is gone after the next save; the other directory's stays.
    home.Run(cmd::kRefresh);
    const std::string saved = home.CatalogueText();
    QVERIFY(saved.find("gone.jpg") == std::string::npos);
    QVERIFY(saved.find("/elsewhere/x.jpg") != std::string::npos);
    QVERIFY(saved.find(a) != std::string::npos);
  }

  void aPaintDuringTheCatalogueLoadNeverShowsEntriesOfTheCatalogueBeingReplaced() {
    ListHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.WriteCatalogue({Line(a, "Cat", "alt.cats", 11, 300), Line(b, "Dog", "alt.dogs", 22, 100)});
    home.Start();
    QCOMPARE(home.list().ItemCount(), 2);
    // The newsreader rewrote the catalogue: other directories' records now come first, so the old
    // entry numbers name other pictures.
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
      lines.push_back(Line("/elsewhere/" + std::to_string(i) + ".jpg", "E", "g", 1, 1));
    lines.push_back(Line(a, "Cat", "alt.cats", 11, 300));
    lines.push_back(Line(b, "Dog", "alt.dogs", 22, 100));
    home.WriteCatalogue(lines);
    PaintWatch watch(home);
    // Every status text paints at once (a clock that moves a second between two of them).
    qint64 now = std::numeric_limits<qint64>::max() / 2;
    static_cast<CProgressStatusBar*>(home.frame().statusBar())->SetClock([&now] { return now += 1000; });
    home.view()->viewport()->update();
    home.Run(cmd::kRefresh);
    QVERIFY(watch.paints > 0);
    QCOMPARE(watch.staleRows, 0);
    QCOMPARE(home.Labels(), (QStringList{"b.jpg", "a.jpg"}));
  }

  void aDirectoryThatCannotBeListedMarksNothingDead() {
    ListHome home;
    const std::string missing = home / "unplugged";
    home.settings().Set(settings::kLastDirectory, missing);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(0), missing);
    home.WriteCatalogue({Line(missing + "/a.jpg", "A", "g", 1, 1), Line(missing + "/b.jpg", "B", "g", 2, 2)});
    home.Start();
    QCOMPARE(home.list().fileCount(), 2);  // listed as the catalogue has them
    QVERIFY(!home.catalogue().dirty());
    home.End();
    QVERIFY(home.CatalogueText().find(missing + "/b.jpg") != std::string::npos);
  }

  // A drive that is not mounted reads as an empty directory: its pictures are not listed, and not
  // marked dead, so their records outlive a Refresh and the end of the run.
  void aDirectoryThatReadsAsEmptyIsOfflineAndKeepsItsRecords() {
    ListHome home;
    home.WriteCatalogue({Line(home / "a.jpg", "Subject A", "alt.a", 1, 1),
                         Line(home / "b.jpg", "Subject B", "alt.b", 2, 2),
                         Line("/elsewhere/x.jpg", "X", "g", 3, 3)});
    home.Start();
    QCOMPARE(home.list().fileCount(), 0);
    QCOMPARE(home.list().ItemCount(), 0);
    QVERIFY(!home.catalogue().dirty());
    home.Run(cmd::kRefresh);
    QCOMPARE(home.list().ItemCount(), 0);
    home.End();
    const std::string saved = home.CatalogueText();
    QVERIFY(saved.find(home / "a.jpg,Subject A,alt.a,1,1,0") != std::string::npos);
    QVERIFY(saved.find(home / "b.jpg,Subject B,alt.b,2,2,0") != std::string::npos);
  }

  // A file name holding a line end cannot be carried by images.txt: protected, it stays out of
  // the file (which keeps one record per line) and is still listed after a Refresh.
  void aNameHoldingALineEndIsListedButNeverWritten() {
    ListHome home;
    const std::string odd = home.Picture("two\nlines.jpg");
    const std::string plain = home.Picture("plain.jpg");
    home.Start();
    QCOMPARE(home.list().ItemCount(), 2);
    home.Run(cmd::kSelectAll);
    home.Run(cmd::kProtect);
    home.Run(cmd::kRefresh);
    QCOMPARE(home.list().ItemCount(), 2);
    const std::string saved = home.CatalogueText();
    QVERIFY(saved.find("lines.jpg") == std::string::npos);
    QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 1);
    QVERIFY(saved.rfind(plain + ",", 0) == 0);
    home.End();
    QVERIFY(home.CatalogueText().find("lines.jpg") == std::string::npos);
  }

  void anEmptyDirectoryShowsNoFiles() {
    ListHome home;
    home.Start();
    QCOMPARE(home.list().fileCount(), 0);
    QCOMPARE(home.frame().statusText(), QStringLiteral("0 Files (0 bytes)"));
    QVERIFY(!home.Enabled(cmd::kToggleImageMode));
    QVERIFY(!home.Enabled(cmd::kDelete));
  }

  void theColumnsShowTheEntrysTexts() {
    ListHome home;
    const std::string a = home.Picture("Cat.JPG");
    home.WriteCatalogue({Line(a, "A cat\\, sitting", "alt.binaries.cats", 1234, 889228800)});
    home.Start();
    PictureListModel* model = home.list().model();
    const QStringList expected{"Cat.JPG", "1234", "alt.binaries.cats", "A cat, sitting", "3/7/1998"};
    for (int column = 0; column < 5; ++column)
      QCOMPARE(model->index(0, column).data().toString(), expected[column]);
    QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));

    // With "Full Path" on, the whole path after the next build.
    home.settings().Set(settings::kFullPath, 1);
    home.Run(cmd::kRefresh);
    QCOMPARE(model->index(0, 0).data().toString(), QString::fromStdString(a));
  }

  void aHeadingSortsByItsColumnAscendingEveryTime() {
    ListHome home;
    const std::string x = home.Picture("x.jpg"), y = home.Picture("Y.jpg"), z = home.Picture("z.jpg");
    home.WriteCatalogue(
        {Line(x, "bravo", "g", 300, 3), Line(y, "Alpha", "g", 100, 1), Line(z, "charlie", "g", 200, 2)});
    home.Start();
    QHeaderView* header = home.list().detailsView()->header();
    const auto clickHeading = [&](int column) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeading(1);
    QCOMPARE(home.Labels(), (QStringList{"Y.jpg", "z.jpg", "x.jpg"}));
    clickHeading(1);  // a second click sorts ascending again
    QCOMPARE(home.Labels(), (QStringList{"Y.jpg", "z.jpg", "x.jpg"}));
    QCOMPARE(home.settings().Get(settings::kSortColumn), 1);
    clickHeading(0);  // file names ignore case
    QCOMPARE(home.Labels(), (QStringList{"x.jpg", "Y.jpg", "z.jpg"}));
    // The sort keeps the selection on its item.
    home.Click(home.RowOf("z.jpg"));
    home.Run(cmd::kSortByDate);
    QCOMPARE(home.Labels(), (QStringList{"Y.jpg", "z.jpg", "x.jpg"}));
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{1});
    QVERIFY(home.Checked(cmd::kSortByDate));
    QVERIFY(!home.Checked(cmd::kSortByName));
  }

  // Numbered series sort by their numbers, by name and by subject; "Natural Sort" off gives the
  // byte order back at the next sort.
  void namesAndSubjectsOfASeriesSortByTheirNumbers() {
    ListHome home;
    const std::string a = home.Picture("part10.jpg"), b = home.Picture("Part2.jpg"),
                      c = home.Picture("part1.jpg");
    home.WriteCatalogue({Line(a, "img79 of 80", "g", 1, 1), Line(b, "img8 of 80", "g", 1, 2),
                         Line(c, "IMG10 of 80", "g", 1, 3)});
    home.Start();
    home.Run(cmd::kSortByName);
    QCOMPARE(home.Labels(), (QStringList{"part1.jpg", "Part2.jpg", "part10.jpg"}));
    home.Run(cmd::kSortBySubject);
    QCOMPARE(home.Labels(), (QStringList{"Part2.jpg", "part1.jpg", "part10.jpg"}));

    home.settings().Set(settings::kNaturalSort, 0);
    home.Run(cmd::kSortByName);
    QCOMPARE(home.Labels(), (QStringList{"part1.jpg", "part10.jpg", "Part2.jpg"}));
    home.Run(cmd::kRefresh);  // a rebuild sorts the same way
    QCOMPARE(home.Labels(), (QStringList{"part1.jpg", "part10.jpg", "Part2.jpg"}));
  }

  void columnWidthsComeFromTheSettingsAndGoBackThere() {
    ListHome home;
    home.settings().SetSettingInt(kMainWindow, settings::ColumnWidthName(2), 222);
    home.Start();
    QCOMPARE(home.list().detailsView()->columnWidth(2), 222);
    home.list().detailsView()->setColumnWidth(3, 150);
    home.Run(cmd::kThumbnails);  // leaving the details view saves them
    QCOMPARE(home.settings().GetSettingInt(kMainWindow, settings::ColumnWidthName(3), 0), 150);
    home.Run(cmd::kThumbnails);
    home.list().detailsView()->setColumnWidth(4, 99);
    home.End();  // and so does the end of a run in the details view
    QCOMPARE(home.settings().GetSettingInt(kMainWindow, settings::ColumnWidthName(4), 0), 99);
  }

  void theStartSelectsTheRememberedDirectoryAndTheEndSavesItWithTheMoveTargets() {
    ListHome home;
    const std::string other = home / "other";
    ::mkdir(other.c_str(), 0700);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(0), other);
    home.settings().SetSettingString(kGeneral, settings::DirMruName(1), home.dir());
    home.settings().Set(settings::kLastDirectory, home.dir());
    home.settings().SetSettingString(kGeneral, settings::MoveDirMruName(3), "/dl/target");
    home.Start(false);
    // The bar shows the remembered directory from the start, and the list lists it.
    QCOMPARE(DirectoryCombo(home.frame())->currentText(), QString::fromStdString(home.dir()));
    QCOMPARE(home.list().currentDirectory(), home.dir());
    QCOMPARE(home.list().moveTargets()[3], std::string("/dl/target"));
    home.list().moveTargets()[0] = "/dl/first";

    // Choosing the other directory in the bar lists that one.
    QSignalSpy chosen(home.frame().directoryBar(), &CDirectoryBar::directoryChosen);
    home.frame().directoryBar()->SelectDirectory(1, true);
    QCOMPARE(home.list().currentDirectory(), other);
    home.End();
    QCOMPARE(home.settings().Get(settings::kLastDirectory), other);
    QCOMPARE(home.settings().GetSettingString(kGeneral, settings::MoveDirMruName(0)),
             std::string("/dl/first"));
    QCOMPARE(home.settings().GetSettingString(kGeneral, settings::MoveDirMruName(3)),
             std::string("/dl/target"));
    // All ten are written, the empty ones too.
    std::string value = "unset";
    QCOMPARE(home.settings().ReadStringValue(kGeneral, settings::MoveDirMruName(9), value), 0);
    QCOMPARE(value, std::string());
  }

  void thisSessionOnlyListsWhatTheLastSessionDecoded() {
    ListHome home;
    const std::string old = home.Picture("old.jpg"), now = home.Picture("now.jpg");
    home.WriteCatalogue({Line(old, "s", "g", 1, 999), Line(now, "s", "g", 1, 1000)});
    home.settings().Set(settings::kSessionStartTime, 1000);
    home.Start();
    QCOMPARE(home.Labels().size(), 2);
    home.Run(cmd::kThisSessionOnly);
    QCOMPARE(home.Labels(), QStringList{"now.jpg"});  // decoded at the session's start: listed
    QVERIFY(home.Checked(cmd::kThisSessionOnly));
    QCOMPARE(home.settings().Get(settings::kThisSessionOnly), 1);
    home.Run(cmd::kThisSessionOnly);
    QCOMPARE(home.Labels().size(), 2);
  }

  void addEntryListsOneMoreAndTellsWhereItWentAfterTheSort() {
    ListHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.WriteCatalogue({Line(a, "s", "g", 1, 100), Line(b, "s", "g", 1, 300)});
    home.Start();
    Catalogue& catalogue = home.catalogue();
    const int middle = catalogue.AddRecordLine(home / "m.jpg,s,g,5,200,0");
    QCOMPARE(home.list().AddEntry(middle, false), 1);
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "m.jpg", "b.jpg"}));
    QCOMPARE(home.list().fileCount(), 3);
    // Another directory's picture only with force, which also passes the session filter.
    const int elsewhere = catalogue.AddRecordLine("/elsewhere/e.jpg,s,g,1,50,0");
    QCOMPARE(home.list().AddEntry(elsewhere, false), -1);
    home.settings().Set(settings::kSessionStartTime, 10000);
    home.list().SetSessionOnly(true, false);
    QCOMPARE(home.list().AddEntry(elsewhere, true), 0);
    QCOMPARE(home.list().fileCount(), 4);
  }

  void tagAndProtectMarkTheSelectedItems() {
    ListHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.WriteCatalogue({Line(a, "s", "g", 1, 1, 1), Line(b, "s", "g", 1, 2, 0)});
    home.Start();
    CPixmereView& list = home.list();
    QVERIFY(IsProtected(list, 0));
    QVERIFY(!home.Enabled(cmd::kSlideshowTagged));
    home.SelectRows({0, 1});
    QVERIFY(home.Enabled(cmd::kDelete));  // one of them is not protected
    home.Key(Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!IsProtected(list, 0));
    QVERIFY(IsProtected(list, 1));
    home.Click(1);
    QVERIFY(!home.Enabled(cmd::kDelete));
    home.Key(Qt::Key_T);  // a tagged protected item shows both marks
    QCOMPARE(list.MarksAt(1), kTagMark | kProtectMark);
    home.Key(Qt::Key_T);
    QCOMPARE(list.MarksAt(1), int(kProtectMark));
    // Protection is the entry's, and reaches images.txt; tags are the list's alone.
    home.Key(Qt::Key_T);
    home.Run(cmd::kRefresh);
    QVERIFY(home.CatalogueText().find(a + ",s,g,1,1,0") != std::string::npos);
    QVERIFY(home.CatalogueText().find(b + ",s,g,1,2,1") != std::string::npos);
    QVERIFY(!AnyTagged(list));
  }

  void enterAndDoubleClickOpenTheSelection() {
    ListHome home;
    home.Picture("a.jpg");
    home.Picture("b.jpg");
    testing::WriteFile(home / "c.txt", "notes");
    home.Start();
    std::vector<std::string> launched;
    ScopedDesktopOpener opener([&](const std::string& path) { launched.push_back(path); });
    std::vector<int> viewed;
    home.frame().document().SetImageViewOpener(
        [&](int position, int mode) { viewed.push_back(position * 10 + mode); });

    // The first picture goes to the image view; files before it that are no pictures go to
    // the desktop.
    home.Run(cmd::kSortByName);
    home.SelectRows({2, 0, 1});
    home.Key(Qt::Key_Return);
    QCOMPARE(viewed, std::vector<int>{0});
    QVERIFY(launched.empty());
    home.Click(2);
    QTest::mouseDClick(home.view()->viewport(), Qt::LeftButton, {},
                       home.view()->visualRect(home.list().model()->index(2, 0)).center());
    QCOMPARE(launched, std::vector<std::string>{home / "c.txt"});

    // With "External Viewer" on every selected file goes to the desktop.
    launched.clear();
    viewed.clear();
    home.settings().Set(settings::kExternalViewer, 1);
    home.SelectRows({0, 1, 2});
    home.Key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(launched, (std::vector<std::string>{home / "a.jpg", home / "b.jpg", home / "c.txt"}));
    QVERIFY(viewed.empty());
  }

  void theSlideShowsNeedAnImageViewToRunIn() {
    ListHome home;
    home.Picture("a.jpg");
    home.Start();
    QVERIFY(!home.Enabled(cmd::kSlideshowAll));
    std::vector<int> viewed;
    home.frame().document().SetImageViewOpener(
        [&](int position, int mode) { viewed.push_back(position * 10 + mode); });
    QVERIFY(home.Enabled(cmd::kSlideshowAll));
    QVERIFY(!home.Enabled(cmd::kSlideshowTagged));
    home.Key(Qt::Key_T);
    QVERIFY(home.Run(cmd::kSlideshowTagged));
    QVERIFY(home.Run(cmd::kSlideshowAll));
    QCOMPARE(viewed, (std::vector<int>{2, 1}));
  }

  void theContextMenuShowsItsItemsInOrderWithTheirRules() {
    ListHome home;
    const std::string a = home.Picture("a.jpg");
    home.WriteCatalogue({Line(a, "s", "g", 1, 1, 1)});
    home.Start();
    QStringList items;
    QMap<QString, bool> enabled;
    ModalAnswers answers;
    answers.Then([&](QWidget* popup) {
      test::ReadMenu(popup, items, enabled);
      test::ChooseMenuItem(popup, QStringLiteral("Protect"));
    });
    const QPoint at = home.view()->visualRect(home.list().model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, home.view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(home.view()->viewport(), &event);
    QCOMPARE(items, (QStringList{"&Undo\tCtrl+Z", "-", "Toggle &Image Mode\tEnter", "-", "Sort &By",
                                 "&Select All\tCtrl+A", "-", "Pro&tect\tCtrl+L", "Move...\tCtrl+M",
                                 "&Delete\tDel", "-", "Pr&operties...\tAlt+Enter"}));
    QVERIFY(!enabled["&Delete\tDel"]);  // the only item is protected
    QVERIFY(enabled["Pr&operties...\tAlt+Enter"]);
    // The chosen item ran: the picture is no longer protected.
    QVERIFY(!IsProtected(home.list(), 0));
  }

  void theTooltipShowsTheSubjectCutTo79Characters() {
    ListHome home;
    const std::string a = home.Picture("a.jpg");
    const std::string subject(100, 's');
    home.WriteCatalogue({Line(a, subject, "g", 1, 1)});
    home.Start();
    QAbstractItemView* view = home.view();
    const QPoint at = view->visualRect(home.list().model()->index(0, 0)).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString(79, u's'), 2000);
  }

  void theFirstIdleStepAsksForTheNewsreadersPictureOnce() {
    ListHome home;
    home.Start();
    RecordingView link;
    link.handled = {cmd::kShowImage};
    home.frame().SetNewsreaderLink(&link);
    home.frame().document().IdleWork(0);
    home.frame().document().IdleWork(1);
    test::RunPosted();
    QCOMPARE(link.executed, std::vector<int>{cmd::kShowImage});
    home.frame().SetNewsreaderLink(nullptr);
  }

  void theListAnswersTheNavigationQuestionsFromItsSelection() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) home.Picture(name);
    home.Start();
    home.Run(cmd::kSortByName);
    CPixmereView& list = home.list();
    home.SelectRows({1, 3});
    QCOMPARE(NextInSelection(list, 1), 3);
    QCOMPARE(PreviousInSelection(list, 3), 1);
    QCOMPARE(OrdinalInSelection(list, 3), 2);
    QCOMPARE(FirstSelected(list), 1);
    home.Click(1);
    FollowSelection(list, 1, 2);  // the image view stepped on
    QCOMPARE(list.SelectedPositions(), std::vector<int>{2});
    QCOMPARE(list.FocusedPosition(), 2);
    home.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list.SelectedCount(), 4);
    list.DeselectAll();
    QCOMPARE(list.SelectedCount(), 0);
    list.SelectItem(3);
    QCOMPARE(list.SelectedPositions(), std::vector<int>{3});
  }

  void thePrefetchWorkersStateRebuildsTheStatusText() {
    ListHome home;
    home.Picture("a.jpg");
    home.Start();
    home.frame().SetStatusText(QStringLiteral("something else"));
    home.frame().document().PrefetchStateChanged();
    QVERIFY(home.frame().statusText().startsWith("1 Files ("));
  }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
