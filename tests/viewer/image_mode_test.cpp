// Image mode in the real window: entering it from the list and leaving it every way the user
// can, what the settings hold afterwards, which commands each mode offers, and the view's popup
// menu.

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>

#include "commands/command_ids.h"
#include "frame/directory_bar.h"
#include "frame/frame_placement.h"
#include "settings/settings_keys.h"
#include "viewer_test_support.h"

using namespace pixmere;
using pixmere::test::ModalAnswers;
using pixmere::test::ViewerHome;

namespace {

std::string Line(const std::string& path, const std::string& subject, int time, int protect = 0) {
  return path + "," + subject + ",alt.pictures,100," + std::to_string(time) + "," + std::to_string(protect);
}

// Three pictures a, b, c (sorted by name), subjects Cat, Dog and Eel; c protected.
void ThreePictures(ViewerHome& home) {
  home.WriteCatalogue({Line(home.Picture("a.jpg"), "Cat", 3), Line(home.Picture("b.jpg"), "Dog", 1),
                       Line(home.Picture("c.jpg"), "Eel", 2, 1)});
  home.settings().Set(settings::kSortColumn, 0);
}

QRect Outer(CMainFrame& frame) {
  const WindowRect r = MainWindowPlacement(frame).NormalRect();
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QRect SavedPlacement(SettingsStore& settings) {
  return QRect(settings.Get(settings::kHorizontalPosition), settings.Get(settings::kVerticalPosition),
               settings.Get(settings::kWidth), settings.Get(settings::kHeight));
}

}  // namespace

class ImageModeTest : public QObject {
  Q_OBJECT

 private slots:
  void enteringAndLeavingImageMode() {
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    CMainFrame& frame = home.frame();
    frame.move(50, 60);
    frame.resize(700, 500);
    test::RunPosted();
    const QRect listMode = Outer(frame);
    home.Click(2);
    home.Key(Qt::Key_T);  // a tag, which image mode keeps

    home.Open(0);
    CImageView* view = home.view();
    QVERIFY(view);
    QVERIFY(view->isVisible() && !home.list().isVisible());
    QVERIFY(view->hasFocus());
    QVERIFY(frame.directoryBar()->isHidden());
    QCOMPARE(frame.windowTitle(), QStringLiteral("Zembrant Image Pixmere [a.jpg -- Cat]"));
    QCOMPARE(home.Status(), QStringLiteral("1/3 a.jpg -- Cat"));
    // What the window was in list mode is saved as it begins.
    QCOMPARE(SavedPlacement(home.settings()), listMode);
    QCOMPARE(home.settings().Get(settings::kDirectoryBar), 1);
    // Fitted around the small picture: no narrower than 300 (nor than the window's bars allow).
    const int frameWidth = frame.frameGeometry().width() - frame.width();
    QCOMPARE(Outer(frame).width(), std::max(300, frame.minimumSize().width() + frameWidth));

    home.ViewKey(Qt::Key_PageDown);
    QCOMPARE(view->currentPath(), home / "b.jpg");
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{1});  // the list follows
    frame.move(120, 130);                                            // wherever image mode leaves the window
    test::RunPosted();
    const QPoint left = Outer(frame).topLeft();

    const QPointer<CImageView> closing = view;
    home.ViewKey(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
    QVERIFY(!home.view());
    QVERIFY(home.list().isVisible());
    QCOMPARE(frame.windowTitle(), QStringLiteral("Zembrant Image Pixmere"));
    QVERIFY(!frame.directoryBar()->isHidden());
    QVERIFY(home.Status().startsWith("3 Files"));
    // The list as it was, its selection on the last picture seen; the list-mode size comes back
    // but not the position.
    QCOMPARE(home.list().SelectedPositions(), std::vector<int>{1});
    QCOMPARE(home.list().FocusedPosition(), 1);
    QVERIFY(IsTagged(home.list(), 2));
    QCOMPARE(Outer(frame).size(), listMode.size());
    QCOMPARE(Outer(frame).topLeft(), left);
  }

  void closingInImageModeSavesNeitherThePlacementNorTheDirectoryBar() {
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    home.frame().move(40, 40);
    test::RunPosted();
    home.Open(1);
    const QRect saved = SavedPlacement(home.settings());
    home.frame().move(300, 200);
    home.End();
    QCOMPARE(SavedPlacement(home.settings()), saved);
    QCOMPARE(home.settings().Get(settings::kDirectoryBar), 1);  // hidden by image mode, not by the user
  }

