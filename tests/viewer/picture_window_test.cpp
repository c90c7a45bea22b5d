// Picture windows in the real program: Spawn Window by its key and its popup item, the window's
// size and place in a fixed work area, its title, zoom and own copy of the picture, and the end of
// every window with the main window, each object deleted once.

#include <QPointer>

#include "commands/command_ids.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::ModalAnswers;
using pixmere::test::ViewerHome;

namespace {

std::string Line(const std::string& path, const std::string& subject) {
  return path + "," + subject + ",alt.pictures,100,1,0";
}

// Counts the close events a window gets.
class CloseCounter : public QObject {
 public:
  explicit CloseCounter(QWidget& window) : QObject(nullptr) { window.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++count;
    return false;
  }
};

}  // namespace

class PictureWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowIsSizedForThePictureInTheWorkArea_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("enlarged");  // Enlarge steps before the spawn
    QTest::addColumn<QSize>("window");
    QTest::newRow("small: 8 and 27 more") << QSize(100, 80) << 0 << QSize(108, 107);
    QTest::newRow("enlarged: the zoom shown") << QSize(100, 80) << 2 << QSize(129, 123);
    QTest::newRow("one short of the cap") << QSize(1171, 852) << 0 << QSize(1179, 879);
    QTest::newRow("at the cap: the area less 20") << QSize(1172, 853) << 0 << QSize(1180, 880);
    QTest::newRow("larger than the area") << QSize(3000, 2000) << 0 << QSize(1180, 880);
    QTest::newRow("wide only") << QSize(2500, 100) << 0 << QSize(1180, 127);
  }

  void theWindowIsSizedForThePictureInTheWorkArea() {
    QFETCH(QSize, picture);
    QFETCH(int, enlarged);
    QFETCH(QSize, window);
    ViewerHome home;                                      // a work area of 1200 x 900
    home.settings().Set(settings::kFitLargePictures, 0);  // the picture window's own caps at zoom 1.0
    home.WriteCatalogue({Line(home.Picture("a.jpg", picture.width(), picture.height()), "Lake at dawn")});
    home.StartViewer();
    home.Open(0);
    for (int i = 0; i < enlarged; ++i) home.ViewKey(Qt::Key_Plus);
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(home.pictureWindows()->windows().size(), size_t{1});
    CPictureWnd* spawned = home.pictureWindows()->windows().front().get();
    QVERIFY(QTest::qWaitForWindowExposed(spawned));
    QCOMPARE(spawned->frameGeometry(), QRect(QPoint(10, 10), window));
    QCOMPARE(spawned->windowTitle(), QStringLiteral("Lake at dawn"));
    QCOMPARE(spawned->zoom(), home.view()->zoom());
    QVERIFY(spawned->isWindow() && !spawned->parentWidget());
  }

  void theWindowKeepsItsOwnCopyAtItsZoom() {
    ViewerHome home;
    // Left half blue, right half yellow: the copy must keep both.
    const std::string a = home.ExactPicture(
        "a.bmp", 120, 90, [](int x, int) { return x < 60 ? qRgb(0, 0, 255) : qRgb(255, 255, 0); });
    const std::string b = home.ExactPicture("b.bmp", 50, 50, [](int, int) { return qRgb(0, 128, 0); });
    home.WriteCatalogue({Line(a, ""), Line(b, "Green")});
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    home.ViewKey(Qt::Key_Plus);
    // From the popup menu this time.
    ModalAnswers answers;
    answers.Then([](QWidget* popup) { test::ChooseMenuItem(popup, "Spawn &Window"); });
    QTest::mousePress(home.view()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(home.view()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(answers.done());
    QCOMPARE(home.pictureWindows()->windows().size(), size_t{1});
    CPictureWnd* spawned = home.pictureWindows()->windows().front().get();
    QCOMPARE(spawned->windowTitle(), QString());  // an empty subject
    QVERIFY(spawned->picture() && spawned->picture() != home.view()->picture());

    // The view moves on, zooms and ends; the window keeps what it was given.
    home.ViewKey(Qt::Key_PageDown);
    home.ViewKey(Qt::Key_Plus);
    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    QVERIFY(!home.view());
    QVERIFY(spawned->isVisible());
    QCOMPARE(spawned->zoom(), 1.1);
    const QImage shown = spawned->grab().toImage();
    QCOMPARE(shown.pixelColor(10, 10), QColor(0, 0, 255));
    QCOMPARE(shown.pixelColor(120, 10), QColor(255, 255, 0));  // 120 x 1.1 = 132 pixels wide
    QCOMPARE(shown.pixelColor(134, 10), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(10, 100), QColor(Qt::white));  // 90 x 1.1 = 99 high
  }

  void everyWindowClosesWithTheMainWindowAndIsDeletedOnce() {
    ViewerHome home;
    home.WriteCatalogue({Line(home.Picture("a.jpg"), "A"), Line(home.Picture("b.jpg"), "B")});
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    home.ViewKey(Qt::Key_PageDown);
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    const auto& windows = home.pictureWindows()->windows();
    QCOMPARE(windows.size(), size_t{3});
    QCOMPARE(windows[2]->windowTitle(), QStringLiteral("B"));
    std::vector<int> deleted(windows.size(), 0);
    std::vector<std::unique_ptr<CloseCounter>> closes;
    std::vector<QPointer<CPictureWnd>> alive;
    for (size_t i = 0; i < windows.size(); ++i) {
      QObject::connect(windows[i].get(), &QObject::destroyed, [&deleted, i] { ++deleted[i]; });
      closes.push_back(std::make_unique<CloseCounter>(*windows[i]));
      alive.emplace_back(windows[i].get());
    }
    // The user closes the middle one: its copy goes, the object stays listed.
    windows[1]->close();
    QVERIFY(!windows[1]->isVisible() && !windows[1]->picture());
    QCOMPARE(windows.size(), size_t{3});
    // Leaving image mode leaves the windows open.
    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    QVERIFY(alive[0]->isVisible() && alive[2]->isVisible());

    home.End();
    for (size_t i = 0; i < alive.size(); ++i) {
      QVERIFY(alive[i].isNull());
      QCOMPARE(deleted[i], 1);
      QCOMPARE(closes[i]->count, 1);  // the closed one is not closed again
    }
  }
};

QTEST_MAIN(PictureWindowTest)
#include "picture_window_test.moc"
