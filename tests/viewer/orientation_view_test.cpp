// Photos whose camera recorded an orientation, in the real program: the image view (the picture
// decoded here and the one the worker decoded ahead), the grid's thumbnail and the wallpaper all
// stand upright, and General/"Apply Orientation" 0 shows every one of them as stored.

#include <cstdlib>

#include "commands/command_ids.h"
#include "list/list_thumbnails.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::ViewerHome;

namespace {

constexpr int kWait = 10000;

// 64 x 32 stored: the left half red with its top 8 rows green, the right half blue; with EXIF
// orientation 6 (to be turned a quarter clockwise) it stands 32 x 64, red at the top left.
std::string TurnedPhoto(ViewerHome& home, const std::string& name) {
  const std::string path = home.ExactPicture(name + ".bmp", 64, 32, [](int x, int y) {
    return x >= 32 ? qRgb(0, 0, 255) : y < 8 ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
  });
  auto stored = LoadPicture(path, nullptr);
  stored->setFormat(Picture::Format::Jpeg);
  const std::string jpeg = home / name;
  if (stored->SaveToFile(jpeg) != 0) return {};
  std::remove(path.c_str());
  // An APP1 EXIF block right after the start of image: little-endian TIFF, one entry.
  const uint8_t exif[] = {0xFF, 0xE1, 0,    34,   'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                          1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
  std::string bytes = testing::ReadFile(jpeg);
  bytes.insert(2, reinterpret_cast<const char*>(exif), sizeof exif);
  testing::WriteFile(jpeg, bytes);
  return jpeg;
}

char Colour(const QColor& c) {
  if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return 'r';
  if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return 'g';
  if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return 'b';
  if (c.red() > 240 && c.green() > 240 && c.blue() > 240) return 'w';
  return '?';
}

// Top left, top right and bottom left of a picture of that size in an image.
QString Corners(const QImage& image, QPoint origin, QSize size) {
  const int r = size.width() - 3, b = size.height() - 3;
  return QString(QChar(Colour(image.pixelColor(origin + QPoint(2, 2))))) +
         QChar(Colour(image.pixelColor(origin + QPoint(r, 2)))) +
         QChar(Colour(image.pixelColor(origin + QPoint(2, b))));
}

}  // namespace

class OrientationViewTest : public QObject {
  Q_OBJECT

 private slots:
  void theViewTheGridAndTheWallpaperShowThePhotoUpright_data() {
    QTest::addColumn<int>("apply");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("corners");  // top left, top right, bottom left
    QTest::addColumn<QString>("thumb");    // the box's left middle, top middle and bottom middle
    QTest::newRow("upright") << 1 << QSize(32, 64) << "rgb"
                             << "wrb";
    QTest::newRow("Apply Orientation 0: as stored") << 0 << QSize(64, 32) << "gbr"
                                                    << "rww";
  }

  void theViewTheGridAndTheWallpaperShowThePhotoUpright() {
    QFETCH(int, apply);
    QFETCH(QSize, shown);
    QFETCH(QString, corners);
    QFETCH(QString, thumb);
    ViewerHome home;
    QVERIFY(!TurnedPhoto(home, "a.jpg").empty());
    QVERIFY(!TurnedPhoto(home, "b.jpg").empty());
    home.settings().Set(settings::kApplyOrientation, apply);
    home.settings().Set(settings::kWallpaperCommand, "true %f");
    home.StartViewer();
    home.Run(cmd::kSortByName);

    // The image view: the first picture decoded here, the second by the worker ahead of the step.
    home.Open(0);
    for (int step = 0; step < 2; ++step) {
      CImageView* view = home.view();
      QVERIFY(view && view->picture());
      QCOMPARE(QSize(view->picture()->width(), view->picture()->height()), shown);
      QCOMPARE(Corners(home.Shown(), QPoint(0, 0), shown), corners);
      if (step == 0) {
        QVERIFY(home.Run(cmd::kSetWallpaper));
        const auto wallpaper =
            LoadPicture(std::string(std::getenv("XDG_DATA_HOME")) + "/backgrounds/ipixmere.bmp", nullptr);
        QVERIFY(wallpaper);
        QCOMPARE(QSize(wallpaper->width(), wallpaper->height()), shown);
        home.ViewKey(Qt::Key_Space);
        home.Settle();
      }
    }
    QCOMPARE(home.view()->currentPath(), home / "b.jpg");
    home.ViewKey(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!home.view(), kWait);

    // The grid: a 64 x 64 box holds the upright photo 32 wide in its middle, white on each side,
    // or the stored one 64 wide over its middle rows.
    home.Run(cmd::kThumbnails);
    QTRY_VERIFY_WITH_TIMEOUT(home.list().thumbnails().IsSettled(home.list().EntryIndexAt(0)), kWait);
    const auto thu = LoadPicture(home / "a.jpg.thu", nullptr);
    QVERIFY(thu);
    const QImage box = WrapPicture(*thu);
    QCOMPARE(QString(QChar(Colour(box.pixelColor(2, 30)))) + QChar(Colour(box.pixelColor(20, 2))) +
                 QChar(Colour(box.pixelColor(32, 62))),
             thumb);
  }
};

QTEST_MAIN(OrientationViewTest)
#include "orientation_view_test.moc"
