// The main window driven for real on the offscreen platform: the command route, the keys, the
// status panes, and what the window keeps from one run to the next, including saved state that
// cannot be used.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fstream>

#include "base/browse_for_folder.h"
#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/bar_state.h"
#include "frame/command_router.h"
#include "frame/directory_bar.h"
#include "frame/frame_placement.h"
#include "frame/pixmere_doc.h"
#include "frame/progress_status_bar.h"
#include "frame/toolbar_manager.h"
#include "frame_test_support.h"
#include "settings/settings_keys.h"

using namespace pixmere;
using pixmere::test::FrameHome;
using pixmere::test::RecordingView;
using pixmere::test::RunPosted;

Q_DECLARE_METATYPE(QKeySequence)

namespace {

// Reads the state the action holds now and does not ask the targets again. After a rule changes, a
// test needs UpdateAll or another trigger before this shows it.
bool Enabled(CMainFrame& frame, int id) {
  return frame.router().Action(id)->isEnabled();
}

// The command ids of the main toolbar, from first to last.
std::vector<int> MainButtons(CMainFrame& frame) {
  return frame.toolBarManager().Buttons(frame.FindMainToolBar());
}

// Records the text a label holds each time it is painted.
class PaintRecorder : public QObject {
 public:
  // Both the label and the list are kept by reference, so they must outlive the recorder.
  PaintRecorder(QLabel* label, QStringList& painted) : label_(label), painted_(painted) {
    label->installEventFilter(this);
  }

 protected:
  // The filter runs before the label handles the event, so the text noted is the one about to be
  // drawn. Returning false lets the label go on and paint it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) painted_ << label_->text();
    return false;
  }

 private:
  QLabel* label_;
  QStringList& painted_;
};

}  // namespace

