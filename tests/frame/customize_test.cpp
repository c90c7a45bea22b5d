// The Customize sheet over the real window, opened by its command: its pages, buttons dragged
// from it onto toolbars, buttons dragged along and off toolbars, toolbars of the user's own, the
// window held while it is open, and all of it kept for the next run. Every drag is a real one:
// pressed, moved and released with the mouse (see drag_driver.h).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "drag_driver.h"
#include "frame/command_router.h"
#include "frame/customize_sheet.h"
#include "frame/drag_loop.h"
#include "frame/toolbar_editing.h"
#include "frame/toolbar_manager.h"
#include "frame_test_support.h"

using namespace pixmere;
using pixmere::test::DragAndDrop;
using pixmere::test::DragPlatform;
using pixmere::test::FrameHome;
using pixmere::test::RecordingView;
using pixmere::test::RunPosted;

namespace {

// The index counts separators too, as the lists from Buttons do with their 0 entries. It must lie
// within the bar's actions.
QWidget* EntryWidget(QToolBar* bar, int index) {
  return bar->widgetForAction(bar->actions().at(index));
}

// A point on the first half of the entry, where a drop goes before it.
QPoint LeftEdgeOf(QToolBar* bar, int index) {
  const QWidget* widget = EntryWidget(bar, index);
  return widget->geometry().topLeft() + QPoint(2, widget->height() / 2);
}

// A point just inside the right edge, where a drop goes after the last entry.
QPoint EndOf(QToolBar* bar) {
  return QPoint(bar->width() - 4, bar->height() / 2);
}

// Index 0 is the page listing the toolbars, 1 the page with the buttons to drag.
void ClickTab(CCustomizeSheet* sheet, int index) {
  QTabBar* tabs = sheet->tabs()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

// The sheet's button for id, its category chosen with a click.
DraggableButton* SheetButton(CCustomizeSheet* sheet, int id) {
  // The buttons page has to be in front before its category list and buttons can be used with the
  // mouse.
  ClickTab(sheet, 1);
  QListWidget* categories = sheet->buttonsPage()->categoryList();
  for (size_t category = 0; category < ButtonCategories().size(); ++category) {
    const std::vector<int>& buttons = ButtonCategories()[category].buttons;
    if (std::find(buttons.begin(), buttons.end(), id) == buttons.end()) continue;
    // The list shows the categories in the order of ButtonCategories, so the category's index is
    // also its row.
    QListWidgetItem* item = categories->item(int(category));
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, Qt::NoModifier,
                      categories->visualItemRect(item).center());
  }
  // The page holds the buttons of the chosen category only, so they are looked up after the click.
  // An id without a button gives null.
  for (DraggableButton* button : sheet->buttonsPage()->buttons()) {
    if (button->command() == id) return button;
  }
  return nullptr;
}

// Drags the sheet's button for id onto bar at pos.
void DragFromSheet(CCustomizeSheet* sheet, int id, QToolBar* bar, const QPoint& pos) {
  DraggableButton* button = SheetButton(sheet, id);
  // A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller goes on
  // with the next statement.
  QVERIFY(button);
  DragAndDrop(button, button->rect().center(), bar, pos);
}

// Picks the entry up at its centre. The drop point is in the coordinates of the widget dropped on,
// which is what LeftEdgeOf and EndOf return for a bar.
void DragEntry(QToolBar* bar, int index, QWidget* to, const QPoint& pos) {
  QWidget* entry = EntryWidget(bar, index);
  DragAndDrop(entry, entry->rect().center(), to, pos);
}

void CloseSheet(CCustomizeSheet* sheet) {
  auto* box = sheet->findChild<QDialogButtonBox*>();
  QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
  // Posted events run before the caller looks again, so that what the close leaves to the event
  // loop is done. One test checks right after this that the window has no sheet left.
  RunPosted();
}

}  // namespace

