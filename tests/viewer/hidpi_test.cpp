// On a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, set before the application starts), zoom 1.0
// puts one picture pixel on one device pixel: a checkerboard of single pixels shows no 2 x 2
// blocks in the image view, in a picture window and in the grid's thumbnails, and the toolbar's
// art and the marks are drawn at the ratio. Runs on the offscreen platform,
// and under Xvfb as a real window: QT_QPA_PLATFORM=xcb xvfb-run -a viewer_hidpi_test.

#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "commands/command_ids.h"
#include "frame/command_router.h"
#include "list/list_delegate.h"
#include "list/list_thumbnails.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::ViewerHome;

namespace {

QRgb Checker(int x, int y) {
  return (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

// The device pixels of the shown picture's area alternate as the picture's do: none is doubled.
bool ShowsEachPixelOnce(const QImage& shown, int width, int height, QString* where) {
  for (int y = 0; y + 1 < height; ++y) {
    for (int x = 0; x + 1 < width; ++x) {
      const QRgb here = shown.pixel(x, y);
      if (here == shown.pixel(x + 1, y) || here == shown.pixel(x, y + 1)) {
        *where = QStringLiteral("%1,%2").arg(x).arg(y);
        return false;
      }
    }
  }
  return true;
}

// Black pixels with a black right-hand neighbour in the rectangle (device pixels): a picture
// pixel drawn as 2 x 2 makes them, a checkerboard drawn 1:1 none.
int DoubledBlacks(const QImage& shown, const QRect& area, int* blacks) {
  int doubled = 0;
  *blacks = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x < area.right(); ++x) {
      if (qGray(shown.pixel(x, y)) > 60) continue;
      ++*blacks;
      if (qGray(shown.pixel(x + 1, y)) <= 60) ++doubled;
    }
  }
  return doubled;
}

}  // namespace

class HiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void aCheckerboardShowsNoDoubledPixels() {
    ViewerHome home;
    home.ExactPicture("check.bmp", 120, 90, Checker);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    QCOMPARE(view->devicePixelRatioF(), 2.0);
    QCOMPARE(view->zoom(), 1.0);
    // 60 x 45 of the window's pixels: 120 x 90 device pixels.
    QCOMPARE(view->Scaled()->width, 60);
    const QImage shown = home.Shown();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QString where;
    QVERIFY2(ShowsEachPixelOnce(shown, 120, 90, &where), qPrintable(where));
    QCOMPARE(shown.pixel(0, 0), Checker(0, 0));

    // A picture window spawned at zoom 1.0 shows it the same way.
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(home.pictureWindows()->windows().size(), size_t{1});
    CPictureWnd* spawned = home.pictureWindows()->windows().front().get();
    QVERIFY(QTest::qWaitForWindowExposed(spawned));
    const QImage window = spawned->grab().toImage();
    QVERIFY2(ShowsEachPixelOnce(window, 120, 90, &where), qPrintable(where));
  }

  // The grid's thumbnails are made for the box in device pixels: a checkerboard as large as the
  // box (64 x 64 of the window's pixels, 128 x 128 device pixels) shows every pixel once.
  void theGridsThumbnailsAreMadeForTheDevicePixelsOfTheBox() {
    ViewerHome home;
    home.ExactPicture("check.bmp", 128, 128, Checker);
    home.settings().Set(settings::kShowThumbnails, 1);
    home.StartViewer();
    CPixmereView& list = home.list();
    QAbstractItemView* grid = list.thumbnailView();
    QTRY_VERIFY_WITH_TIMEOUT(list.thumbnails().IsSettled(list.EntryIndexAt(0)), 10000);
    const QPixmap thumbnail = list.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(thumbnail.devicePixelRatio(), 2.0);
    QCOMPARE(thumbnail.size(), QSize(128, 128));
    grid->viewport()->repaint();
    const QImage shown = grid->viewport()->grab().toImage();
    // The thumbnail's part of the cell: above its label, in device pixels.
    const QRect cell = grid->visualRect(list.model()->index(0, 0));
    const QRect icon(cell.left() * 2, cell.top() * 2, cell.width() * 2, 64 * 2);
    int blacks = 0;
    QCOMPARE(DoubledBlacks(shown, icon, &blacks), 0);
    QVERIFY2(blacks > 4000, qPrintable(QString::number(blacks)));  // the checkerboard's half
  }

  // The toolbar's art and the list's marks come at the ratio: drawn on twice the pixels, they
  // have detail finer than 2 x 2 blocks of the plain art.
  void theArtIsDrawnAtTheRatio() {
    ViewerHome home;
    home.Picture("a.jpg");
    home.StartViewer();
    auto* next = qobject_cast<QToolButton*>(
        home.frame().FindMainToolBar()->widgetForAction(home.frame().router().Action(cmd::kNext)));
    QVERIFY(next);
    const QPixmap art = next->icon().pixmap(next->iconSize(), 2.0);
    QCOMPARE(art.devicePixelRatio(), 2.0);
    QCOMPARE(art.size(), next->iconSize() * 2);
    const auto finerThanBlocks = [](const QImage& image) {
      for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
          const QRgb c = image.pixel(x, y);
          if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
            return true;
        }
      return false;
    };
    QVERIFY(finerThanBlocks(art.toImage()));
    const QPixmap& mark = ListItemDelegate::MarkImage(1);
    QCOMPARE(mark.devicePixelRatio(), 2.0);
    QCOMPARE(mark.deviceIndependentSize().toSize(), QSize(11, 17));
    QVERIFY(finerThanBlocks(mark.toImage()));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  HiDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "hidpi_test.moc"
