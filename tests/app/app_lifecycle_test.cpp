// The application's start-up and shutdown in one process: what start-up reads and posts, what
// shutdown stores, and the commands the application answers for.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "../frame/frame_test_support.h"
#include "app/about_dialog.h"
#include "app/pixmere_app.h"
#include "base/product_version.h"
#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/command_router.h"
#include "frame/main_frame.h"
#include "frame/toolbar_manager.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;
using pixmere::test::FrameHome;
using pixmere::test::RecordingView;
using pixmere::test::RunPosted;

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

  void anEndingSignalDuringADialogStillSavesEverything() {
    CPixmereApp app(nullptr);
    QVERIFY(app.InitInstance());
    app.mainFrame()->setGeometry(60, 70, 500, 350);
    const QRect placed = app.mainFrame()->frameGeometry();  // the placement is the outer rectangle
    bool dialogWasOpen = false;
    // As the signal's pipe wakes the event loop of the open About box.
    QTimer::singleShot(0, [&] {
      dialogWasOpen = QApplication::activeModalWidget() != nullptr;
      app.CloseMainWindow();
    });
    app.mainFrame()->router().Execute(cmd::kAbout);
    QVERIFY(dialogWasOpen);
    QVERIFY(!app.mainFrame()->isVisible());
    app.ExitInstance(0);
    home_.Open();
    QCOMPARE(home_.settings().Get(settings::kHorizontalPosition), placed.x());
    QCOMPARE(home_.settings().Get(settings::kWidth), placed.width());
  }

 private:
  FrameHome home_;
};

QTEST_MAIN(AppLifecycleTest)
#include "app_lifecycle_test.moc"