// Qt Test runs the private slots as tests, calls init before each test and each data row, and
// feeds the rows of a slot ending in _data to the slot of the same name. The helpers further down
// are not slots, so they are not run as tests.
class CustomizeTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { home_.Reset(); }

  void theSheetHasItsTwoPages() {
    auto frame = home_.MakeFrame();
    // The sheet is built directly on the stack and never shown, which is enough to read its pages.
    // The tests that drag open it through the command instead.
    CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Customize"));
    QCOMPARE(sheet.tabs()->tabText(0), QStringLiteral("Toolbars"));
    QCOMPARE(sheet.tabs()->tabText(1), QStringLiteral("Customize Toolbar"));

    CToolbarsPage* bars = sheet.toolbarsPage();
    QCOMPARE(bars->toolBarList()->count(), 1);
    QCOMPARE(bars->toolBarList()->item(0)->text(), QStringLiteral("Main"));
    QCOMPARE(bars->toolBarList()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(bars->showTooltips()->text(), QStringLiteral("&Show Tooltips"));
    QCOMPARE(bars->coolLook()->text(), QStringLiteral("C&ool Look"));
    QCOMPARE(bars->largeButtons()->text(), QStringLiteral("&Large Buttons"));
    QCOMPARE(bars->newButton()->text(), QStringLiteral("&New..."));
    QCOMPARE(bars->resetButton()->text(), QStringLiteral("&Reset"));
    // The first toolbar is selected from the start, so its name already stands in the edit box.
    QCOMPARE(bars->nameEdit()->text(), QStringLiteral("Main"));

    CButtonsPage* buttons = sheet.buttonsPage();
    QCOMPARE(buttons->categoryList()->count(), 3);
    // The sizes add up to 7 + 8 + 2 = 17, the number of button commands. Giving a category another
    // button means changing them here.
    const int expected[] = {7, 8, 2};
    for (int row = 0; row < 3; ++row) {
      buttons->categoryList()->setCurrentRow(row);
      QCOMPARE(buttons->buttons().size(), expected[row]);
    }
    buttons->categoryList()->setCurrentRow(2);
    // A click on a button, without a drag, fills in its description. The first button of the third
    // category is Refresh.
    QTest::mouseClick(buttons->buttons().front(), Qt::LeftButton);
    QCOMPARE(buttons->description()->text(), QStringLiteral("Refresh the list of files"));
  }

  void theCommandOpensTheSheetAndTheToolbarsTakeItsButtons() {
    auto frame = ShownFrame();
    QToolBar* main = frame->FindMainToolBar();
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);
    QCOMPARE(sheet->parentWidget(), frame.get());
    // It comes up over the pane, not over the toolbars it edits.
    const QRect bars(main->mapToGlobal(QPoint(0, 0)), main->size());
    // This is the place recorded before OpenByCommand moved the sheet aside; its present geometry
    // would say nothing about where it came up.
    QVERIFY(!sheetOpenedAt_.intersects(bars));
    QVERIFY(frame->screen()->availableGeometry().contains(sheetOpenedAt_.topLeft()));
    // Asked again, the open sheet comes forward rather than a second one.
    frame->router().Action(cmd::kCustomizeToolbar)->trigger();
    QCOMPARE(frame->findChildren<CCustomizeSheet*>().size(), 1);

    // A drop on the left half of entry 1 goes before it, so Refresh lands between Previous and
    // Next. The drop at the end further down appends Options after Delete.
    DragFromSheet(sheet, cmd::kRefresh, main, LeftEdgeOf(main, 1));
    std::vector<int> expected = DefaultMainToolBar();
    expected.insert(expected.begin() + 1, cmd::kRefresh);
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);
    DragFromSheet(sheet, cmd::kOptions, main, EndOf(main));
    expected.push_back(cmd::kOptions);
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);
    // At the first run's size the directory list beside it gives way: no button folds away.
    RunPosted();
    for (QAction* action : main->actions())
      QVERIFY2(main->widgetForAction(action)->isVisible(), qPrintable(action->text()));

    CloseSheet(sheet);
    QVERIFY(frame->findChildren<CCustomizeSheet*>().isEmpty());
    // Ending the run and making a new frame stands for a restart, so the buttons compared below
    // must have come from the saved settings.
    FrameHome::EndRun(frame);
    frame = home_.MakeFrame();
    QCOMPARE(frame->toolBarManager().Buttons(frame->FindMainToolBar()), expected);
  }

  // A row names the drop target, the index of the entry taken from the main bar, and the index it
  // is dropped before. Indices count the separators and refer to the bar as it is before the drag.
  // The last two columns are the buttons expected on both bars afterwards.
  void draggingAnEntryMovesOrRemovesIt_data() {
    QTest::addColumn<QString>("onto");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("before");  // -1: the end of the bar
    QTest::addColumn<QList<int>>("main");
    QTest::addColumn<QList<int>>("mine");
    const int prev = cmd::kPrevious, next = cmd::kNext, image = cmd::kToggleImageMode,
              thumbs = cmd::kThumbnails, session = cmd::kThisSessionOnly, move = cmd::kMoveButton,
              del = cmd::kDelete, enlarge = cmd::kEnlarge;
    // The drop goes to the pane, so the value in the before column is not used in this row.
    QTest::newRow("off every toolbar")
        << "pane" << 0 << 0 << QList<int>{next, image, thumbs, session, 0, move, 0, del}
        << QList<int>{enlarge};
    // Entry 0 is dropped before entry 3, Thumbnails. Taking Previous out first shifts Thumbnails
    // to index 2, so Previous must go in at 2 and not at 3; otherwise it would end up behind
    // Thumbnails.
    QTest::newRow("along the bar, to the right")
        << "main" << 0 << 3 << QList<int>{next, image, prev, thumbs, session, 0, move, 0, del}
        << QList<int>{enlarge};
    // Here the entry comes from behind the target, so nothing before the target shifts: entry 3
    // goes in at index 1 as it stands.
    QTest::newRow("along the bar, to the left")
        << "main" << 3 << 1 << QList<int>{prev, thumbs, next, image, session, 0, move, 0, del}
        << QList<int>{enlarge};
    QTest::newRow("to the end of the bar")
        << "main" << 1 << -1 << QList<int>{prev, image, thumbs, session, 0, move, 0, del, next}
        << QList<int>{enlarge};
    // The button has to leave the main bar as well as arrive on the other one: it is moved, not
    // copied.
    QTest::newRow("onto another toolbar")
        << "mine" << 2 << 0 << QList<int>{prev, next, thumbs, session, 0, move, 0, del}
        << QList<int>{image, enlarge};
    // A drop on the entry's own left half must leave the order alone, and must not count as
    // dragging the entry off.
    QTest::newRow("dropped where it was")
        << "main" << 2 << 2 << QList<int>{prev, next, image, thumbs, session, 0, move, 0, del}
        << QList<int>{enlarge};
  }

  void draggingAnEntryMovesOrRemovesIt() {
    QFETCH(QString, onto);
    QFETCH(int, entry);
    QFETCH(int, before);
    QFETCH(QList<int>, main);
    QFETCH(QList<int>, mine);
    auto frame = ShownFrame();
    CToolBarManager& bars = frame->toolBarManager();
    QToolBar* mainBar = frame->FindMainToolBar();
    // The second bar starts with Enlarge alone, so a row that does not drop on it expects exactly
    // that button back.
    QToolBar* myBar = bars.CreateToolBar(cmd::kFirstUserToolBarId, QStringLiteral("Mine"), {cmd::kEnlarge});
    frame->addToolBar(Qt::BottomToolBarArea, myBar);  // a row of its own: no entry folds away
    myBar->show();
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);

    // The list pane takes no buttons, so a drop there is a drop off every toolbar and removes the
    // entry.
    if (onto == QLatin1String("pane")) {
      DragEntry(mainBar, entry, frame->listPane(), frame->listPane()->rect().center());
    } else {
      QToolBar* target = onto == QLatin1String("main") ? mainBar : myBar;
      DragEntry(mainBar, entry, target, before < 0 ? EndOf(target) : LeftEdgeOf(target, before));
    }
    // Buttons returns a vector while the data columns hold QList, so the expected lists are
    // converted to the type QCOMPARE needs.
    QCOMPARE(bars.Buttons(mainBar), std::vector<int>(main.begin(), main.end()));
    QCOMPARE(bars.Buttons(myBar), std::vector<int>(mine.begin(), mine.end()));
    CloseSheet(sheet);
  }

  void closingTheWindowDuringADragSavesTheBarsAsTheyAre() {
    auto frame = ShownFrame();
    QToolBar* main = frame->FindMainToolBar();
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);
    // As an ending signal or the socket's Exit would, while the drag loop runs.
    QTimer::singleShot(0, frame.get(), [&frame] { frame->close(); });
    // Without the close this drag would take the first entry off the bar, as the "off every
    // toolbar" row shows. Cut short, it must leave the entry in place, and the next run finds the
    // default buttons.
    DragEntry(main, 0, frame->listPane(), frame->listPane()->rect().center());
    QVERIFY(!frame->isVisible());
    FrameHome::EndRun(frame);
    frame = home_.MakeFrame();
    QCOMPARE(frame->toolBarManager().Buttons(frame->FindMainToolBar()), DefaultMainToolBar());
  }

  void onlyButtonsAreTaken() {
    auto frame = ShownFrame();
    QToolBar* main = frame->FindMainToolBar();
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);
    // Runs a drag with the given data onto the first entry of the main bar and returns the action
    // the drop ended with; IgnoreAction means nobody took it. ExecDrag does not return before the
    // drag ends, so the move and the release are queued on a timer first. The QDrag takes
    // ownership of the data.
    auto dragData = [&](QMimeData* data) {
      QWidget* source = frame->listPane();
      QTimer::singleShot(0, main, [main] {
        QTest::mouseMove(main, LeftEdgeOf(main, 0));
        QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, LeftEdgeOf(main, 0));
      });
      auto* drag = new QDrag(source);
      drag->setMimeData(data);
      return ExecDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    };
    auto* text = new QMimeData;
    // The number is the id of a real button, but it travels as plain text, so the refusal rests on
    // the format and not on the value.
    text->setText(QStringLiteral("32772"));
    QCOMPARE(dragData(text), Qt::IgnoreAction);
    auto* notAButton = new QMimeData;
    notAButton->setData(kButtonMimeType, "32804");  // Select All has no button image
    QCOMPARE(dragData(notAButton), Qt::IgnoreAction);
    RunPosted();
    QCOMPARE(frame->toolBarManager().Buttons(main), DefaultMainToolBar());
    // The manager itself refuses a command without a button too, not just the drop handling in
    // front of it.
    QVERIFY(!frame->toolBarManager().InsertButton(main, 0, cmd::kSelectAll));
    CloseSheet(sheet);
  }

  void theWindowTakesOnlyToolbarEditsWhileTheSheetIsOpen() {
    auto frame = ShownFrame();
    RecordingView view;
    // The view must handle both commands, or their silence while the sheet is open would prove
    // nothing.
    view.handled = {cmd::kPrevious, cmd::kRefresh};
    frame->router().SetActiveView(&view);
    frame->router().UpdateAll();
    QToolBar* main = frame->FindMainToolBar();
    QWidget* previous = main->widgetForAction(frame->router().Action(cmd::kPrevious));
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);

    QTest::mouseClick(previous, Qt::LeftButton);  // picks the button up, runs nothing
    // Shortcuts are matched in the active window, and the sheet was activated last, so the main
    // window is brought back before F5 is sent.
    frame->activateWindow();
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QMenuBar* menus = frame->menuBar();
    QTest::mouseClick(menus, Qt::LeftButton, Qt::NoModifier,
                      menus->actionGeometry(menus->actions().front()).center());
    QVERIFY2(!QApplication::activePopupWidget(), "no menu opens under the sheet");
    QVERIFY(view.executed.empty());

    CloseSheet(sheet);
    // The same click and key now run both commands, in that order. This shows that the open sheet
    // held them back before, not that the input failed to arrive.
    QTest::mouseClick(previous, Qt::LeftButton);
    frame->activateWindow();
    QTest::keyClick(frame->listPane(), Qt::Key_F5);
    QCOMPARE(view.executed, (std::vector<int>{cmd::kPrevious, cmd::kRefresh}));
    // The view is declared after the frame and so is destroyed before it. The router has to let go
    // of it first.
    frame->router().SetActiveView(nullptr);
  }

  void newToolbarsComeUpShownAndLeaveTheOthersShown() {
    auto frame = ShownFrame();
    CCustomizeSheet* sheet = OpenByCommand(*frame);
    QVERIFY(sheet);
    CToolbarsPage* page = sheet->toolbarsPage();
    ClickTab(sheet, 0);
    AnswerNewToolbar(page, QStringLiteral("Picture tools"));
    CToolBarManager& bars = frame->toolBarManager();
    QCOMPARE(int(bars.toolBars().size()), 2);
    // Row 0 is Main and row 1 the new toolbar; the list shows the bars in the manager's order.
    // isHidden asks whether the bar itself was hidden, whatever the state of the window around it.
    for (int row = 0; row < 2; ++row) {
      QVERIFY2(!bars.toolBars()[size_t(row)]->isHidden(),
               qPrintable(bars.toolBars()[size_t(row)]->windowTitle()));
      QCOMPARE(page->toolBarList()->item(row)->checkState(), Qt::Checked);
    }
    // The new toolbar becomes the selected one, with its name ready in the edit box.
    QCOMPARE(page->toolBarList()->currentRow(), 1);
    QCOMPARE(page->nameEdit()->text(), QStringLiteral("Picture tools"));
    AnswerNewToolbar(page, QStringLiteral("Third"));
    for (QToolBar* bar : bars.toolBars()) QVERIFY2(!bar->isHidden(), qPrintable(bar->windowTitle()));
    CloseSheet(sheet);

    FrameHome::EndRun(frame);
    // The next run must bring back all three bars, again with none of them hidden.
    frame = ShownFrame();
    QCOMPARE(int(frame->toolBarManager().toolBars().size()), 3);
    for (QToolBar* bar : frame->toolBarManager().toolBars())
      QVERIFY2(!bar->isHidden(), qPrintable(bar->windowTitle()));
  }

  void aToolbarOfTheUsersIsKeptWithItsButtonsAndLook() {
    auto frame = ShownFrame();
    {
      // The block ends the life of the pointers to the sheet, its page and the bar, since none of
      // them may be used once the run has ended.
      CCustomizeSheet* sheet = OpenByCommand(*frame);
      QVERIFY(sheet);
      CToolbarsPage* page = sheet->toolbarsPage();
      ClickTab(sheet, 0);
      AnswerNewToolbar(page, QStringLiteral("Picture tools"));
      QCOMPARE(page->toolBarList()->count(), 2);
      QToolBar* mine = frame->toolBarManager().toolBars().back();
      QCOMPARE(mine->windowTitle(), QStringLiteral("Picture tools"));
      // The new bar needs its layout done before its size is used to work out drop points.
      RunPosted();
      // The bar is still empty, so there is no entry for LeftEdgeOf to aim at and a fixed point
      // near its left end is used. Reduce then goes to the end, after Enlarge.
      DragFromSheet(sheet, cmd::kEnlarge, mine, QPoint(4, mine->height() / 2));
      DragFromSheet(sheet, cmd::kReduce, mine, EndOf(mine));
      ClickTab(sheet, 0);
      // Each click flips a check box. The next run expects the cool look off and large buttons on,
      // the opposite of how both start here.
      QTest::mouseClick(page->coolLook(), Qt::LeftButton);
      QTest::mouseClick(page->largeButtons(), Qt::LeftButton);
      // Hiding "Main" through its check box, and showing it again.
      page->toolBarList()->item(0)->setCheckState(Qt::Unchecked);
      // The bar follows its check box at once, while the sheet is still open.
      QVERIFY(frame->FindMainToolBar()->isHidden());
      page->toolBarList()->item(0)->setCheckState(Qt::Checked);
      CloseSheet(sheet);
    }
    FrameHome::EndRun(frame);

    frame = home_.MakeFrame();
    CToolBarManager& bars = frame->toolBarManager();
    QCOMPARE(int(bars.toolBars().size()), 2);
    QCOMPARE(bars.toolBars().back()->windowTitle(), QStringLiteral("Picture tools"));
    QCOMPARE(bars.Buttons(bars.toolBars().back()), (std::vector<int>{cmd::kEnlarge, cmd::kReduce}));
    // The first toolbar a user makes gets the first user id, and keeps it in the next run.
    QCOMPARE(bars.BarIdOf(bars.toolBars().back()), cmd::kFirstUserToolBarId);
    QVERIFY(!bars.coolLook());
    QVERIFY(bars.largeButtons());
    QCOMPARE(bars.toolBars().back()->iconSize(), QSize(32, 32));
  }

  void tooltipsCanBeSwitchedOff() {
    auto frame = home_.MakeFrame();
    frame->show();
    QWidget* button = frame->FindMainToolBar()->widgetForAction(frame->router().Action(cmd::kNext));
    // Sends the tooltip request straight to the button, so that no test has to wait for the mouse
    // to rest there.
    auto ask = [&] {
      QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
      QCoreApplication::sendEvent(button, &help);
    };
    // Off first: a tooltip once shown fades out on a timer.
    frame->toolBarManager().SetShowTooltips(false);
    ask();
    QVERIFY(!QToolTip::isVisible());
    // Switching tooltips off must leave the status bar prompt alone.
    QCOMPARE(frame->router().Action(cmd::kNext)->statusTip(), QStringLiteral("Show next image"));
    frame->toolBarManager().SetShowTooltips(true);
    ask();
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Next Image (PgDn)"));
    // Takes the tooltip down so that it does not stay visible into the next test.
    QToolTip::hideText();
  }

  void resetGivesMainItsDefaultButtonsBack() {
    auto frame = home_.MakeFrame();
    QToolBar* main = frame->FindMainToolBar();
    // Main is first given a single other button, so that the reset has something to undo.
    frame->toolBarManager().SetButtons(main, {cmd::kOptions});
    CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
    sheet.toolbarsPage()->toolBarList()->setCurrentRow(0);
    sheet.toolbarsPage()->resetButton()->click();
    QCOMPARE(frame->toolBarManager().Buttons(main), DefaultMainToolBar());
  }

 private:
  // A frame ready for real mouse input: shown, activated and with its posted layout work done. If
  // the window is not exposed in time there is only a warning, and the test goes on.
  std::unique_ptr<CMainFrame> ShownFrame() {
    auto frame = home_.MakeFrame();
    frame->show();
    frame->activateWindow();
    if (!QTest::qWaitForWindowExposed(frame.get())) qWarning("window not exposed");
    RunPosted();
    return frame;
  }

  // The sheet as the menu item opens it, then set beside the window so that it covers nothing a
  // test drops on. The command returns with the sheet still open: the window goes on taking the
  // sheet's drags.
  CCustomizeSheet* OpenByCommand(CMainFrame& frame) {
    bool returned = false;
    // Under a sheet run in a loop of its own the command would not return: end that loop.
    QTimer::singleShot(0, [&returned] {
      // While the trigger has not returned, a modal widget can only mean a nested loop is running,
      // and closing it lets the test fail instead of hang.
      if (QWidget* modal = QApplication::activeModalWidget(); modal && !returned) modal->close();
    });
    frame.router().Action(cmd::kCustomizeToolbar)->trigger();
    returned = true;
    auto* sheet = frame.findChild<CCustomizeSheet*>();
    // Null tells the caller that no sheet is open, including one the timer had to close. The tests
    // check for it before going on.
    if (!sheet || !sheet->isVisible()) return nullptr;
    // Taken before the move on the next line, because a test compares where the sheet first
    // appeared with the toolbars.
    sheetOpenedAt_ = sheet->frameGeometry();
    sheet->move(frame.frameGeometry().topRight() + QPoint(20, 0));
    if (!QTest::qWaitForWindowExposed(sheet)) qWarning("sheet not exposed");
    return sheet;
  }

  // Clicks New... and answers its question with name, as the user types it.
  static void AnswerNewToolbar(CToolbarsPage* page, const QString& name) {
    bool answered = false;
    // The question runs its own loop inside the click below, so the answer has to be queued before
    // that click. Without a dialog the flag stays false and the check after the click fails.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* edit = dialog->findChild<QLineEdit*>();
      // Selecting everything first makes the typed name replace whatever the box already holds.
      edit->selectAll();
      QTest::keyClicks(edit, name);
      QTest::keyClick(edit, Qt::Key_Return);
      answered = true;
    });
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    QVERIFY(answered);
    RunPosted();
  }

  FrameHome home_;
  DragPlatform drags_;
  // Where the sheet first came up in the latest OpenByCommand, in screen coordinates; it means
  // nothing before that call.
  QRect sheetOpenedAt_;
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(CustomizeTest)
#include "customize_test.moc"
