// Deleting, moving and dragging out many pictures at once, in both arrangements: the list takes
// their items out in one step of its model (not one per picture, which costs a pass over the
// list each), and what is left (items, selection, focus, status) is what it would be had they
// gone one by one.

#include <QDrag>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSignalSpy>
#include <cstdio>

#include "base/browse_for_folder.h"
#include "commands/command_ids.h"
#include "frame/drag_loop.h"
#include "list/list_drag_drop.h"
#include "list/list_thumbnails.h"
#include "list_test_support.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::testing::Exists;

namespace {

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%04d.jpg", i);
  return name;
}

// The timing lines written while it lives.
class TimingLines {
 public:
  TimingLines() {
    lines_.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=true"));
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      if (context.category && QByteArray(context.category) == "pixmere.timing") lines_ << text;
    });
  }
  ~TimingLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QStringLiteral("pixmere.timing.debug=false"));
  }
  static QStringList lines() { return lines_; }

 private:
  static inline QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

// Every way the model can take rows out, counted.
class RemovalSteps {
 public:
  explicit RemovalSteps(QAbstractItemModel* model)
      : removed_(model, &QAbstractItemModel::rowsRemoved),
        layout_(model, &QAbstractItemModel::layoutChanged),
        reset_(model, &QAbstractItemModel::modelReset) {}
  int count() const { return static_cast<int>(removed_.count() + layout_.count() + reset_.count()); }

 private:
  QSignalSpy removed_;
  QSignalSpy layout_;
  QSignalSpy reset_;
};

// A directory of empty pictures p0000.jpg ... in the arrangement asked, sorted by name.
void StartWith(ListHome& home, int count, bool grid) {
  for (int i = 0; i < count; ++i) testing::WriteFile(home / Name(i), "");
  home.settings().Set(settings::kAskBeforeDelete, 0);
  home.settings().Set(settings::kAskBeforeMove, 0);
  home.settings().Set(settings::kShowThumbnails, grid ? 1 : 0);
  home.Start();
  home.Run(cmd::kSortByName);
  // No thumbnail being made while its picture goes (its .thu would be left behind).
  QTRY_COMPARE_WITH_TIMEOUT(home.list().thumbnails().askedCount(), 0, 10000);
}

QStringList Names(std::initializer_list<int> numbers) {
  QStringList names;
  for (const int i : numbers) names << QString::fromStdString(Name(i));
  return names;
}

QStringList SelectedLabels(ListHome& home) {
  QStringList labels;
  const QStringList all = home.Labels();
  for (const int position : home.list().SelectedPositions()) labels << all[position];
  return labels;
}

}  // namespace

class BatchRemovalTest : public QObject {
  Q_OBJECT

 private slots:
  void arrangements_data() {
    QTest::addColumn<bool>("grid");
    QTest::newRow("details") << false;
    QTest::newRow("grid") << true;
  }

  void selectAllAndDeleteTakesEveryItemInOneStep_data() { arrangements_data(); }
  void selectAllAndDeleteTakesEveryItemInOneStep() {
    QFETCH(bool, grid);
    ListHome home;
    StartWith(home, 3000, grid);
    QCOMPARE(home.list().fileCount(), 3000);
    home.Run(cmd::kSelectAll);
    const RemovalSteps steps(home.list().model());
    const TimingLines timing;
    home.Key(Qt::Key_Delete);
    QCOMPARE(steps.count(), 1);
    // Once the views have laid out what is left.
    QTRY_VERIFY_WITH_TIMEOUT(!timing.lines().filter(QStringLiteral("trashed ")).isEmpty(), 5000);
    const QString trashed = timing.lines().filter(QStringLiteral("trashed ")).first();
    QVERIFY2(trashed.endsWith(QStringLiteral(" files=3000 trash=1")), qPrintable(trashed));
    QCOMPARE(home.list().ItemCount(), 0);
    QCOMPARE(home.list().fileCount(), 0);
    QVERIFY(testing::NamesIn(home.dir()).empty());
    QVERIFY(home.frame().statusText().startsWith("0 Files"));
  }

