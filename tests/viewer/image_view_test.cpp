// The image view driven for real: walking the list with the keys in each of its scopes, decoding
// ahead and its timing lines, pictures that fail, zoom and the window fitted in a fixed work area,
// scrolling, drawing, held keys, and a list that changes under the view.

#include <dirent.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <condition_variable>
#include <mutex>

#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/command_router.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::TimingLines;
using pixmere::test::ViewerHome;

namespace {

// Pictures named a.jpg, b.jpg, ... in name order.
void Pictures(ViewerHome& home, int count, int width = 40, int height = 30) {
  for (int i = 0; i < count; ++i)
    home.Picture(std::string(1, static_cast<char>('a' + i)) + ".jpg", width, height);
  home.settings().Set(settings::kSortColumn, 0);
}

Qt::Key KeyOf(QChar c) {
  switch (c.unicode()) {
    case 'D':
      return Qt::Key_PageDown;
    case 'U':
      return Qt::Key_PageUp;
    case 'S':
      return Qt::Key_Space;
    case 'B':
      return Qt::Key_Backspace;
    case 'H':
      return Qt::Key_Home;
    default:
      return Qt::Key_End;
  }
}

QWidget* Pane(CImageView* view) {
  return view->parentWidget();
}

// The region a widget's paints covered while this lives.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void theKeysWalkTheScopeOfTheSelection_data() {
    QTest::addColumn<QList<int>>("selected");
    // Each step: a key (D PgDn, U PgUp, S Space, B Backspace, H Home, E End), the position
    // shown afterwards and the status line's count.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("one selected: the whole list")
        << QList<int>{1} << QStringList{"D 2 3/5", "D 3 4/5", "E 4 5/5", "D 4 5/5",
                                        "H 0 1/5", "U 0 1/5", "S 1 2/5", "B 0 1/5"};
    QTest::newRow("three selected: only those")
        << QList<int>{0, 2, 4} << QStringList{"D 2 2/3", "D 4 3/3", "D 4 3/3", "H 0 1/3",
                                              "E 4 3/3", "U 2 2/3", "B 0 1/3", "U 0 1/3"};
  }

  void theKeysWalkTheScopeOfTheSelection() {
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, steps);
    ViewerHome home;
    Pictures(home, 5);
    home.StartViewer();
    home.SelectRows(std::initializer_list<int>{});
    for (int i = 0; i < selected.size(); ++i)
      home.Click(selected[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    home.Key(Qt::Key_Return);
    home.Settle();
    QVERIFY(home.view());
    QCOMPARE(home.view()->currentPosition(), selected.front());
    for (const QString& step : steps) {
      const QStringList parts = step.split(' ');
      home.ViewKey(KeyOf(parts[0][0]));
      QCOMPARE(home.view()->currentPosition(), parts[1].toInt());
      QVERIFY2(home.Status().startsWith(parts[2] + ' '), qPrintable(step + ": " + home.Status()));
      // Found by the scan, the pictures have no subject.
      QCOMPARE(home.frame().windowTitle(),
               QStringLiteral("Zembrant Image Pixmere [%1.jpg -- ]").arg(QChar('a' + parts[1].toInt())));
    }
    // A walk within the selection leaves the selection as it was.
    if (selected.size() > 1) QCOMPARE(home.list().SelectedCount(), static_cast<int>(selected.size()));
    // Next and Previous are disabled at their ends.
    home.ViewKey(Qt::Key_End);
    QVERIFY(!home.Enabled(cmd::kNext) && home.Enabled(cmd::kPrevious));
    QVERIFY(home.Run(cmd::kFirst));
    QVERIFY(!home.Enabled(cmd::kPrevious) && home.Enabled(cmd::kNext));
  }

  void theNextPictureIsDecodedAheadInTheWalkingDirection() {
    TimingLines timing;
    ViewerHome home;
    Pictures(home, 4, 400, 300);
    home.StartViewer();
    home.Open(0);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp}) {
      home.ViewKey(key);
      home.Settle();
    }
    const QStringList shown = timing.Of("shown");
    QCOMPARE(shown.size(), 5);
    QStringList walk;
    for (const QString& line : shown) {
      walk << TimingLines::Field(line, "position") + ":" + TimingLines::Field(line, "prefetched");
      QVERIFY(TimingLines::Field(line, "wait").toDouble() >= 0);
      QVERIFY(!TimingLines::Field(line, "at").isEmpty() && !TimingLines::Field(line, "ms").isEmpty());
    }
    // Each step takes a picture decoded ahead: forward the ones in the walking direction, and
    // turning back the one kept decoded behind, after which the walk ahead goes backwards.
    QCOMPARE(walk, (QStringList{"0:0", "1:1", "2:1", "1:1", "0:1"}));
    QCOMPARE(TimingLines::Field(shown[2], "path"), QString::fromStdString(home / "c.jpg"));
    QVERIFY(home.view()->forward());  // turned at the first picture
  }

  void theStatusLineTellsWhileTheWorkerDecodes() {
    // The worker's decode waits until the test lets it go (at the latest as the test ends).
    struct Gate {
      std::mutex lock;
      std::condition_variable changed;
      bool open = false;
      void Open() {
        {
          std::lock_guard<std::mutex> guard(lock);
          open = true;
        }
        changed.notify_all();
      }
      void Wait() {
        std::unique_lock<std::mutex> wait(lock);
        changed.wait(wait, [this] { return open; });
      }
    } gate;
    ViewerHome home;
    struct OpenAtTheEnd {
      Gate& gate;
      ~OpenAtTheEnd() { gate.Open(); }
    } openAtTheEnd{gate};  // before the home stops its worker
    Pictures(home, 3);
    // The picture shown decodes at once; the ones ahead wait.
    home.StartViewer([&](const std::string& path, const DecodeRequest& request, std::string* error) {
      if (!path.ends_with("/a.jpg")) gate.Wait();
      return LoadPicture(path, error, request);
    });
    home.Open(0, false);
    QTRY_VERIFY_WITH_TIMEOUT(home.worker().IsBusy(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(home.Status(), QStringLiteral("1/3 (pre-fetching...) a.jpg -- "), 5000);
    gate.Open();
    home.Settle();
    QCOMPARE(home.Status(), QStringLiteral("1/3 a.jpg -- "));
  }

  void aPictureThatFailsShowsItsErrorAndTheWalkGoesOn() {
    ViewerHome home;
    home.Picture("a.jpg", 400, 300);
    testing::WriteFile(home / "b.jpg", "not a picture at all");
    home.Picture("c.jpg", 400, 300);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);  // the worker fails on b.jpg meanwhile
    home.ViewKey(Qt::Key_PageDown);
    home.Settle();
    CImageView* view = home.view();
    QVERIFY(!view->picture());
    const QString error =
        QStringLiteral("Error loading the file %1").arg(QString::fromStdString(home / "b.jpg"));
    QCOMPARE(QString::fromStdString(view->errorText()), error);
    QVERIFY(home.frame().windowTitle().startsWith("Zembrant Image Pixmere [b.jpg -- "));
    QVERIFY(!home.Enabled(cmd::kHalftone));
    QVERIFY(home.Run(cmd::kSpawnWindow));
    QVERIFY(home.pictureWindows()->windows().empty());
    // Black text on white from (10, 10).
    const QImage shown = home.Shown();
    QCOMPARE(shown.pixelColor(3, 3), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(Qt::white));
    int dark = 0;
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 200; ++x) dark += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY(dark > 20);
    home.ViewKey(Qt::Key_PageDown);
    QVERIFY(home.view()->picture());
    QVERIFY(home.view()->errorText().empty());
  }

  void zoomRefitsTheWindowInTheWorkArea() {
    ViewerHome home;                                      // a work area of 1200 x 900
    home.settings().Set(settings::kFitLargePictures, 0);  // large pictures at 100%, scrolled
    home.Picture("a.jpg", 400, 300);
    home.Picture("b.jpg", 300, 2000);
    home.Picture("c.jpg", 3000, 2500);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    CMainFrame& frame = home.frame();
    // The pane is the scaled picture + 4 by + 2, whatever the window's bars take.
    QCOMPARE(Pane(view)->size(), QSize(404, 302));
    test::RunPosted();
    QVERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
    home.ViewKey(Qt::Key_Plus);
    QCOMPARE(view->Scaled()->width, 440);
    QCOMPARE(Pane(view)->size(), QSize(444, 332));
    home.ViewKey(Qt::Key_Minus);
    QCOMPARE(view->zoom(), 1.0);
    QCOMPARE(Pane(view)->size(), QSize(404, 302));

    // Taller than the work area: the work area less 5, and room for the vertical bar.
    home.ViewKey(Qt::Key_PageDown);
    test::RunPosted();  // the scroll bars show and hide from the event loop
    const int extent =
        view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    QCOMPARE(frame.frameGeometry().height(), 895);
    QCOMPARE(Pane(view)->width(), 304 + extent);
    QVERIFY(view->verticalScrollBar()->isVisible() && !view->horizontalScrollBar()->isVisible());
    home.ViewKey(Qt::Key_Down);
    QCOMPARE(view->verticalScrollBar()->value(), 30);

    // Larger both ways: the whole work area less 5, scrolled by 30 pixels a line.
    home.ViewKey(Qt::Key_PageDown);
    test::RunPosted();
    QCOMPARE(frame.frameGeometry().size(), QSize(1195, 895));
    QVERIFY(view->verticalScrollBar()->isVisible() && view->horizontalScrollBar()->isVisible());
    home.ViewKey(Qt::Key_Right);
    home.ViewKey(Qt::Key_Right);
    QCOMPARE(view->horizontalScrollBar()->value(), 60);
    // Each new picture starts at the top left, painted whole (nothing of the old one scrolled in),
    // here the one behind, decoded ahead.
    home.Settle();
    PaintedRegion painted(*view->viewport());
    home.ViewKey(Qt::Key_PageUp);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    test::RunPosted();
    QCOMPARE(painted.region, QRegion(view->viewport()->rect()));
  }

  // A picture larger than the window can be is shown whole at the largest zoom that fits, without
  // scroll bars; 1 and 0 go to 100% and back, the steps go from the zoom shown, and the status
  // line and the timing line tell the zoom.
  void aLargePictureIsShownWholeAndTheZoomKeysKeepTheCentre() {
    ViewerHome home;  // a work area of 1200 x 900
    home.Picture("a.jpg", 400, 300);
    home.Picture("b.jpg", 4000, 3000);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    TimingLines timing;
    home.Open(1);
    CImageView* view = home.view();
    CMainFrame& frame = home.frame();
    test::RunPosted();
    QVERIFY(view->zoomFitted());
    const double fitted = view->zoom();
    QVERIFY(fitted < 0.3);
    QVERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
    QVERIFY(frame.frameGeometry().width() <= 1195 && frame.frameGeometry().height() <= 895);
    // As large as the work area lets it be: one side meets the window's edge less the margins.
    const QSize pane = Pane(view)->size();
    QVERIFY2(view->Scaled()->width == pane.width() - 4 || view->Scaled()->height == pane.height() - 2,
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(view->Scaled()->width)
                            .arg(view->Scaled()->height)
                            .arg(pane.width())
                            .arg(pane.height())));
    QVERIFY(frame.frameGeometry().height() == 895 || frame.frameGeometry().width() == 1195);
    const QString percent = QStringLiteral("(%1%)").arg(qRound(fitted * 100));
    QVERIFY2(home.Status().endsWith(percent), qPrintable(home.Status()));
    QVERIFY(!timing.Of("shown").isEmpty());
    QCOMPARE(TimingLines::Field(timing.Of("shown").last(), "zoom"), QString::number(qRound(fitted * 100)));

    // 1: the picture's own pixels, with the point at the view's centre kept there.
    home.ViewKey(Qt::Key_1);
    test::RunPosted();
    QCOMPARE(view->zoom(), 1.0);
    QVERIFY(!view->zoomFitted());
    QVERIFY(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible());
    const QPoint centre = view->viewport()->rect().center();
    const auto shownAtCentre = [&] {
      return QPointF((view->horizontalScrollBar()->value() + centre.x()) / view->zoom(),
                     (view->verticalScrollBar()->value() + centre.y()) / view->zoom());
    };
    const QPointF middle = shownAtCentre();
    QVERIFY2(std::abs(middle.x() - 2000) < 8 && std::abs(middle.y() - 1500) < 8,
             qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
    QVERIFY2(!home.Status().contains(u'%'), qPrintable(home.Status()));
    // Scrolled away, Enlarge keeps the point at the centre too.
    home.ViewKey(Qt::Key_Down);
    home.ViewKey(Qt::Key_Right);
    const QPointF before = shownAtCentre();
    home.ViewKey(Qt::Key_Plus);
    QCOMPARE(view->zoom(), 1.1);
    const QPointF after = shownAtCentre();
    QVERIFY(std::abs(after.x() - before.x()) < 2 && std::abs(after.y() - before.y()) < 2);
    QVERIFY(home.Status().endsWith(QStringLiteral("(110%)")));

    // 0: fitted again; the steps start from there and come back to it exactly.
    home.ViewKey(Qt::Key_0);
    test::RunPosted();
    QVERIFY(view->zoomFitted());
    QCOMPARE(view->zoom(), fitted);
    QVERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
    home.ViewKey(Qt::Key_Plus);
    QCOMPARE(view->zoom(), fitted * 1.1);
    home.ViewKey(Qt::Key_Minus);
    QCOMPARE(view->zoom(), fitted);

    // A picture that fits is never enlarged; the next large one is fitted again.
    home.ViewKey(Qt::Key_PageUp);
    QCOMPARE(view->zoom(), 1.0);
    QCOMPARE(view->Scaled()->width, 400);
    home.ViewKey(Qt::Key_0);
    QCOMPARE(view->zoom(), 1.0);
    home.ViewKey(Qt::Key_PageDown);
    QCOMPARE(view->zoom(), fitted);
    QVERIFY(home.Enabled(cmd::kActualSize) && home.Enabled(cmd::kFitInWindow));
    // Both are items of the Image menu.
    for (const int id : {cmd::kActualSize, cmd::kFitInWindow}) {
      bool inImageMenu = false;
      for (QObject* holder : frame.router().Action(id)->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
          inImageMenu |= menu->title() == QStringLiteral("&Image");
      QVERIFY2(inImageMenu, qPrintable(QString::number(id)));
    }
  }

  // Ctrl and the wheel zoom by the Enlarge factor about the pointer.
  void ctrlAndTheWheelZoomAboutThePointer() {
    ViewerHome home;
    home.settings().Set(settings::kFitLargePictures, 0);
    home.Picture("a.jpg", 3000, 2400);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    test::RunPosted();
    QCOMPARE(view->zoom(), 1.0);
    view->horizontalScrollBar()->setValue(500);
    view->verticalScrollBar()->setValue(400);
    const QPoint pointer(100, 80);
    const QPointF under(500 + pointer.x(), 400 + pointer.y());
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      QWheelEvent event(QPointF(pointer), QPointF(view->viewport()->mapToGlobal(pointer)), QPoint(),
                        QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1);
    const QPointF now((view->horizontalScrollBar()->value() + pointer.x()) / view->zoom(),
                      (view->verticalScrollBar()->value() + pointer.y()) / view->zoom());
    QVERIFY2(std::abs(now.x() - under.x()) < 1 && std::abs(now.y() - under.y()) < 1,
             qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
    // Half notches add up; a turn back reduces.
    wheel(60, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1);
    wheel(60, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1 * 1.1);
    wheel(-240, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.0);
    // Without Ctrl the wheel scrolls as before.
    const int top = view->verticalScrollBar()->value();
    wheel(-120, {});
    QVERIFY(view->verticalScrollBar()->value() > top);
    QCOMPARE(view->zoom(), 1.0);
  }

  // Left and Right step while there is nothing to scroll across, and scroll when there is; the
  // wheel steps a picture a notch while there is nothing to scroll its way.
  void leftRightAndTheWheelStepWhereThereIsNothingToScroll() {
    ViewerHome home;
    home.settings().Set(settings::kFitLargePictures, 0);
    home.Picture("a.jpg", 400, 300);
    home.Picture("b.jpg", 400, 300);
    home.Picture("c.jpg", 3000, 2000);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    const auto wheel = [&](QPoint delta) {
      const QPoint at(20, 20);
      QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), delta,
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &event);
      home.Settle();
    };
    home.ViewKey(Qt::Key_Right);
    QCOMPARE(view->currentPosition(), 1);
    home.ViewKey(Qt::Key_Left);
    QCOMPARE(view->currentPosition(), 0);
    wheel(QPoint(0, -120));  // down, toward the user: onward
    QCOMPARE(view->currentPosition(), 1);
    wheel(QPoint(0, 50));  // part of a notch does nothing yet
    QCOMPARE(view->currentPosition(), 1);
    wheel(QPoint(0, 70));
    QCOMPARE(view->currentPosition(), 0);
    wheel(QPoint(-120, 0));  // a wheel across, to the right
    QCOMPARE(view->currentPosition(), 1);
    home.ViewKey(Qt::Key_Right);
    QCOMPARE(view->currentPosition(), 2);

    // Larger than the window: the keys and the wheel scroll it, as the Part has them.
    test::RunPosted();
    QVERIFY(view->horizontalScrollBar()->maximum() > 0 && view->verticalScrollBar()->maximum() > 0);
    home.ViewKey(Qt::Key_Right);
    QCOMPARE(view->currentPosition(), 2);
    QCOMPARE(view->horizontalScrollBar()->value(), 30);
    home.ViewKey(Qt::Key_Left);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    QCOMPARE(view->currentPosition(), 2);
    wheel(QPoint(0, -120));
    QCOMPARE(view->currentPosition(), 2);
    QVERIFY(view->verticalScrollBar()->value() > 0);
  }

  // Over a picture larger than the window the wheel scrolls until the picture's edge is in sight
  // in its direction, and steps with the next notch that way: down at the bottom onward, up at
  // the top back, across at the side edge likewise.
  void theWheelStepsOnceItsScrollBarIsAtTheEnd() {
    ViewerHome home;
    home.settings().Set(settings::kFitLargePictures, 0);
    home.Picture("a.jpg", 400, 300);
    home.Picture("b.jpg", 3000, 2000);
    home.Picture("c.jpg", 400, 300);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(1);
    CImageView* view = home.view();
    const auto wheel = [&](QPoint delta) {
      const QPoint at(20, 20);
      QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), delta,
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &event);
      home.Settle();
    };
    test::RunPosted();
    QScrollBar* down = view->verticalScrollBar();
    QScrollBar* across = view->horizontalScrollBar();
    QVERIFY(down->maximum() > 0 && across->maximum() > 0);
    struct Case {
      const char* what;
      QScrollBar* bar;
      int from;  // the bar's value before the notch; -1: its maximum, -2: a little short of it
      QPoint delta;
      int shownAfter;
    };
    const Case cases[] = {
        {"down a little short of the bottom: scrolls to it", down, -2, {0, -120}, 1},
        {"down at the bottom: onward", down, -1, {0, -120}, 2},
        {"up a little below the top: scrolls", down, 10, {0, 120}, 1},
        {"up at the top: back", down, 0, {0, 120}, 0},
        {"down at the top: scrolls", down, 0, {0, -120}, 1},
        {"right at the right edge: onward", across, -1, {-120, 0}, 2},
        {"left at the left edge: back", across, 0, {120, 0}, 0},
        {"left away from the left edge: scrolls", across, -1, {120, 0}, 1},
    };
    for (const Case& c : cases) {
      if (view->currentPosition() != 1) {
        QVERIFY(home.Run(cmd::kFirst));
        home.ViewKey(Qt::Key_PageDown);
        test::RunPosted();
      }
      QCOMPARE(view->currentPosition(), 1);
      const int from = c.from == -1 ? c.bar->maximum() : c.from == -2 ? c.bar->maximum() - 10 : c.from;
      c.bar->setValue(from);
      wheel(c.delta);
      QVERIFY2(view->currentPosition() == c.shownAfter, c.what);
      if (c.shownAfter == 1) QVERIFY2(c.bar->value() != from, c.what);
    }
  }

  // F11 gives the image view the whole screen without a slide show's timer; Escape gives the
  // window back and stays in image mode, and a large picture is fitted to each in turn.
  void f11ShowsThePictureOverTheWholeScreen() {
    ViewerHome home;
    home.Picture("a.jpg", 4000, 3000);
    home.Picture("b.jpg", 300, 200);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    CMainFrame& frame = home.frame();
    const double windowed = view->zoom();
    home.ViewKey(Qt::Key_F11);
    test::RunPosted();
    QVERIFY(view->fullScreen());
    QVERIFY(frame.windowState() & Qt::WindowFullScreen);
    QVERIFY(frame.menuBar()->isHidden() && !frame.IsStatusBarVisible());
    QVERIFY(!view->slideShowRunning());
    QVERIFY(home.Checked(cmd::kFullScreenView));
    const QSize screen = frame.screen()->geometry().size();
    QVERIFY(view->Scaled()->width == screen.width() || view->Scaled()->height == screen.height());
    QVERIFY(view->zoom() != windowed);
    // The keys of the walk work there; Right steps, as nothing scrolls in full screen.
    home.ViewKey(Qt::Key_Right);
    QCOMPARE(view->currentPosition(), 1);
    home.Settle();
    const QImage shown = home.Shown();
    QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::black));
    home.ViewKey(Qt::Key_Left);
    QCOMPARE(view->currentPosition(), 0);

    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    QCOMPARE(home.view(), view);  // still in image mode
    QVERIFY(!view->fullScreen());
    QVERIFY(!(frame.windowState() & Qt::WindowFullScreen));
    QVERIFY(!frame.menuBar()->isHidden() && frame.IsStatusBarVisible());
    // Fitted to the window again (its frame may differ by the window manager's margins).
    QVERIFY(view->zoomFitted());
    QVERIFY(std::abs(view->zoom() - windowed) < 0.01);
    QVERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
    QVERIFY2(
        frame.frameGeometry().width() <= 1195 && frame.frameGeometry().height() <= 895,
        qPrintable(
            QStringLiteral("%1x%2").arg(frame.frameGeometry().width()).arg(frame.frameGeometry().height())));
    home.ViewKey(Qt::Key_F11);
    home.ViewKey(Qt::Key_F11);
    QVERIFY(!view->fullScreen());
    home.ViewKey(Qt::Key_Escape);  // out of full screen already: out of image mode
    test::RunPosted();
    QVERIFY(!home.view());
  }

  void aWindowFittedOffTheWorkAreaMovesBackWithThePointerOverItsButton() {
    ViewerHome home;
    home.Picture("a.jpg", 400, 300);
    home.Picture("b.jpg", 900, 700);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CMainFrame& frame = home.frame();
    frame.move(600, 400);
    test::RunPosted();
    CImageView* view = home.view();
    auto* next = qobject_cast<QToolButton*>(
        frame.FindMainToolBar()->widgetForAction(frame.router().Action(cmd::kNext)));
    QVERIFY(next);
    const QPoint over = next->mapToGlobal(next->rect().center());
    QCursor::setPos(over);
    const QPoint offset = over - view->mapToGlobal(QPoint(0, 0));
    QTest::mouseClick(next, Qt::LeftButton);
    home.Settle();
    QCOMPARE(view->currentPosition(), 1);
    QCOMPARE(frame.frameGeometry().topLeft(), QPoint(5, 5));
    QCOMPARE(QCursor::pos() - view->mapToGlobal(QPoint(0, 0)), offset);
  }

  void enlargingStopsBeforeTheSizePassesAnInteger() {
    ViewerHome home;
    home.Picture("a.jpg", 1000, 10);
    home.StartViewer();
    home.Open(0);
    int steps = 0;
    while (home.Enabled(cmd::kEnlarge) && steps < 400) {
      QVERIFY(home.Run(cmd::kEnlarge));
      ++steps;
    }
    QVERIFY(steps < 400);
    QVERIFY(home.view()->Scaled().has_value());
    QVERIFY(1000.0 * home.view()->zoom() * 1.1 >= 2147483648.0);
    // Still drawn and scrolled without harm, and Reduce comes back.
    home.Settle();
    home.ViewKey(Qt::Key_End);
    QVERIFY(home.Enabled(cmd::kReduce));
    QVERIFY(home.Run(cmd::kReduce));
    QVERIFY(home.Enabled(cmd::kEnlarge));
  }

  void drawingStretchesAsTheHalftoneFlagSays() {
    ViewerHome home;
    // Left half black, right half white, at 2.14 times its size: nearest neighbour keeps the
    // two, smooth scaling blends them at the edge.
    home.ExactPicture("a.bmp", 20, 10,
                      [](int x, int) { return x < 10 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); });
    home.StartViewer();
    home.Open(0);
    for (int i = 0; i < 8; ++i) home.ViewKey(Qt::Key_Plus);
    QCOMPARE(home.view()->Scaled()->width, 42);
    const auto greysInRow = [&] {
      const QImage shown = home.Shown();
      int greys = 0;
      for (int x = 0; x < 42; ++x) {
        const int g = qGray(shown.pixel(x, 5));
        greys += (g > 20 && g < 235) ? 1 : 0;
      }
      return greys;
    };
    QVERIFY(!home.Checked(cmd::kHalftone));
    QCOMPARE(greysInRow(), 0);
    // White in the window beyond the picture.
    QCOMPARE(home.Shown().pixelColor(100, 5), QColor(Qt::white));
    QCOMPARE(home.Shown().pixelColor(10, 40), QColor(Qt::white));
    home.ViewKey(Qt::Key_H, Qt::ControlModifier);
    QVERIFY(home.Checked(cmd::kHalftone));
    QVERIFY(greysInRow() > 0);
    QCOMPARE(home.settings().Get(settings::kHalftone), 0);  // the setting stays; the next picture takes it
  }

  // A picture with transparency is composed over the view's background: white in a window,
  // black in a full-screen show.
  void transparencyShowsTheViewsBackground() {
    ViewerHome home;
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 0));
    for (int y = 0; y < 30; ++y)
      for (int x = 20; x < 40; ++x) picture.setPixelColor(x, y, QColor(255, 0, 0, 128));
    QVERIFY(picture.save(QString::fromStdString(home / "ghost.png"), "PNG"));
    home.settings().Set(settings::kFullScreen, 1);
    home.StartViewer();
    home.Open(0);
    QVERIFY(home.view());
    QImage shown = home.Shown();
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::white));
    const QColor half = shown.pixelColor(30, 5);
    QVERIFY2(half.red() > 250 && std::abs(half.green() - 127) < 4 && std::abs(half.blue() - 127) < 4,
             qPrintable(half.name()));
    home.ViewKey(Qt::Key_Escape);
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();
    shown = home.Shown();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    QCOMPARE(shown.pixelColor(centre + QPoint(-10, 0)), QColor(Qt::black));
    const QColor dark = shown.pixelColor(centre + QPoint(10, 0));
    QVERIFY2(std::abs(dark.red() - 128) < 4 && dark.green() < 4 && dark.blue() < 4, qPrintable(dark.name()));
    home.ViewKey(Qt::Key_Escape);
  }

  void theHalftoneSettingIsTakenByEveryPictureShown() {
    ViewerHome home;
    Pictures(home, 2);
    home.settings().Set(settings::kHalftone, 1);
    home.StartViewer();
    home.Open(0);
    QVERIFY(home.view()->picture()->halftone());
    home.ViewKey(Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!home.view()->picture()->halftone());
    home.ViewKey(Qt::Key_PageDown);
    QVERIFY(home.view()->picture()->halftone());
  }

  // A held key shows each picture it steps to: its repeats are dropped while the picture of the
  // step before still decodes. Separate presses are never dropped, even forty in the same
  // millisecond that the window system marks as repeats.
  void aHeldKeyShowsEveryPictureItStepsToAndSeparatePressesAllStep() {
    struct Gate {
      std::mutex lock;
      std::condition_variable changed;
      bool open = false;
      void Set(bool on) {
        {
          std::lock_guard<std::mutex> guard(lock);
          open = on;
        }
        changed.notify_all();
      }
      void Wait() {
        std::unique_lock<std::mutex> wait(lock);
        changed.wait(wait, [this] { return open; });
      }
    } gate;
    ViewerHome home;
    struct OpenAtTheEnd {
      Gate& gate;
      ~OpenAtTheEnd() { gate.Set(true); }
    } openAtTheEnd{gate};  // before the home stops its workers
    for (int i = 0; i <= 40; ++i) home.Picture(QString::asprintf("p%02d.jpg", i).toStdString(), 40, 30);
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer([&](const std::string& path, const DecodeRequest& request, std::string* error) {
      gate.Wait();
      return LoadPicture(path, error, request);
    });
    home.Open(0, false);
    CImageView* view = home.view();
    QVERIFY(view->loading());
    QVERIFY2(home.Status().startsWith(QStringLiteral("1/41 (loading...) p00.jpg")),
             qPrintable(home.Status()));
    const auto press = [&](ulong time, bool repeat) {
      QKeyEvent event(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), repeat);
      event.setTimestamp(time);
      QApplication::sendEvent(view, &event);
    };
    // Held while nothing decodes: the press steps, its repeats wait for the picture.
    press(100000, false);
    QCOMPARE(view->currentPosition(), 1);
    press(100033, true);
    press(100066, true);
    QCOMPARE(view->currentPosition(), 1);
    // A key pressed anew steps at once, though nothing is shown yet.
    press(100100, false);
    QCOMPARE(view->currentPosition(), 2);
    QVERIFY(view->loading());
    gate.Set(true);
    home.WaitShown();
    QCOMPARE(view->currentPath(), home / "p02.jpg");
    QVERIFY(view->picture());
    // Shown: the next repeat steps again.
    press(200000, true);
    home.WaitShown();
    QCOMPARE(view->currentPosition(), 3);

    // A script's presses at once: the first a press, the others marked as repeats.
    home.Settle();
    press(300000, false);
    for (int i = 0; i < 36; ++i) press(300000, true);
    QCOMPARE(view->currentPosition(), 40);
    home.WaitShown();
    QCOMPARE(view->currentPath(), home / "p40.jpg");
  }

  void aListThatChangesUnderTheViewNeverLosesThePictureShown() {
    ViewerHome home;
    Pictures(home, 3);
    home.StartViewer();
    home.Open(1);
    CImageView* view = home.view();
    // The newsreader announces a picture that sorts in before the one shown.
    const int added = home.catalogue().AddFile(home.Picture("aa.jpg"));
    QVERIFY(added >= 0);
    QCOMPARE(home.list().AddEntry(added, false), 1);
    home.frame().document().PrefetchStateChanged();
    QVERIFY(home.Status().startsWith("3/4 b.jpg"));
    home.ViewKey(Qt::Key_PageDown);
    QCOMPARE(view->currentPath(), home / "c.jpg");
    // The newsreader asks for a picture: ShowAt; a position the list does not have does nothing.
    view->ShowAt(1);
    QCOMPARE(view->currentPath(), home / "aa.jpg");
    view->ShowAt(9);
    QCOMPARE(view->currentPath(), home / "aa.jpg");
    // Items taken away behind the view's back: positions past the end are clamped.
    home.ViewKey(Qt::Key_End);
    home.list().RemoveItem(3);
    home.list().RemoveItem(2);
    home.frame().document().PrefetchStateChanged();
    QVERIFY(home.Status().startsWith("2/2 "));
    home.ViewKey(Qt::Key_PageUp);
    QCOMPARE(view->currentPosition(), 0);
    QCOMPARE(view->currentPath(), home / "a.jpg");
  }
};

QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
