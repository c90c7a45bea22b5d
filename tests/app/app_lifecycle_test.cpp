// The application's start-up and shutdown in one process: what start-up reads and posts, what
// shutdown stores, and the commands the application answers for.

#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "../catalogue/temp_files.h"
#include "../frame/frame_test_support.h"
#include "app/about_dialog.h"
#include "app/pixmere_app.h"
#include "base/product_version.h"
#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/command_router.h"
#include "frame/directory_bar.h"
#include "frame/main_frame.h"
#include "frame/progress_status_bar.h"
#include "frame/toolbar_manager.h"
#include "link/link_socket_path.h"
#include "link/newsreader_link.h"
#include "list/pixmere_view.h"
#include "pictures/decode_ahead.h"
#include "pictures/picture.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;
using pixmere::test::FrameHome;
using pixmere::test::RecordingView;
using pixmere::test::RunPosted;

namespace {

// Counts the About boxes shown and the most of them ever open at once.
class AboutBoxWatch : public QObject {
 public:
  AboutBoxWatch() { QCoreApplication::instance()->installEventFilter(this); }
  int shown = 0;
  int open = 0;
  int mostOpen = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (qobject_cast<CAboutDialog*>(watched)) {
      if (event->type() == QEvent::Show) {
        ++shown;
        mostOpen = std::max(mostOpen, ++open);
      } else if (event->type() == QEvent::Hide) {
        --open;
      }
    }
    return false;
  }
};

}  // namespace

class AppLifecycleTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { home_.Reset(); }

  void startUpShowsTheWindowAndPostsRefreshShutdownStoresTheBuild() {
    home_.settings().Set(settings::kBuild, 0x010100C8);
    CPixmereApp app(nullptr);
    QVERIFY(app.InitInstance());
    QCOMPARE(app.previousBuild(), 0x010100C8);
    CMainFrame* frame = app.mainFrame();
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Zembrant Image Pixmere"));
    QCOMPARE(frame->windowClassName(), QStringLiteral("ZembrantImagePixmere"));

    // Refresh is posted, not run: the first catalogue load happens from the event loop.
    RecordingView list;
    list.handled = {cmd::kRefresh};
    frame->router().SetActiveView(&list);
    QVERIFY(list.executed.empty());
    RunPosted();
    QCOMPARE(list.executed, std::vector<int>{cmd::kRefresh});
    frame->router().SetActiveView(nullptr);

    QVERIFY(frame->router().Action(cmd::kAbout)->isEnabled());
    QVERIFY(frame->router().Action(cmd::kExit)->isEnabled());
    QVERIFY(frame->router().Execute(cmd::kExit));
    QVERIFY(!frame->isVisible());
    QCOMPARE(app.ExitInstance(0), 0);
    QVERIFY(!app.settings());

    home_.Open();
    QCOMPARE(home_.settings().Get(settings::kBuild), StoredBuildValue(ReadProductVersion()));
  }

  void theAboutCommandShowsTheVersion() {
    CPixmereApp app(nullptr);
    QVERIFY(app.InitInstance());
    QString text;
    QTimer::singleShot(0, [&] {
      if (auto* about = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget())) {
        text = about->versionText();
        about->accept();
      }
    });
    QVERIFY(app.mainFrame()->router().Execute(cmd::kAbout));
    QCOMPARE(text, QStringLiteral("Image Pixmere Version 1.10 (build 300)"));
    app.CloseMainWindow();
    app.ExitInstance(0);
  }

  // Without its socket the browser runs all the same, and its status bar says why: here there is
  // no runtime directory, and the one under the state home is open to others.
  void aLinkThatCannotBeOpenedIsToldInTheStatusBar() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const std::string run = FallbackSocketDirectory();
    QVERIFY(QDir().mkpath(QString::fromStdString(run)));
    QCOMPARE(::chmod(run.c_str(), 0777), 0);
    SingleInstance instance;
    const SingleInstance::Outcome outcome = instance.Claim("raise");
    qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(outcome, SingleInstance::Outcome::kFailed);
    CPixmereApp app(&instance);
    QVERIFY(app.InitInstance());
    RunPosted();  // the first Refresh, whose status text the message covers
    const QString shown = app.mainFrame()->statusBarPane()->ShownText();
    QVERIFY2(shown.contains(QStringLiteral("newsreader link")) && shown.contains(QString::fromStdString(run)),
             qPrintable(shown));
    app.CloseMainWindow();
    app.ExitInstance(0);
    QCOMPARE(::rmdir(run.c_str()), 0);
  }

  // A script sends About hundreds of times, with other commands among them, as fast as the socket
  // takes them: one About box opens, the other Abouts are dropped while it is open, and the
  // commands that open no dialog run under it in their order. Under a dialog the user opened, an
  // About from the socket is dropped as well, and what follows it still runs.
  void aBurstOfDialogCommandsOverTheSocketOpensOneDialog() {
    SingleInstance instance;
    QCOMPARE(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    CPixmereApp app(&instance);
    QVERIFY(app.InitInstance());
    RecordingView list;
    list.handled = {cmd::kNext, cmd::kPrevious, cmd::kFirst, cmd::kLast};
    app.mainFrame()->router().SetActiveView(&list);
    AboutBoxWatch watch;
    // Closes the open About box once the commands wanted have run.
    size_t closeAfter = 3;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
      auto* about = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
      if (about && list.executed.size() >= closeAfter) about->accept();
    });
    closer.start(5);

    const std::string about = std::to_string(cmd::kAbout) + "\n";
    std::string burst;
    for (int i = 0; i < 200; ++i) burst += about;
    burst += std::to_string(cmd::kNext) + "\n";
    for (int i = 0; i < 200; ++i) burst += about;
    burst += std::to_string(cmd::kPrevious) + "\n" + std::to_string(cmd::kFirst);
    QVERIFY(SendSocketLine(instance.socketPath(), burst, 5000));
    QVERIFY(QTest::qWaitFor([&] { return list.executed.size() == 3 && watch.open == 0; }, 20000));
    QCOMPARE(watch.shown, 1);
    QCOMPARE(watch.mostOpen, 1);
    QCOMPARE(list.executed, (std::vector<int>{cmd::kNext, cmd::kPrevious, cmd::kFirst}));

    closeAfter = 4;
    QTimer::singleShot(
        0, [&] { QVERIFY(SendSocketLine(instance.socketPath(), about + std::to_string(cmd::kLast), 5000)); });
    app.mainFrame()->router().Execute(cmd::kAbout);  // the user's, from the menu
    QCOMPARE(watch.shown, 2);
    QCOMPARE(watch.mostOpen, 1);
    QCOMPARE(list.executed.back(), cmd::kLast);

    app.mainFrame()->router().SetActiveView(nullptr);
    app.CloseMainWindow();
    app.ExitInstance(0);
  }

  // While the newsreader link waits for a file the newsreader holds, the socket's later
  // commands wait behind it, and the window goes on painting; all run once the file is let go.
  void aCommandWaitingForAFileHoldsTheSocketsCommandsBehindIt() {
    testing::TempDir pictures;
    const std::string picture = pictures / "a.jpg";
    QCOMPARE(Picture(Picture::Format::Jpeg, 16, 16, 24).SaveToFile(picture), 0);
    home_.settings().Set(settings::kLastDirectory, pictures.path());
    home_.settings().SetSettingString(kGeneral, settings::DirMruName(0), pictures.path());
    const std::string addFile = std::string(std::getenv("PIXMERE_HOME")) + "add.txt";
    testing::WriteFile(addFile, "");
    SingleInstance instance;
    QCOMPARE(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    CPixmereApp app(&instance);
    QVERIFY(app.InitInstance());
    RunPosted();  // the first Refresh
    app.newsreaderLink()->SetRetryInterval(std::chrono::milliseconds(5));
    testing::WriteFile(addFile, picture + ",A,g,1,1,0\r\n");
    int listedWhenNextRan = -1;
    auto* real = qobject_cast<CPixmereView*>(app.mainFrame()->listPane());
    QVERIFY(real);
    struct Probe : RecordingView {
      std::function<void()> onExecute;
      void Execute(int id) override {
        RecordingView::Execute(id);
        onExecute();
      }
    } next;
    next.handled = {cmd::kNext};
    next.onExecute = [&] { listedWhenNextRan = real->fileCount(); };
    app.mainFrame()->router().SetActiveView(&next);

    int paints = 0;
    struct PaintWatch : QObject {
      int* paints;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*paints;
        return false;
      }
    } watch;
    watch.paints = &paints;
    app.mainFrame()->installEventFilter(&watch);
    {
      testing::HeldLock newsreader(addFile);
      QVERIFY(newsreader.locked());
      QVERIFY(SendSocketLine(instance.socketPath(), "1001\n" + std::to_string(cmd::kNext), 1000));
      QTRY_VERIFY_WITH_TIMEOUT(app.newsreaderLink()->busy(), 5000);
      app.mainFrame()->update();
      QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 5000);
      QVERIFY(app.newsreaderLink()->busy());
      QVERIFY(next.executed.empty());
    }
    QTRY_COMPARE_WITH_TIMEOUT(next.executed, std::vector<int>{cmd::kNext}, 5000);
    QCOMPARE(listedWhenNextRan, 1);
    app.mainFrame()->router().SetActiveView(nullptr);
    app.CloseMainWindow();
    app.ExitInstance(0);
  }

  void anEndingSignalDuringADialogStillSavesEverything() {
    CPixmereApp app(nullptr);
    QVERIFY(app.InitInstance());
    app.mainFrame()->setGeometry(60, 70, 500, 350);
    const QRect placed = app.mainFrame()->frameGeometry();  // the placement is the outer rectangle
    bool dialogWasOpen = false;
    bool closedBySignal = true;
    // The signal comes while the About box is open, and ends its event loop too.
    QTimer::singleShot(0, [&] {
      dialogWasOpen = QApplication::activeModalWidget() != nullptr;
      ::raise(SIGTERM);
    });
    // Should the signal not end it, the box is closed all the same, so that the test ends.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        closedBySignal = false;
        modal->close();
      }
    });
    giveUp.start(5000);
    app.mainFrame()->router().Execute(cmd::kAbout);
    QVERIFY(dialogWasOpen);
    QVERIFY(closedBySignal);
    QVERIFY(!app.mainFrame()->isVisible());
    app.ExitInstance(0);
    home_.Open();
    QCOMPARE(home_.settings().Get(settings::kHorizontalPosition), placed.x());
    QCOMPARE(home_.settings().Get(settings::kWidth), placed.width());
  }

  void theListFillsThePaneAndTheDecodingAheadReachesItsStatusText() {
    testing::TempDir pictures;
    const std::string picture = pictures / "a.jpg";
    QCOMPARE(Picture(Picture::Format::Jpeg, 16, 16, 24).SaveToFile(picture), 0);
    home_.settings().Set(settings::kLastDirectory, pictures.path());
    home_.settings().SetSettingString(kGeneral, settings::DirMruName(0), "/somewhere/else");
    home_.settings().SetSettingString(kGeneral, settings::DirMruName(1), pictures.path());
    CPixmereApp app(nullptr);
    QVERIFY(app.InitInstance());
    CMainFrame* frame = app.mainFrame();
    QVERIFY(qobject_cast<CPixmereView*>(frame->listPane()));
    // The directory bar shows the remembered directory from the start.
    QCOMPARE(frame->directoryBar()->comboBox()->currentText(), QString::fromStdString(pictures.path()));
    RunPosted();  // the first Refresh
    QVERIFY(frame->statusText().startsWith("1 Files"));

    // The worker's start and end of a picture come back as queued calls that rebuild the text.
    frame->SetStatusText(QStringLiteral("something else"));
    app.prefetchWorker()->Want({{picture, {}}});
    QTRY_VERIFY_WITH_TIMEOUT(frame->statusText().startsWith("1 Files"), 5000);
    app.CloseMainWindow();
    app.ExitInstance(0);
    home_.Open();
    QCOMPARE(home_.settings().Get(settings::kLastDirectory), pictures.path());
  }

 private:
  FrameHome home_;
};

QTEST_MAIN(AppLifecycleTest)
#include "app_lifecycle_test.moc"