  void aScatteredDeleteKeepsTheItemsSelectionAndFocusThatAreLeft_data() { arrangements_data(); }
  void aScatteredDeleteKeepsTheItemsSelectionAndFocusThatAreLeft() {
    QFETCH(bool, grid);
    ListHome home;
    StartWith(home, 12, grid);
    home.SelectRows({3});
    home.Run(cmd::kProtect);
    home.SelectRows({0, 2, 3, 5, 8, 11});  // the focus on the last one clicked
    const RemovalSteps steps(home.list().model());
    home.Key(Qt::Key_Delete);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(home.Labels(), Names({1, 3, 4, 6, 7, 9, 10}));
    for (const int gone : {0, 2, 5, 8, 11}) QVERIFY(!Exists(home / Name(gone)));
    // The protected one stays selected; the focus went to the nearest item above its own.
    QCOMPARE(SelectedLabels(home), Names({3, 10}));
    QCOMPARE(home.list().FocusedPosition(), 6);
    QCOMPARE(home.list().fileCount(), 7);
    QVERIFY(home.frame().statusText().startsWith("7 Files"));
    // What the list shows is what its items are: each row still names its own picture.
    for (int position = 0; position < home.list().ItemCount(); ++position)
      QCOMPARE(QString::fromStdString(home.catalogue().entry(home.list().EntryIndexAt(position)).path),
               QString::fromStdString(home / home.Labels()[position].toStdString()));
  }

  void theFocusGoesBelowWhenNothingIsLeftAboveIt() {
    ListHome home;
    StartWith(home, 6, false);
    home.SelectRows({2, 4, 0});
    home.Key(Qt::Key_Delete);
    QCOMPARE(home.Labels(), Names({1, 3, 5}));
    QCOMPARE(home.list().FocusedPosition(), 0);
    QCOMPARE(SelectedLabels(home), Names({1}));
  }

  void aMoveOfScatteredPicturesTakesTheirItemsInOneStep_data() { arrangements_data(); }
  void aMoveOfScatteredPicturesTakesTheirItemsInOneStep() {
    QFETCH(bool, grid);
    ListHome home;
    const std::string target = home / "moved";
    ::mkdir(target.c_str(), 0700);
    StartWith(home, 8, grid);
    // One that cannot go: a file of its name is at the target.
    testing::WriteFile(target + "/" + Name(5), "there already");
    home.SelectRows({1, 3, 5, 6});
    ScopedFolderPicker picker(
        [&](QWidget*, const QString&, const std::string&) -> std::optional<std::string> { return target; });
    QString message;
    test::ModalAnswers answers;
    answers.Then(test::Message(message));
    const RemovalSteps steps(home.list().model());
    home.Key(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(answers.done());
    QCOMPARE(message, QStringLiteral("One or more of the selected files could not be moved"));
    QCOMPARE(steps.count(), 1);
    QCOMPARE(home.Labels(), Names({0, 2, 4, 5, 7}));
    for (const int moved : {1, 3, 6}) QVERIFY(Exists(target + "/" + Name(moved)));
    QVERIFY(home.frame().statusText().startsWith("5 Files"));
  }

  void theCheckAfterADragOutTakesTheItemsThatLeftInOneStep() {
    ListHome home;
    StartWith(home, 6, false);
    home.SelectRows({0, 2, 4});
    ListDragDrop& drag = home.list().dragDrop();
    drag.checkDelay = std::chrono::milliseconds(0);
    const std::string away = home / "away";
    ::mkdir(away.c_str(), 0700);
    ScopedDragLoop target([&](QDrag* real, Qt::DropActions, Qt::DropAction) {
      for (const QUrl& url : real->mimeData()->urls()) {
        const std::string path = url.toLocalFile().toStdString();
        ::rename(path.c_str(), (away + "/" + path.substr(path.rfind('/') + 1)).c_str());
      }
      return Qt::MoveAction;
    });
    const RemovalSteps steps(home.list().model());
    QAbstractItemView* view = home.view();
    const QPoint from = view->visualRect(home.list().model()->index(4, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    for (const QPoint step : {QPoint(2, 2), QPoint(40, 40)}) {
      QMouseEvent move(QEvent::MouseMove, from + step, view->viewport()->mapToGlobal(from + step),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
    }
    QTRY_COMPARE_WITH_TIMEOUT(home.Labels(), Names({1, 3, 5}), 2000);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(home.list().fileCount(), 3);
  }
};

QTEST_MAIN(BatchRemovalTest)
#include "batch_removal_test.moc"
