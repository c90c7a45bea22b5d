// On a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, set before the application starts), zoom 1.0
// puts one picture pixel on one device pixel: a checkerboard of single pixels shows no 2 x 2
// blocks in the image view and in a picture window. Runs on the offscreen platform, and under
// Xvfb as a real window: QT_QPA_PLATFORM=xcb xvfb-run -a viewer_hidpi_test.

#include <QApplication>
#include <QtTest>

#include "commands/command_ids.h"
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
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  HiDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "hidpi_test.moc"
