// Slide shows in the real window: the full-screen frame and the bars it gives back, the ticks of
// both shows with and without looping and their end, the keys within a show, the timer's period,
// the shown line of every tick, and the show going on under dialogs and popup menus.

#include <QElapsedTimer>
#include <QMenuBar>
#include <QScreen>

#include "commands/command_ids.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::ModalAnswers;
using pixmere::test::TimingLines;
using pixmere::test::ViewerHome;

namespace {

// a.jpg to the count's letter, in name order.
void Pictures(ViewerHome& home, int count) {
  for (int i = 0; i < count; ++i) home.Picture(std::string(1, static_cast<char>('a' + i)) + ".jpg", 200, 150);
  home.settings().Set(settings::kSortColumn, 0);
}

// Tags the rows as the user does: a click on the first, Ctrl+clicks on the others, then T.
void Tag(ViewerHome& home, const QList<int>& rows) {
  for (int i = 0; i < rows.size(); ++i) home.Click(rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
  home.Key(Qt::Key_T);
}

// Right-click in the image view: its popup menu opens on the release.
void RightClick(ViewerHome& home) {
  QTest::mousePress(home.view()->viewport(), Qt::RightButton, {}, QPoint(30, 30));
  QTest::mouseRelease(home.view()->viewport(), Qt::RightButton, {}, QPoint(30, 30));
}

}  // namespace

class SlideShowTest : public QObject {
  Q_OBJECT

 private slots:
  // Over the whole screen, the screen is the view area: a large picture is fitted to it whole.
  void aFullScreenShowFitsALargePictureToTheScreen() {
    ViewerHome home;
    home.Picture("a.jpg", 4000, 3000);
    home.Picture("b.jpg", 300, 200);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();
    const QSize screen = home.frame().screen()->geometry().size();
    const QSize scaled(home.view()->Scaled()->width, home.view()->Scaled()->height);
    QVERIFY(scaled.width() <= screen.width() && scaled.height() <= screen.height());
    QVERIFY(scaled.width() == screen.width() || scaled.height() == screen.height());
    // Centred: black on neither side of the long edge.
    const QImage shown = home.Shown();
    QVERIFY(qRed(shown.pixel(shown.width() / 2, 1)) > 150 || qRed(shown.pixel(1, shown.height() / 2)) > 150);
    home.clock.Tick();
    home.Settle();
    QCOMPARE(home.view()->zoom(), 1.0);  // a small one is never enlarged
  }

  void aFullScreenShowGivesBackTheBarsAsTheyWere_data() {
    QTest::addColumn<bool>("toolBar");
    QTest::addColumn<bool>("statusBar");
    QTest::addColumn<bool>("escape");  // else the show ends by itself after the last picture
    QTest::newRow("both bars, to the end") << true << true << false;
    QTest::newRow("no toolbar, Escape") << false << true << true;
    QTest::newRow("no status bar, to the end") << true << false << false;
    QTest::newRow("neither, Escape") << false << false << true;
  }

  void aFullScreenShowGivesBackTheBarsAsTheyWere() {
    QFETCH(bool, toolBar);
    QFETCH(bool, statusBar);
    QFETCH(bool, escape);
    ViewerHome home;
    Pictures(home, 2);
    home.StartViewer();
    CMainFrame& frame = home.frame();
    if (!toolBar) QVERIFY(home.Run(cmd::kViewToolbar));
    if (!statusBar) QVERIFY(home.Run(cmd::kViewStatusBar));
    test::RunPosted();
    QCOMPARE(frame.IsToolBarVisible(), toolBar);
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();

    // The window manager's full-screen state over the whole screen, no menu and no bars.
    QVERIFY(frame.windowState() & Qt::WindowFullScreen);
    QCOMPARE(frame.geometry(), frame.screen()->geometry());
    QVERIFY(frame.menuBar()->isHidden());
    QVERIFY(!frame.IsToolBarVisible() && !frame.IsStatusBarVisible());
    QVERIFY(home.clock.running());
    // The picture centred on black, without scroll bars; its keys still work.
    const QImage shown = home.Shown();
    QCOMPARE(shown.size(), frame.screen()->geometry().size());
    QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::black));
    QVERIFY(qRed(shown.pixel(shown.width() / 2, shown.height() / 2)) > 150);
    QCOMPARE(shown.pixelColor(shown.width() / 2 - 105, shown.height() / 2), QColor(Qt::black));
    QVERIFY(!home.view()->verticalScrollBar()->isVisible());

