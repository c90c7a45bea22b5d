// Animated GIFs (and WebPs) in the real program: they play in the image view, in a slide show that still
// waits for its own period, and in picture windows; stepping away stops them at once and lets go of the file;
// the grid's thumbnail is the first frame.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "commands/command_ids.h"
#include "gif_writer.h"
#include "list/list_thumbnails.h"
#include "viewer/animation_player.h"
#include "viewer_test_support.h"
#include "webp_writer.h"

using namespace pixmere;
using pixmere::test::ViewerHome;

namespace {

constexpr int kWait = 10000;

// 40 x 30, red, then green, then blue, each 20 ms.
std::string Animated(ViewerHome& home, const std::string& name, int loopCount) {
  test::GifSpec layout{40, 30, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 0, loopCount, {}};
  for (const uint8_t colour : {1, 2, 3}) {
    test::GifFrameSpec frame;
    frame.width = 40;
    frame.height = 30;
    frame.indices.assign(40 * 30, colour);
    frame.delayCentiseconds = 2;
    layout.frames.push_back(frame);
  }
  const std::string path = home / name;
  if (!test::WriteGifFile(path, layout)) qWarning("could not write %s", path.c_str());
  return path;
}

char Colour(const QColor& c) {
  if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return 'r';
  if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return 'g';
  if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return 'b';
  return '?';
}

char ShownColour(ViewerHome& home) {
  return Colour(home.Shown().pixelColor(20, 15));
}

// Another program could take the file for itself: nothing of ours holds it.
bool FileIsFree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

}  // namespace

class AnimationViewTest : public QObject {
  Q_OBJECT

 private slots:
  void theViewPlaysItAndSteppingAwayStopsItAtOnce() {
    ViewerHome home;
    const std::string gif = Animated(home, "a.gif", 0);
    home.Picture("b.jpg");
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    QVERIFY(view && view->animation());
    // Every frame comes round, and round again.
    for (const char colour : {'g', 'b', 'r', 'g'})
      QTRY_COMPARE_WITH_TIMEOUT(ShownColour(home), colour, kWait);
    QVERIFY(!FileIsFree(gif));

    home.ViewKey(Qt::Key_Space);
    QCOMPARE(view->currentPath(), home / "b.jpg");
    QVERIFY(!view->animation());
    // (The worker may be decoding the GIF ahead, under a lock of its own, for a moment.)
    home.Settle();
    QVERIFY(FileIsFree(gif));

    // Back in the list, the grid's thumbnail is the first frame.
    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    QVERIFY(!home.view());
    home.Run(cmd::kThumbnails);
    QTRY_VERIFY_WITH_TIMEOUT(home.list().thumbnails().IsSettled(home.list().EntryIndexAt(0)), kWait);
    const auto thumb = LoadPicture(gif + ".thu", nullptr);
    QVERIFY(thumb);
    QCOMPARE(Colour(WrapPicture(*thumb).pixelColor(32, 32)), 'r');
  }

  void anAnimatedWebpPlaysTooAndItsFirstFrameIsTheThumbnail() {
    ViewerHome home;
    QVERIFY(test::WriteAnimatedWebp(home / "a.webp", 40, 30, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 30, 0));
    home.Picture("b.jpg");
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    home.Open(0);
    CImageView* view = home.view();
    QVERIFY(view && view->animation());
    for (const char colour : {'g', 'b', 'r'}) QTRY_COMPARE_WITH_TIMEOUT(ShownColour(home), colour, kWait);
    home.ViewKey(Qt::Key_Space);
    QCOMPARE(view->currentPath(), home / "b.jpg");
    QVERIFY(!view->animation());

    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    home.Run(cmd::kThumbnails);
    QTRY_VERIFY_WITH_TIMEOUT(home.list().thumbnails().IsSettled(home.list().EntryIndexAt(0)), kWait);
    const auto thumb = LoadPicture(home / "a.webp.thu", nullptr);
    QVERIFY(thumb);
    QCOMPARE(Colour(WrapPicture(*thumb).pixelColor(32, 32)), 'r');
  }

  void withoutALoopingBlockItPlaysOnceAndStaysOnItsLastFrame() {
    ViewerHome home;
    Animated(home, "once.gif", -1);
    home.StartViewer();
    home.Open(0);
    const AnimationPlayer* player = home.view()->animation();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(!player->running(), kWait);
    QCOMPARE(player->framesShown(), 3);
    QCOMPARE(ShownColour(home), 'b');
  }

  void aSlideShowWaitsForItsPeriodWhileItPlays() {
    ViewerHome home;
    const std::string gif = Animated(home, "a.gif", 0);
    home.Picture("b.jpg");
    home.settings().Set(settings::kSortColumn, 0);
    home.StartViewer();
    QVERIFY(home.Run(cmd::kSlideshowAll));
    home.Settle();
    CImageView* view = home.view();
    QVERIFY(view && view->animation());
    const AnimationPlayer* player = view->animation();
    QTRY_VERIFY_WITH_TIMEOUT(player->framesShown() >= 7, kWait);
    // Frames came and went; the slide show's clock was started once and has not moved on.
    QCOMPARE(home.clock.starts(), 1);
    QCOMPARE(view->currentPosition(), 0);
    home.clock.Tick();
    QCOMPARE(view->currentPosition(), 1);
    QVERIFY(!view->animation());
    home.Settle();
    QVERIFY(FileIsFree(gif));
  }

  void aPictureWindowPlaysItsOwnUntilItIsClosed() {
    ViewerHome home;
    const std::string gif = Animated(home, "a.gif", 0);
    home.StartViewer();
    home.Open(0);
    home.ViewKey(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(home.pictureWindows()->windows().size(), size_t{1});
    CPictureWnd* spawned = home.pictureWindows()->windows().front().get();
    QVERIFY(spawned->animation());
    // It plays on after image mode has ended.
    home.ViewKey(Qt::Key_Escape);
    test::RunPosted();
    QVERIFY(!home.view());
    for (const char colour : {'g', 'b', 'r'})
      QTRY_COMPARE_WITH_TIMEOUT(Colour(spawned->grab().toImage().pixelColor(20, 15)), colour, kWait);
    spawned->close();
    QVERIFY(!spawned->animation());
    home.Settle();
    QVERIFY(FileIsFree(gif));
  }
};

QTEST_MAIN(AnimationViewTest)
#include "animation_view_test.moc"
