// New pictures in the real window: bold labels in both arrangements until a picture is painted
// in the image view, the "New" order, Next New Picture (N) in the list and in the image view,
// Mark All as Seen, the seen state on disk across runs, through a rename and a delete, and a
// seen-state file held by a second browser.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFont>

#include "catalogue/seen_state.h"
#include "commands/command_ids.h"
#include "list/file_operations.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::Confirmation;
using pixmere::test::ModalAnswers;
using pixmere::test::ViewerHome;

namespace {

bool Bold(ViewerHome& home, const QString& label) {
  const int row = home.RowOf(label);
  if (row < 0) return false;
  const QVariant font = home.list().model()->index(row, 0).data(Qt::FontRole);
  return font.isValid() && font.value<QFont>().bold();
}

QStringList BoldLabels(ViewerHome& home) {
  QStringList bold;
  for (const QString& label : home.Labels())
    if (Bold(home, label)) bold << label;
  return bold;
}

QString FocusedLabel(ViewerHome& home) {
  const int row = home.list().FocusedPosition();
  return row < 0 ? QString() : home.list().model()->LabelOf(row);
}

std::string SeenFile(ViewerHome& home) {
  return home.programDirectory() + SeenState::kFileName;
}

void BackToTheList(ViewerHome& home) {
  home.ViewKey(Qt::Key_Escape);
  home.Settle();
  QVERIFY(!home.view());
}

}  // namespace

class NewPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void aPictureIsNewUntilPaintedAndStaysSeenInTheNextRun() {
    ViewerHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    // Found by the scan, never shown: new, in the details view and in the grid.
    QCOMPARE(BoldLabels(home), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    home.Run(cmd::kThumbnails);
    QCOMPARE(BoldLabels(home), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    home.Run(cmd::kThumbnails);

    home.Open(home.RowOf("b.jpg"));
    QVERIFY(home.view());
    BackToTheList(home);
    QCOMPARE(BoldLabels(home), (QStringList{"a.jpg", "c.jpg"}));

    // N goes to the next new picture after the focused one, round to the top.
    QCOMPARE(FocusedLabel(home), QStringLiteral("b.jpg"));
    home.Key(Qt::Key_N);
    QCOMPARE(FocusedLabel(home), QStringLiteral("c.jpg"));
    QCOMPARE(home.list().SelectedCount(), 1);
    home.Key(Qt::Key_N);
    QCOMPARE(FocusedLabel(home), QStringLiteral("a.jpg"));

    // The "New" order: the new ones first.
    QVERIFY(home.Run(cmd::kSortByNew));
    QVERIFY(home.Checked(cmd::kSortByNew));
    QCOMPARE(home.Labels().last(), QStringLiteral("b.jpg"));
    QCOMPARE(home.settings().Get(settings::kSortColumn), 5);
    home.End();

    // The file holds what was seen; images.txt is as it would be without it.
    SeenState seen(SeenFile(home));
    QVERIFY(seen.IsSeen(home / "b.jpg"));
    QVERIFY(!seen.IsSeen(home / "a.jpg"));
    QVERIFY(home.CatalogueText().find("seen") == std::string::npos);
  }

  void nextNewInTheImageViewAndMarkAllAsSeen() {
    ViewerHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) home.Picture(name);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    home.ViewKey(Qt::Key_N);
    home.Settle();
    QCOMPARE(home.view()->currentPosition(), 1);
    // c is made seen behind the view's back (another run): N passes over it.
    home.frame().document().MarkSeen(home / "c.jpg");
    home.ViewKey(Qt::Key_N);
    home.Settle();
    QCOMPARE(home.view()->currentPosition(), 3);
    BackToTheList(home);
    QCOMPARE(BoldLabels(home), QStringList{});

    // Mark All as Seen, from the Pixmere menu.
    home.Picture("e.jpg");
    home.Run(cmd::kRefresh);
    QCOMPARE(BoldLabels(home), QStringList{"e.jpg"});
    QVERIFY(home.Enabled(cmd::kMarkAllSeen));
    QVERIFY(home.Run(cmd::kMarkAllSeen));
    QCOMPARE(BoldLabels(home), QStringList{});
    home.Click(0);
    home.Key(Qt::Key_N);  // nothing new: the selection stays
    QCOMPARE(FocusedLabel(home), QStringLiteral("a.jpg"));
  }

  void theSeenStateFollowsARenameAndGoesWithADelete() {
    ViewerHome home;
    for (const char* name : {"a.jpg", "b.jpg"}) home.Picture(name);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(home.RowOf("a.jpg"));
    BackToTheList(home);
    home.list().fileOperations().RenameFromLabel(home.RowOf("a.jpg"), QStringLiteral("z.jpg"));
    QStringList labels = home.Labels();
    labels.sort();
    QCOMPARE(labels, (QStringList{"b.jpg", "z.jpg"}));
    QCOMPARE(BoldLabels(home), QStringList{"b.jpg"});
    QVERIFY(home.frame().document().seen().IsSeen(home / "z.jpg"));
    QVERIFY(!home.frame().document().seen().IsSeen(home / "a.jpg"));

    home.Click(home.RowOf("z.jpg"));
    ModalAnswers answers;
    answers.Then(Confirmation(CConfirmDlg::kYes));
    home.Key(Qt::Key_Delete);
    QTRY_VERIFY(answers.done());
    QCOMPARE(home.Labels(), QStringList{"b.jpg"});
    QVERIFY(!home.frame().document().seen().IsSeen(home / "z.jpg"));
    home.End();
    QCOMPARE(SeenState(SeenFile(home)).seenCount(), size_t{0});
  }

  void aSeenFileHeldByASecondBrowserIsOnlyRead() {
    ViewerHome home;
    for (const char* name : {"a.jpg", "b.jpg"}) home.Picture(name);
    home.settings().Set(settings::kSortColumn, 0);
    SeenState(SeenFile(home)).MarkSeen(home / "a.jpg");
    const int held = ::open(SeenFile(home).c_str(), O_RDWR);
    QVERIFY(::flock(held, LOCK_EX | LOCK_NB) == 0);

    // What the program says on stderr while it starts.
    const std::string said = home.programDirectory() + "stderr.txt";
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int into = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(into, 2);
    home.StartViewer();
    home.Open(home.RowOf("b.jpg"));
    BackToTheList(home);
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(into);
    ::close(savedStderr);

    // It shows what the file holds and keeps what is seen now for this run.
    QCOMPARE(BoldLabels(home), QStringList{});
    QVERIFY(home.frame().document().seen().memoryOnly());
    const QString text = QString::fromStdString(testing::ReadFile(said));
    QCOMPARE(text.count(QStringLiteral("in use by another browser")), 1);
    home.End();
    ::close(held);
    QVERIFY(!SeenState(SeenFile(home)).IsSeen(home / "b.jpg"));
    QVERIFY(SeenState(SeenFile(home)).IsSeen(home / "a.jpg"));
  }
};

QTEST_MAIN(NewPicturesTest)
#include "new_pictures_test.moc"