    if (escape) {
      home.ViewKey(Qt::Key_Escape);
    } else {
      home.clock.Tick();
      home.Settle();
      QVERIFY(home.view());
      home.clock.Tick();  // after the last: image mode closes from the event loop
    }
    test::RunPosted();
    QVERIFY(!home.view());
    QVERIFY(!home.clock.running());
    QVERIFY(!(frame.windowState() & Qt::WindowFullScreen));
    QVERIFY(!frame.menuBar()->isHidden());
    QCOMPARE(frame.IsToolBarVisible(), toolBar);
    QCOMPARE(frame.IsStatusBarVisible(), statusBar);
    QCOMPARE(frame.windowTitle(), QStringLiteral("Zembrant Image Pixmere"));
  }

  void ticksWalkTheShow_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("tagged");
    QTest::addColumn<int>("selected");  // -1: none
    QTest::addColumn<bool>("loop");
    // The position shown at the start and after each tick ('*': the worker's picture was taken),
    // "end" where image mode closed.
    QTest::addColumn<QString>("walk");
    const int all = cmd::kSlideshowAll;
    const int tagged = cmd::kSlideshowTagged;
    QTest::newRow("all: to the last, then the end")
        << all << 3 << QList<int>{} << -1 << false << "0 1* 2* end";
    QTest::newRow("all from the selected picture") << all << 5 << QList<int>{} << 3 << false << "3 4* end";
    // At the last the workers turn back, and have the first after the wrap decoded too.
    QTest::newRow("all, looping") << all << 3 << QList<int>{} << -1 << true << "0 1* 2* 0* 1*";
    QTest::newRow("all of one picture") << all << 1 << QList<int>{} << -1 << false << "0 end";
    QTest::newRow("all of one picture, looping") << all << 1 << QList<int>{} << -1 << true << "0 0 0";
    QTest::newRow("tagged: only those") << tagged << 6 << QList<int>{1, 3, 4} << -1 << false << "1 3* 4* end";
    QTest::newRow("tagged, looping") << tagged << 6 << QList<int>{1, 4} << -1 << true << "1 4* 1* 4*";
  }

  void ticksWalkTheShow() {
    QFETCH(int, command);
    QFETCH(int, count);
    QFETCH(QList<int>, tagged);
    QFETCH(int, selected);
    QFETCH(bool, loop);
    QFETCH(QString, walk);
    TimingLines timing;
    ViewerHome home;
    Pictures(home, count);
    home.settings().Set(settings::kFullScreen, 0);
    home.settings().Set(settings::kContinuousLoop, loop ? 1 : 0);
    home.StartViewer();
    if (!tagged.isEmpty()) Tag(home, tagged);
    if (selected >= 0) home.Click(selected);
    QVERIFY(home.Run(command));
    home.Settle();
    const QStringList steps = walk.split(' ');
    for (int i = 0; i < steps.size(); ++i) {
      const QString& step = steps[i];
      if (i > 0) {
        timing.Clear();
        QElapsedTimer elapsed;
        elapsed.start();
        home.clock.Tick();
        home.Settle();
        test::RunPosted();
        if (step == QLatin1String("end")) {
          QVERIFY2(!home.view(), qPrintable(step));
          QVERIFY(timing.Of("shown").isEmpty());
          QVERIFY(!home.clock.running());
          break;
        }
        // The tick's line, its wait within the time the tick and the paint took.
        const QStringList lines = timing.Of("shown");
        QCOMPARE(lines.size(), 1);
        const double wait = TimingLines::Field(lines[0], "wait").toDouble();
        QVERIFY2(wait >= 0 && wait <= elapsed.nsecsElapsed() / 1e6, qPrintable(lines[0]));
        QCOMPARE(TimingLines::Field(lines[0], "prefetched"), step.endsWith('*') ? "1" : "0");
      }
      QVERIFY2(home.view(), qPrintable(step));
      const int position = QString(step).remove('*').toInt();
      QCOMPARE(home.view()->currentPosition(), position);
      // The status line counts within the show.
      const int ordinal = tagged.isEmpty() ? position + 1 : static_cast<int>(tagged.indexOf(position)) + 1;
      const int total = tagged.isEmpty() ? count : static_cast<int>(tagged.size());
      QVERIFY2(home.Status().startsWith(QStringLiteral("%1/%2 ").arg(ordinal).arg(total)),
               qPrintable(home.Status()));
    }
    if (home.view()) QCOMPARE(home.clock.starts(), 1);
  }

  void theKeysStepWithinTheShowWithoutRestartingIt() {
    ViewerHome home;
    Pictures(home, 6);
    home.settings().Set(settings::kFullScreen, 0);
    home.StartViewer();
    Tag(home, {0, 2, 4, 5});
    QVERIFY(home.Run(cmd::kSlideshowTagged));
    home.Settle();
    home.ViewKey(Qt::Key_PageDown);
    QCOMPARE(home.view()->currentPosition(), 2);
    home.clock.Tick();
    QCOMPARE(home.view()->currentPosition(), 4);
    home.ViewKey(Qt::Key_End);
    QCOMPARE(home.view()->currentPosition(), 5);
    home.ViewKey(Qt::Key_Home);
    QCOMPARE(home.view()->currentPosition(), 0);
    home.clock.Tick();
    QCOMPARE(home.view()->currentPosition(), 2);
    QCOMPARE(home.clock.starts(), 1);
    QVERIFY(home.clock.running());
  }

  void theTimerRunsAtFrameSeconds_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("periodMs");
    QTest::newRow("the default") << -1 << 5000;
    QTest::newRow("two seconds") << 2 << 2000;
    QTest::newRow("the longest the sheet takes") << 999 << 999000;
    // Below one second the timer would fire without pause.
    QTest::newRow("zero: one second") << 0 << 1000;
    QTest::newRow("negative: one second") << -7 << 1000;
  }

  void theTimerRunsAtFrameSeconds() {
    QFETCH(int, stored);
    QFETCH(int, periodMs);
    ViewerHome home;
    Pictures(home, 2);
    home.settings().Set(settings::kFullScreen, 0);
    if (stored != -1) home.settings().Set(settings::kFrameSeconds, stored);
    home.StartViewer();
    QVERIFY(home.Run(cmd::kSlideshowAll));
    QVERIFY(home.clock.running());
    QCOMPARE(home.clock.periodMs(), periodMs);
  }

  void theShowGoesOnUnderDialogsAndPopupMenus() {
    ViewerHome home;
    Pictures(home, 4);
    home.settings().Set(settings::kFullScreen, 0);
    home.StartViewer();
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();
    int under = -1;
    ModalAnswers answers;
    answers
        .Then([&](QWidget* popup) {
          home.clock.Tick();
          under = home.view()->currentPosition();
          popup->close();
        })
        .Then([&](QWidget* sheet) {
          home.clock.Tick();
          under = home.view()->currentPosition();
          sheet->close();
        });
    RightClick(home);
    QCOMPARE(under, 1);
    QVERIFY(home.Run(cmd::kOptions));
    QVERIFY(answers.done());
    QCOMPARE(under, 2);
    QCOMPARE(home.view()->currentPosition(), 2);
    QCOMPARE(answers.unexpected(), 0);
  }

  void theProgramsOwnTimerTicksUnderAPopupMenu() {
    // One real period of a second, bounded: the menu is closed by the tick or after 5 seconds.
    ViewerHome home;
    Pictures(home, 3);
    home.settings().Set(settings::kFullScreen, 0);
    home.settings().Set(settings::kFrameSeconds, 1);
    home.realClock = true;
    home.StartViewer();
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();
    int under = -1;
    ModalAnswers answers;
    answers.Then([&](QWidget* popup) {
      QTRY_VERIFY_WITH_TIMEOUT(home.view()->currentPosition() == 1, 5000);
      under = home.view()->currentPosition();
      popup->close();
    });
    RightClick(home);
    QVERIFY(answers.done());
    QCOMPARE(under, 1);
  }
};

QTEST_MAIN(SlideShowTest)
#include "slide_show_test.moc"