  void everyWayOutEndsImageMode_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"Enter", "Escape", "Toggle Image Mode", "double-click", "popup menu"})
      QTest::newRow(way) << way;
  }

  void everyWayOutEndsImageMode() {
    QFETCH(QString, way);
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    home.Open(1);
    QVERIFY(home.view());
    QVERIFY(home.Checked(cmd::kToggleImageMode));
    ModalAnswers answers;
    QWidget* viewport = home.view()->viewport();
    if (way == "Enter") {
      home.ViewKey(Qt::Key_Return);
    } else if (way == "Escape") {
      home.ViewKey(Qt::Key_Escape);
    } else if (way == "Toggle Image Mode") {
      QVERIFY(home.Run(cmd::kToggleImageMode));
    } else if (way == "double-click") {
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    } else {
      answers.Then([](QWidget* popup) { test::ChooseMenuItem(popup, "Toggle &Image Mode"); });
      QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 20));
    }
    test::RunPosted();
    QVERIFY2(!home.view(), qPrintable(way));
    QVERIFY(home.list().isVisible());
    QVERIFY(answers.done());
  }

  void eachModeOffersItsOwnCommands() {
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    const int pictureCommands[] = {cmd::kPrevious, cmd::kNext,   cmd::kFirst,    cmd::kLast,
                                   cmd::kEnlarge,  cmd::kReduce, cmd::kHalftone, cmd::kSpawnWindow};
    const int listCommands[] = {cmd::kRefresh,         cmd::kThumbnails,      cmd::kThisSessionOnly,
                                cmd::kTagImage,        cmd::kSlideshowTagged, cmd::kSlideshowAll,
                                cmd::kSelectAll,       cmd::kProtect,         cmd::kProperties,
                                cmd::kChooseDirectory, cmd::kSortByName,      cmd::kDirectoryBar};
    for (int id : pictureCommands) QVERIFY2(!home.Enabled(id), qPrintable(QString::number(id)));
    home.Open(0);
    for (int id : listCommands) QVERIFY2(!home.Enabled(id), qPrintable(QString::number(id)));
    for (int id : {cmd::kNext, cmd::kFirst, cmd::kLast, cmd::kEnlarge, cmd::kReduce, cmd::kHalftone,
                   cmd::kSpawnWindow, cmd::kDelete, cmd::kMove, cmd::kMoveButton, cmd::kSetWallpaper})
      QVERIFY2(home.Enabled(id), qPrintable(QString::number(id)));
    QVERIFY(!home.Enabled(cmd::kPrevious));  // at the first picture
    // T tags nothing while a picture is shown.
    home.ViewKey(Qt::Key_T);
    QVERIFY(!AnyTagged(home.list()));
    // The protected picture cannot be deleted.
    home.ViewKey(Qt::Key_End);
    QVERIFY(!home.Enabled(cmd::kDelete));
    QVERIFY(!home.Enabled(cmd::kNext));
  }

  void thePopupMenuShowsItsItemsWithTheirRules() {
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    home.Open(2);  // the protected one
    QStringList items;
    QMap<QString, bool> enabled;
    ModalAnswers answers;
    answers.Then([&](QWidget* popup) {
      test::ReadMenu(popup, items, enabled);
      test::ChooseMenuItem(popup, "En&large");
    });
    // The menu opens as the right button is released.
    QTest::mousePress(home.view()->viewport(), Qt::RightButton, {}, QPoint(30, 30));
    QVERIFY(answers.seen().isEmpty());
    QTest::mouseRelease(home.view()->viewport(), Qt::RightButton, {}, QPoint(30, 30));
    QVERIFY(answers.done());
    QCOMPARE(items, (QStringList{"Toggle &Image Mode\tEnter", "-", "En&large\t+", "&Reduce\t-",
                                 "Act&ual Size\t1", "F&it in Window\t0", "&Delete\tDel", "-",
                                 "Set Wall&paper", "Spawn &Window\tCtrl+W"}));
    QVERIFY(enabled["Act&ual Size\t1"] && enabled["F&it in Window\t0"]);
    QVERIFY(!enabled["&Delete\tDel"]);
    QVERIFY(enabled["Spawn &Window\tCtrl+W"]);
    QCOMPARE(home.view()->zoom(), 1.1);
  }

  void thePrefetchWorkersStateRebuildsTheImageViewsStatusLine() {
    ViewerHome home;
    ThreePictures(home);
    home.StartViewer();
    home.Open(0);
    home.frame().SetStatusText(QStringLiteral("something else"));
    home.frame().document().PrefetchStateChanged();
    QCOMPARE(home.Status(), QStringLiteral("1/3 a.jpg -- Cat"));
    // The list's text waits while the view's stands.
    home.list().UpdateStatusText();
    QCOMPARE(home.Status(), QStringLiteral("1/3 a.jpg -- Cat"));
  }
};

QTEST_MAIN(ImageModeTest)
#include "image_mode_test.moc"