// Each test builds its own frame over home_. Ending a run with FrameHome::EndRun and calling
// MakeFrame again stands for a restart, since the hive stays as the first run left it.
// RecordingView takes the place of the view, the application or the newsreader link and notes
// which commands arrive.
class FrameWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and each data row. It deletes the hive file, so each one begins
  // as a first start.
  void init() { home_.Reset(); }

  // With no view, application or newsreader link set, the frame is the one target left. The first
  // list holds commands it handles itself, the second commands it does not.
  void commandsNobodyHandlesAreDisabledEverywhere() {
    auto frame = home_.MakeFrame();
    for (int id : {cmd::kOptions, cmd::kCustomizeToolbar, cmd::kDirectoryBar, cmd::kViewToolbar,
                   cmd::kViewStatusBar, cmd::kEscape})
      QVERIFY2(Enabled(*frame, id), qPrintable(QString::number(id)));
    for (int id : {cmd::kRefresh, cmd::kThumbnails, cmd::kPrevious, cmd::kNext, cmd::kTagImage,
                   cmd::kSelectAll, cmd::kMoveButton, cmd::kShowFabrivex, cmd::kAbout, cmd::kExit})
      QVERIFY2(!Enabled(*frame, id), qPrintable(QString::number(id)));
    // The toolbar's buttons follow their actions.
    QToolBar* main = frame->FindMainToolBar();
    QVERIFY(!main->widgetForAction(frame->router().Action(cmd::kPrevious))->isEnabled());

    RecordingView application;
    application.handled = {cmd::kAbout, cmd::kExit};
    frame->SetApplicationTarget(&application);
    // No UpdateAll comes in between: setting the application target must refresh the action states
    // by itself.
    QVERIFY(Enabled(*frame, cmd::kAbout));
    QVERIFY(Enabled(*frame, cmd::kExit));
  }

  void theActiveViewIsAskedFirst() {
    auto frame = home_.MakeFrame();
    RecordingView view;
    view.handled = {cmd::kRefresh, cmd::kOptions};
    // The view claims Options and disables it. The frame would enable it, but the first target
    // that handles a command decides its state.
    view.disabled = {cmd::kOptions};
    frame->router().SetActiveView(&view);
    frame->router().UpdateAll();
    QVERIFY(Enabled(*frame, cmd::kRefresh));
    QVERIFY2(!Enabled(*frame, cmd::kOptions), "the view's rule hides the frame's");

    frame->router().Action(cmd::kRefresh)->trigger();
    QCOMPARE(view.executed, std::vector<int>{cmd::kRefresh});
    // A disabled command does not run even when asked directly.
    QVERIFY(!frame->router().Execute(cmd::kOptions));
    // Posted commands (Refresh at start-up, the newsreader's) take the same route; unhandled
    // ones are dropped.
    frame->PostCommand(cmd::kRefresh);
    // The view does not handle this command, so it must leave no trace. Of the two calls, the
    // posted Refresh alone adds to the record.
    frame->OnCommand(cmd::kNewImages);
    RunPosted();
    QCOMPARE(view.executed, (std::vector<int>{cmd::kRefresh, cmd::kRefresh}));
    // The view is declared after the frame and so is destroyed before it. The router has to let go
    // of the pointer first.
    frame->router().SetActiveView(nullptr);
  }

  void theNewsreaderCommandsGoToTheLink() {
    auto frame = home_.MakeFrame();
    RecordingView link;
    link.handled = {cmd::kNewImages, cmd::kShowImage, cmd::kShowFabrivex};
    link.disabled = {cmd::kShowFabrivex};  // the newsreader is not running
    frame->SetNewsreaderLink(&link);
    frame->OnCommand(cmd::kShowImage);
    frame->OnCommand(cmd::kCounts);  // not the link's: dropped
    // OnCommand runs its command at once, while this one waits for the event loop. ShowImage
    // therefore comes before NewImages in the record.
    frame->PostCommand(cmd::kNewImages);
    RunPosted();
    QCOMPARE(link.executed, (std::vector<int>{cmd::kShowImage, cmd::kNewImages}));
    QVERIFY(!Enabled(*frame, cmd::kShowFabrivex));
    link.disabled.clear();
    // The link changed its answer without telling the frame, so the states must be asked for
    // again. Setting or removing the link, as below, refreshes them without this call.
    frame->router().UpdateAll();
    QVERIFY(Enabled(*frame, cmd::kShowFabrivex));
    frame->SetNewsreaderLink(nullptr);
    QVERIFY(!Enabled(*frame, cmd::kShowFabrivex));
  }

  void aMenuAsksForItsStatesBeforeItShows() {
    auto frame = home_.MakeFrame();
    RecordingView view;
    frame->router().SetActiveView(&view);
    // Filled in after SetActiveView, so the refresh made there has not seen it and the action is
    // still disabled.
    view.handled = {cmd::kThumbnails};
    QVERIFY(!Enabled(*frame, cmd::kThumbnails));  // not asked yet
    QMenu* viewMenu = frame->menuBar()->actions().at(2)->menu();
    // Sends the signal without opening a popup. The direct connection makes the slots run before
    // the next line checks the state.
    QVERIFY(QMetaObject::invokeMethod(viewMenu, "aboutToShow", Qt::DirectConnection));
    QVERIFY(Enabled(*frame, cmd::kThumbnails));
    frame->router().SetActiveView(nullptr);
  }

  // The Customize sheet is not modal: customize_test.cpp opens it by its command.
  void optionsOpensItsSheet() {
    const int command = cmd::kOptions;
    const QString caption = QStringLiteral("Options");
    auto frame = ShownFrame();
    RecordingView view;
    view.handled = {cmd::kRefresh};
    frame->router().SetActiveView(&view);
    QString shown;
    QWidget* owner = nullptr;
    // Execute does not return while the modal sheet is open, so this must be queued beforehand. It
    // fires inside the sheet's own event loop, notes the title and owner and closes the sheet. If
    // no sheet appears, shown stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
      if (QWidget* sheet = QApplication::activeModalWidget()) {
        shown = sheet->windowTitle();
        owner = sheet->parentWidget();
        sheet->close();
      }
    });
    QVERIFY(frame->router().Execute(command));
    QCOMPARE(shown, caption);
    QCOMPARE(owner, frame.get());
    // A Refresh asked for by the sheet would be posted, so the queue has to run before its absence
    // means anything.
    RunPosted();
    QVERIFY2(view.executed.empty(), "a sheet closed without OK asks for no Refresh");
    frame->router().SetActiveView(nullptr);
  }

  // Positions matter beyond the look of the menu: aMenuAsksForItsStatesBeforeItShows also finds
  // the View menu by index 2, and the sort submenu is taken from index 10 below.
  void theViewMenuIsBuiltInItsOrder() {
    auto frame = home_.MakeFrame();
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions()) titles << top->text();
    QCOMPARE(titles, (QStringList{"&Pixmere", "&Edit", "&View", "&Image", "&Slideshow", "&Help"}));
    QStringList items;
    for (QAction* item : frame->menuBar()->actions().at(2)->menu()->actions())
      items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // Qt draws what follows the tab in the shortcut column. It is text, so this does not test that
    // the key works; keysReachTheirCommands does that.
    QCOMPARE(items, (QStringList{"T&humbnails", "Main &Toolbar", "&Status Bar", "&Directory Bar", "-",
                                 "Toggle &Image Mode\tEnter", "Full Scr&een\tF11", "-", "This Session &Only",
                                 "-", "Sort &By", "&Choose Directory...\tCtrl+O", "Fi&lter\tCtrl+F",
                                 "-", "Show Tidewell's &Fabrivex...\tCtrl+I"}));
    QStringList sorts;
    for (QAction* item : frame->menuBar()->actions().at(2)->menu()->actions().at(10)->menu()->actions())
      sorts << item->text();
    QCOMPARE(sorts, (QStringList{"&1 File Name", "&2 File Size", "&3 Newsgroup", "&4 Subject",
                                 "&5 Decode Date", "&6 New"}));
  }

  void keysReachTheirCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");
    QTest::newRow("+") << int(Qt::Key_Plus) << 0 << cmd::kEnlarge;
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << cmd::kReduce;
    // Qt marks keypad keys with a modifier of their own. They must reach the same command as the
    // main keys, although other modifiers have to match exactly.
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << cmd::kEnlarge;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << cmd::kReduce;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << cmd::kSelectAll;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << int(Qt::ControlModifier) << cmd::kHalftone;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << cmd::kShowFabrivex;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier) << cmd::kProtect;
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(Qt::ControlModifier) << cmd::kMove;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << cmd::kChooseDirectory;
    QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << cmd::kOptions;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << cmd::kSpawnWindow;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << cmd::kExit;
    QTest::newRow("T") << int(Qt::Key_T) << 0 << cmd::kTagImage;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << cmd::kDelete;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << cmd::kEscape;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << cmd::kRefresh;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << cmd::kProperties;
    // The keypad's Enter is a different key code from Return, so it needs its own row.
    QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier)
                               << cmd::kProperties;
  }

  void keysReachTheirCommands() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    auto frame = ShownFrame();
    RecordingView view;
    // The view claims every command and is asked first, so Exit or Options is recorded here and
    // does not close the window or open a sheet.
    for (int id : AllCommands()) view.handled.insert(id);
    frame->router().SetActiveView(&view);
    QTest::keyClick(frame->listPane(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Comparing the whole list also shows that the key ran one command once, and not a second one
    // with a similar key such as Ctrl+O and Ctrl+Shift+O.
    QCOMPARE(view.executed, std::vector<int>{command});
    frame->router().SetActiveView(nullptr);
  }

  void keysFollowTheRulesAndCanBeSwitchedOff() {
    auto frame = ShownFrame();
    RecordingView view;
    view.handled = {cmd::kRefresh, cmd::kTagImage};
    frame->router().SetActiveView(&view);

    // The rule is asked as the key comes, not at the last timer tick.
    view.disabled = {cmd::kRefresh};
    // Leaves the Refresh action disabled. The view then lifts its rule without an update, so F5
    // works only if the view is asked again when the key arrives.
    frame->router().UpdateAll();
    view.disabled.clear();
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QCOMPARE(view.executed, std::vector<int>{cmd::kRefresh});

    // The opposite case: the rule now forbids Refresh and no update has been made, yet the key
    // must do nothing. The count stays at 1.
    view.disabled = {cmd::kRefresh};
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QCOMPARE(view.executed.size(), size_t{1});
    view.disabled.clear();

    // No modifier means none may be held.
    QTest::keyClick(frame->listPane(), Qt::Key_T, Qt::ShiftModifier);
    QCOMPARE(view.executed.size(), size_t{1});

    frame->EnableAccelerators(false);
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QCOMPARE(view.executed.size(), size_t{1});
    frame->EnableAccelerators(true);
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QCOMPARE(view.executed.size(), size_t{2});
    frame->router().SetActiveView(nullptr);
  }

  void ctrlOChoosesTheDirectoryThroughTheFolderBrowser() {
    auto frame = ShownFrame();
    // The name is appended without a separator, so PIXMERE_HOME has to end in a slash for the
    // folder to lie inside it. It must also be set, since a std::string cannot be built from a
    // null pointer.
    const std::string chosen = std::string(std::getenv("PIXMERE_HOME")) + "pictures";
    QDir().mkpath(QString::fromStdString(chosen));
    QString title;
    ScopedFolderPicker picker([&](QWidget*, const QString& caption, const std::string&) {
      title = caption;
      return std::optional<std::string>(chosen);
    });
    QTest::keyClick(frame->listPane(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("Directory to open"));
    // One choice must reach both the bar, where it becomes the top entry, and the catalogue, which
    // takes it as its directory.
    QCOMPARE(frame->directoryBar()->DirectoryAt(0), chosen);
    QCOMPARE(frame->document().catalogue().directory(), chosen);
  }

  void theStatusTextComesBackWhenAPromptClears() {
    auto frame = home_.MakeFrame();
    CProgressStatusBar* bar = frame->statusBarPane();
    frame->SetStatusText(QStringLiteral("12 files, 3 MB"));
    QCOMPARE(bar->ShownText(), QStringLiteral("12 files, 3 MB"));
    QStatusTipEvent prompt(QStringLiteral("Refresh the list of files"));
    QCoreApplication::sendEvent(frame.get(), &prompt);
    QCOMPARE(bar->ShownText(), QStringLiteral("Refresh the list of files"));
    // Qt sends an empty tip when the pointer leaves a menu item. That must bring back the text set
    // before the prompt, not leave the pane blank.
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(frame.get(), &cleared);
    QCOMPARE(bar->ShownText(), QStringLiteral("12 files, 3 MB"));
    QCOMPARE(frame->router().Action(cmd::kRefresh)->statusTip(), QStringLiteral("Refresh the list of files"));
    QCOMPARE(frame->router().Action(cmd::kRefresh)->toolTip(), QStringLiteral("Refresh (F5)"));
  }

  void aLongStatusTextDoesNotHoldTheWindowWide() {
    auto frame = home_.MakeFrame();
    frame->show();
    frame->resize(320, 400);
    frame->SetStatusText(QString(200, QChar('x')));
    // Layout requests are posted events. Without delivering them the size hint could still be the
    // one from before the long text.
    QCoreApplication::sendPostedEvents();
    QVERIFY2(frame->minimumSizeHint().width() < 320,
             qPrintable(QString::number(frame->minimumSizeHint().width())));
    frame->resize(320, 400);
    QCOMPARE(frame->width(), 320);
  }

  void theStatusTextIsPaintedWhileTheWindowIsBusy() {
    // A directory scan on the GUI thread reports every 50 files; no event loop runs until it ends.
    const std::string directory = std::string(std::getenv("PIXMERE_HOME")) + "busy";
    QDir().mkpath(QString::fromStdString(directory));
    // With 120 files the scan reports at 0, 50 and 100 and does not reach 150, which gives the
    // exact list expected below.
    for (int i = 0; i < 120; ++i) std::ofstream(directory + "/p" + std::to_string(i) + ".jpg") << "x";
    auto frame = ShownFrame();
    CProgressStatusBar* bar = frame->statusBarPane();
    qint64 now = 1000;
    // The bar reads the time from now, so what counts as a burst depends on this test and not on
    // the speed of the machine.
    bar->SetClock([&now] { return now; });
    QStringList painted;
    PaintRecorder recorder(bar->textPane(), painted);

    // Reports far enough apart are each painted before the work goes on.
    frame->document().catalogue().statusText = [&](const std::string& text) {
      // Moves the clock by the full interval before each report, so none falls into the burst of
      // the one before. This function replaces the catalogue's callback and must pass the text on
      // to the frame itself.
      now += CProgressStatusBar::kImmediatePaintMs;
      frame->SetStatusText(QString::fromStdString(text));
    };
    frame->document().SetDirectory(directory, true);
    QCOMPARE(painted, (QStringList{"Scanning directory...", "Scanning directory... 0 files",
                                   "Scanning directory... 50 files", "Scanning directory... 100 files", ""}));

    // Within a burst the first is painted at once, the last once the loop runs again.
    painted.clear();
    // One step separates this burst from the last scan report. The clock then stands still, so the
    // second and third texts arrive 0 ms after the first and have to wait for the event loop.
    now += CProgressStatusBar::kImmediatePaintMs;
    frame->SetStatusText(QStringLiteral("Reading database..."));
    frame->SetStatusText(QStringLiteral("Reading database... 50 lines"));
    frame->SetStatusText(QStringLiteral("Reading database... 100 lines"));
    QCOMPARE(painted, QStringList{"Reading database..."});
    RunPosted();
    // Checks the last entry alone, since the number of repaints once the loop runs is not fixed.
    QCOMPARE(painted.last(), QStringLiteral("Reading database... 100 lines"));
  }

  void progressPaneFillsItsShare_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("filledOf48");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("half") << 50 << 24;
    // 33 % of 48 is 15.84, and the share is cut down to 15, not rounded to 16.
    QTest::newRow("a third") << 33 << 15;
    QTest::newRow("whole") << 100 << 48;
    QTest::newRow("over, kept inside") << 150 << 48;
    QTest::newRow("negative") << -20 << 0;
  }

  void progressPaneFillsItsShare() {
    QFETCH(int, percent);
    QFETCH(int, filledOf48);
    auto frame = home_.MakeFrame();
    ProgressPane* pane = frame->statusBarPane()->progressPane();
    QCOMPARE(pane->width(), 50);
    // One pixel of frame on each side leaves 48 of the 50, at x = 1 to 48.
    QCOMPARE(pane->contentsRect().width(), 48);
    frame->statusBarPane()->SetProgressPercent(percent);
    // The value is reported as it was set, even 150 or -20. The limits apply to the filled width.
    QCOMPARE(frame->statusBarPane()->progressPercent(), percent);
    QCOMPARE(pane->FilledWidth(), filledOf48);

    const QImage drawn = pane->grab().toImage();
    const int y = drawn.height() / 2;
    const QColor highlight = pane->palette().color(QPalette::Highlight);
    const QColor face = pane->palette().color(QPalette::Button);
    const qreal scale = drawn.devicePixelRatio();
    // Samples the first and last pixel inside the frame: x = 1 is filled as soon as there is
    // progress, and x = 48 keeps the face colour until the pane is full. The scale turns these
    // into pixels of the grabbed image on a high-density screen.
    if (filledOf48 > 0) QCOMPARE(drawn.pixelColor(int(1 * scale), y), highlight);
    if (filledOf48 < 48) QCOMPARE(drawn.pixelColor(int(48 * scale), y), face);
    // Its frame is drawn whatever the value, as the count panes' is: at 0 % the pane is no gap.
    const QImage count = frame->statusBarPane()->waitingPane()->grab().toImage();
    const QColor border = count.pixelColor(0, count.height() / 2);
    // If the border had the face colour, the two comparisons below would pass without a frame
    // being drawn.
    QVERIFY(border != face);
    QCOMPARE(drawn.pixelColor(0, y), border);
    QCOMPARE(drawn.pixelColor(drawn.width() - 1, y), border);
  }

  void countPanesShowTheirTexts() {
    auto frame = home_.MakeFrame();
    CProgressStatusBar* bar = frame->statusBarPane();
    QCOMPARE(bar->waitingPane()->text(), QStringLiteral("Waiting: 0"));
    QCOMPARE(bar->donePane()->text(), QStringLiteral("Done: 0"));
    bar->SetWaitingCount(5);
    bar->SetDoneCount(3);
    QCOMPARE(bar->waitingPane()->text(), QStringLiteral("Waiting: 5"));
    QCOMPARE(bar->donePane()->text(), QStringLiteral("Done: 3"));
    QCOMPARE(bar->waitingPane()->width(), 70);
  }

  void aFirstRunDocksTheDirectoryBarBesideTheMainToolbarOnce() {
    auto frame = home_.MakeFrame();
    QCOMPARE(home_.settings().Get(settings::kDirbarposInitialized), 1);
    // Docking is posted, so directly after construction the bar still starts a row of its own. The
    // break disappears once the posted work has run.
    QVERIFY(frame->toolBarBreak(frame->directoryBar()));
    RunPosted();
    QVERIFY(!frame->toolBarBreak(frame->directoryBar()));
    QCOMPARE(frame->toolBarArea(frame->directoryBar()), Qt::TopToolBarArea);
    QCOMPARE(MainButtons(*frame), DefaultMainToolBar());

    // The user puts it on a row of its own; the next run keeps that and docks nothing.
    frame->insertToolBarBreak(frame->directoryBar());
    // The hive keeps kDirbarposInitialized at 1, so the next frame must leave the user's
    // arrangement alone even after its posted work has run.
    FrameHome::EndRun(frame);
    frame = home_.MakeFrame();
    RunPosted();
    QVERIFY(frame->toolBarBreak(frame->directoryBar()));
  }

  void theFirstRunPutsTheWholeWindowAtItsDefaultPlace() {
    auto frame = ShownFrame();
    // The platform frames the window: the placement is the frame's, title bar included.
    QVERIFY(frame->frameGeometry() != frame->geometry());
    QCOMPARE(frame->frameGeometry(), QRect(10, 10, 600, 400));
  }

  void placementBarsAndButtonsSurviveARestart() {
    auto frame = ShownFrame();
    // Lets the first-run docking finish, so that it cannot move a bar after the changes below.
    RunPosted();
    frame->setGeometry(100, 120, 500, 300);
    // setGeometry sets the inner area, but the settings hold the outer rectangle with the title
    // bar. Saving one and restoring it as the other would shift the window at each restart.
    const QRect outer = frame->frameGeometry();
    QToolBar* main = frame->FindMainToolBar();
    frame->addToolBar(Qt::BottomToolBarArea, main);
    frame->toolBarManager().InsertButton(main, 0, cmd::kRefresh);
    frame->statusBarPane()->hide();
    FrameHome::EndRun(frame);

    QCOMPARE(home_.settings().Get(settings::kHorizontalPosition), outer.x());
    QCOMPARE(home_.settings().Get(settings::kVerticalPosition), outer.y());
    QCOMPARE(home_.settings().Get(settings::kWidth), outer.width());
    QCOMPARE(home_.settings().Get(settings::kHeight), outer.height());
    frame = ShownFrame();
    RunPosted();
    QCOMPARE(frame->frameGeometry(), outer);
    // Checked along with the outer rectangle: together they show that the inner area came back as
    // well.
    QCOMPARE(frame->geometry(), QRect(100, 120, 500, 300));
    QCOMPARE(frame->toolBarArea(frame->FindMainToolBar()), Qt::BottomToolBarArea);
    QCOMPARE(MainButtons(*frame).front(), cmd::kRefresh);
    QCOMPARE(MainButtons(*frame).size(), DefaultMainToolBar().size() + 1);
    QVERIFY(!frame->IsStatusBarVisible());
  }

  void unusableSavedBarsGiveDefaultsAndAreKept_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("buttons");
    // These made-up bytes go through WrapLayout, so this row spoils what is inside the wrapper,
    // while the row above replaces the whole value.
    const std::vector<uint8_t> foreign = WrapLayout({0x00, 0x00, 0x00, 0xff, 0x12, 0x34});
    QTest::newRow("garbage layout") << QByteArray("not a layout at all") << QStringLiteral("32776,32777");
    QTest::newRow("layout of another kind")
        << QByteArray(reinterpret_cast<const char*>(foreign.data()), qsizetype(foreign.size()))
        << QStringLiteral("32776,32777");
    // An empty layout leaves the good one from the first run in place, so only the button list is
    // spoiled, by a line break in the middle of a number.
    QTest::newRow("buttons damaged") << QByteArray() << QStringLiteral("32776,\n77");
  }

  void unusableSavedBarsGiveDefaultsAndAreKept() {
    QFETCH(QByteArray, layout);
    QFETCH(QString, buttons);
    // A good state first, then spoil part of it.
    {
      // A complete run writes a valid saved state for the lines below to damage.
      auto frame = home_.MakeFrame();
      FrameHome::EndRun(frame);
    }
    RegistryHive& hive = home_.hive();
    const std::string summary = home_.Key("ControlBars-Summary");
    if (!layout.isEmpty())
      hive.SetValue(summary, "Layout", kRegBinary, layout.constData(), size_t(layout.size()));
    const std::string text = buttons.toStdString();
    // The size is one more than the text's length so that the closing null byte is stored with it.
    hive.SetValue(home_.Key("ControlBars-Bar0"), "Buttons", kRegSz, text.c_str(), text.size() + 1);
    const auto before = hive.QueryValue(summary, "Layout");
    const auto buttonsBefore = hive.QueryValue(home_.Key("ControlBars-Bar0"), "Buttons");

    auto frame = ShownFrame();
    RunPosted();
    // The defaults are expected in the layout rows too: the button list saved beside an unusable
    // layout does not show up on the toolbar.
    QCOMPARE(MainButtons(*frame), DefaultMainToolBar());
    QVERIFY(!frame->FindMainToolBar()->isHidden());
    QCOMPARE(frame->toolBarArea(frame->FindMainToolBar()), Qt::TopToolBarArea);
    QVERIFY(!frame->directoryBar()->isHidden());
    FrameHome::EndRun(frame);
    // Ending the run must not write the defaults over the state that could not be used. The bytes
    // are the same as before the frame was made.
    QCOMPARE(hive.QueryValue(summary, "Layout")->data, before->data);
    QCOMPARE(hive.QueryValue(home_.Key("ControlBars-Bar0"), "Buttons")->data, buttonsBefore->data);
  }

  void aPlacementOffEveryScreenComesBackAndIsKeptUntilMoved() {
    home_.settings().Set(settings::kHorizontalPosition, 5000);
    home_.settings().Set(settings::kVerticalPosition, -3000);
    auto frame = ShownFrame();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(frame->frameGeometry().topLeft()),
             qPrintable(QStringLiteral("%1,%2").arg(frame->x()).arg(frame->y())));
    FrameHome::EndRun(frame);
    // The window was shown elsewhere but not moved by the user, so the saved 5000 stays and is not
    // replaced by the corrected position.
    QCOMPARE(home_.settings().Get(settings::kHorizontalPosition), 5000);

    frame = ShownFrame();
    frame->move(40, 50);  // where the user drags the title bar to
    FrameHome::EndRun(frame);
    QCOMPARE(home_.settings().Get(settings::kHorizontalPosition), 40);
    QCOMPARE(home_.settings().Get(settings::kVerticalPosition), 50);
  }

  void bringingOnScreen_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("on screen") << QRect(10, 10, 600, 400) << QRect(10, 10, 600, 400);
    // 80 pixels of the title bar remain on the first screen, from x = 1200 to 1280, so the
    // rectangle is left as it is.
    QTest::newRow("mostly off to the right, title still grabbable")
        << QRect(1200, 100, 600, 400) << QRect(1200, 100, 600, 400);
    QTest::newRow("far left") << QRect(-5000, 100, 600, 400) << QRect(0, 100, 600, 400);
    QTest::newRow("above the top") << QRect(100, -500, 600, 400) << QRect(100, 0, 600, 400);
    QTest::newRow("title bar just above the top") << QRect(100, -10, 600, 400) << QRect(100, 0, 600, 400);
    // At y = 780 only 20 pixels show above the bottom edge at 800, so the window moves up to 800 -
    // 400 = 400. In the next row 60 pixels show and nothing moves.
    QTest::newRow("only a sliver at the bottom") << QRect(100, 780, 600, 400) << QRect(100, 400, 600, 400);
    QTest::newRow("title bar at the bottom, grabbable")
        << QRect(100, 740, 600, 400) << QRect(100, 740, 600, 400);
    // The size is cut to the screen's 1280 by 800 as well, since no position could make 2000 by
    // 1500 fit.
    QTest::newRow("bigger than the screen") << QRect(-200, -200, 2000, 1500) << QRect(0, 0, 1280, 800);
    QTest::newRow("on the second screen") << QRect(1400, 100, 600, 400) << QRect(1400, 100, 600, 400);
    // Brought to the far corner of the second screen: x = 1280 + 1280 - 600 = 1960 and y = 768 -
    // 400 = 368.
    QTest::newRow("past the second screen") << QRect(9000, 9000, 600, 400) << QRect(1960, 368, 600, 400);
  }

  void bringingOnScreen() {
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const QList<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 768)};
    QCOMPARE(BroughtOnScreen(rect, screens), expected);
  }

  void oldBuildsGetTheMoveButtonOnce_data() {
    QTest::addColumn<int>("previousBuild");
    QTest::addColumn<bool>("upgraded");
    // The low byte carries the build number: 0xC8 is 200 and 0xC9 is 201. The upgrade applies
    // below 0x010100C9 and not at it.
    QTest::newRow("just below 1.0.1 build 201") << 0x010100C8 << true;
    QTest::newRow("1.0.1 build 201") << 0x010100C9 << false;
    QTest::newRow("this release") << 0x010A012C << false;
  }

  void oldBuildsGetTheMoveButtonOnce() {
    QFETCH(int, previousBuild);
    QFETCH(bool, upgraded);
    const std::vector<int> withoutMove = {cmd::kPrevious, cmd::kNext, 0, cmd::kDelete};
    {
      auto frame = home_.MakeFrame();
      // Saves a toolbar without Move, which the next frame loads and, for an old build, extends at
      // the end.
      frame->toolBarManager().SetButtons(frame->FindMainToolBar(), withoutMove);
      FrameHome::EndRun(frame);
    }
    auto frame = home_.MakeFrame(previousBuild);
    std::vector<int> expected = withoutMove;
    if (upgraded) expected.insert(expected.end(), {0, cmd::kMoveButton});
    QCOMPARE(MainButtons(*frame), expected);
    // A toolbar that has Move already is left as it is.
    if (upgraded) {
      FrameHome::EndRun(frame);
      // Starts with the same old build number again. Move is already on the saved toolbar, so it
      // must not be added a second time.
      frame = home_.MakeFrame(previousBuild);
      QCOMPARE(MainButtons(*frame), expected);
    }
  }

  void theDirectoryBarCommandTogglesAndRemembers() {
    auto frame = home_.MakeFrame();
    QVERIFY(!frame->directoryBar()->isHidden());
    QVERIFY(frame->router().Action(cmd::kDirectoryBar)->isChecked());
    QVERIFY(frame->router().Execute(cmd::kDirectoryBar));
    QVERIFY(frame->directoryBar()->isHidden());
    QVERIFY(!frame->router().Action(cmd::kDirectoryBar)->isChecked());
    QCOMPARE(home_.settings().Get(settings::kDirectoryBar), 0);
    // The command has just stored 0 in the setting, and a request to show the bar does not
    // override that.
    frame->ShowDirectoryBar(true);
    QVERIFY2(frame->directoryBar()->isHidden(), "shown again only when the setting says so");
    FrameHome::EndRun(frame);
    frame = home_.MakeFrame();
    QVERIFY(frame->directoryBar()->isHidden());
  }

  void barToggleCommandsAndTheViewArea() {
    auto frame = ShownFrame();
    const QRect withBars = frame->GetViewArea();
    QVERIFY(frame->router().Execute(cmd::kViewStatusBar));
    QVERIFY(!frame->IsStatusBarVisible());
    const QRect withoutStatus = frame->GetViewArea();
    // A hidden widget keeps its last size in Qt, so the bar's height can still be read and must
    // equal what the view area gained.
    QCOMPARE(withoutStatus.height(), withBars.height() + frame->statusBarPane()->height());
    QVERIFY(frame->router().Execute(cmd::kViewToolbar));
    QVERIFY(!frame->IsToolBarVisible());
    QCOMPARE(frame->GetViewArea().height(), withoutStatus.height() + frame->FindMainToolBar()->height());

    frame->ShowToolBar(true);
    frame->ShowStatusBar(true);
    RunPosted();
    QVERIFY(frame->IsToolBarVisible());
    QVERIFY(frame->IsStatusBarVisible());
  }

  void oddRememberedDirectoriesDoNotStopTheWindowAndAreKept() {
    // A directory gone since, one with a newline, one that is not UTF-8.
    const std::string odd[] = {"/no/such/directory", "/tmp/two\nlines", "/tmp/caf\xe9"};
    for (int i = 0; i < 3; ++i) home_.settings().SetSettingString(kGeneral, settings::DirMruName(i), odd[i]);
    auto frame = ShownFrame();
    RunPosted();
    QVERIFY(frame->isVisible());
    // Three directories and "More...". The missing one and the two odd names are all kept as
    // entries.
    QCOMPARE(frame->directoryBar()->ItemCount(), 4);
    QCOMPARE(frame->directoryBar()->DirectoryAt(2), odd[2]);
    FrameHome::EndRun(frame);
    for (int i = 0; i < 3; ++i)
      QCOMPARE(home_.settings().GetSettingString(kGeneral, settings::DirMruName(i)), odd[i]);
  }

  void closingSavesAChangedCatalogue() {
    const std::string catalogue = std::string(std::getenv("PIXMERE_HOME")) + "images.txt";
    ::unlink(catalogue.c_str());
    auto frame = home_.MakeFrame();
    FrameHome::EndRun(frame);
    // A stream on a file that does not exist is not good, so this shows that closing an unchanged
    // catalogue created no file.
    QVERIFY2(!std::ifstream(catalogue).good(), "nothing changed, nothing written");

    frame = home_.MakeFrame();
    // Marks the catalogue as changed without scanning anything, so the flag alone must cause the
    // save on closing.
    frame->document().catalogue().SetDirty(true);
    FrameHome::EndRun(frame);
    QVERIFY(std::ifstream(catalogue).good());
  }

 private:
  // Key tests need an active window with the list pane focused, since that is where they send
  // their keys. Waiting for activation runs the event loop, so posted work may already be done on
  // return. If the window does not become active, this warns and the test goes on.
  std::unique_ptr<CMainFrame> ShownFrame() {
    auto frame = home_.MakeFrame();
    frame->show();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame.get())) qWarning("window did not become active");
    frame->listPane()->setFocus();
    return frame;
  }

  // A member and not a local of each test, because init has to reset it. Frames hold pointers to
  // its settings and hive and must be gone before the next Reset.
  FrameHome home_;
};

QTEST_MAIN(FrameWindowTest)
#include "frame_window_test.moc"
