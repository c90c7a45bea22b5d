// The Customize sheet over the real window: its pages, buttons dropped onto toolbars and dragged
// off them, toolbars of the user's own, and all of it kept for the next run.

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <memory>

#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "frame/command_router.h"
#include "frame/customize_sheet.h"
#include "frame/toolbar_editing.h"
#include "frame/toolbar_manager.h"
#include "frame_test_support.h"

using namespace pixmere;
using pixmere::test::FrameHome;
using pixmere::test::RecordingView;
using pixmere::test::RunPosted;

namespace {

// Drops the data on the toolbar at pos, as the end of a drag does (which then deletes it).
bool Drop(QToolBar* bar, QMimeData* data, const QPoint& pos) {
  const std::unique_ptr<QMimeData> owned(data);
  QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &drop);
  RunPosted();
  return drop.isAccepted();
}

QPoint LeftEdgeOf(QToolBar* bar, int index) {
  const QWidget* widget = bar->widgetForAction(bar->actions().at(index));
  return widget->geometry().topLeft() + QPoint(2, widget->height() / 2);
}

}  // namespace

class CustomizeTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { home_.Reset(); }

  void theSheetHasItsTwoPages() {
    auto frame = home_.MakeFrame();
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
    QCOMPARE(bars->nameEdit()->text(), QStringLiteral("Main"));

    CButtonsPage* buttons = sheet.buttonsPage();
    QCOMPARE(buttons->categoryList()->count(), 3);
    const int expected[] = {7, 8, 2};
    for (int row = 0; row < 3; ++row) {
      buttons->categoryList()->setCurrentRow(row);
      QCOMPARE(buttons->buttons().size(), expected[row]);
    }
    buttons->categoryList()->setCurrentRow(2);
    QTest::mouseClick(buttons->buttons().front(), Qt::LeftButton);
    QCOMPARE(buttons->description()->text(), QStringLiteral("Refresh the list of files"));
  }

  void aDroppedButtonGoesWhereItFalls() {
    auto frame = home_.MakeFrame();
    frame->show();
    QToolBar* main = frame->FindMainToolBar();
    CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
    sheet.show();

    QVERIFY(Drop(main, MakeButtonMimeData(cmd::kRefresh), LeftEdgeOf(main, 1)));
    std::vector<int> expected = DefaultMainToolBar();
    expected.insert(expected.begin() + 1, cmd::kRefresh);
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);

    // Anything but a button is refused.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("32772"));
    QVERIFY(!Drop(main, text, LeftEdgeOf(main, 0)));
    auto* notAButton = new QMimeData;
    notAButton->setData(kButtonMimeType, "32804");
    QVERIFY(!Drop(main, notAButton, LeftEdgeOf(main, 0)));
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);
    QVERIFY(!frame->toolBarManager().InsertButton(main, 0, cmd::kSelectAll));
  }

  void aButtonDraggedOffAToolbarIsRemoved() {
    auto frame = home_.MakeFrame();
    QToolBar* main = frame->FindMainToolBar();
    CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
    sheet.editing()->FinishDragOff(main, 0, false);
    RunPosted();
    std::vector<int> expected(DefaultMainToolBar().begin() + 1, DefaultMainToolBar().end());
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);
    sheet.editing()->FinishDragOff(main, 0, true);  // it landed on a toolbar: moved, not lost
    RunPosted();
    QCOMPARE(frame->toolBarManager().Buttons(main), expected);
  }

  void aClickWhileEditingDoesNotRunTheCommand() {
    auto frame = home_.MakeFrame();
    frame->show();
    RecordingView view;
    view.handled = {cmd::kPrevious};
    frame->router().SetActiveView(&view);
    frame->router().UpdateAll();
    QToolBar* main = frame->FindMainToolBar();
    QWidget* previous = main->widgetForAction(frame->router().Action(cmd::kPrevious));
    {
      CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
      sheet.show();
      QTest::mouseClick(previous, Qt::LeftButton);
      QVERIFY(view.executed.empty());
    }
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(view.executed, std::vector<int>{cmd::kPrevious});
    frame->router().SetActiveView(nullptr);
  }

  void aToolbarOfTheUsersIsKeptWithItsButtonsAndLook() {
    auto frame = home_.MakeFrame();
    frame->show();
    {
      CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
      sheet.show();
      CToolbarsPage* page = sheet.toolbarsPage();
      page->askName = [](QWidget*) { return QStringLiteral("Picture tools"); };
      page->newButton()->click();
      QCOMPARE(page->toolBarList()->count(), 2);
      QToolBar* mine = frame->toolBarManager().toolBars().back();
      QCOMPARE(mine->windowTitle(), QStringLiteral("Picture tools"));
      RunPosted();
      QVERIFY(Drop(mine, MakeButtonMimeData(cmd::kEnlarge), QPoint(4, 4)));
      QVERIFY(Drop(mine, MakeButtonMimeData(cmd::kReduce), QPoint(200, 4)));
      page->coolLook()->setChecked(false);
      page->largeButtons()->setChecked(true);
      // Hiding "Main" through its check box.
      page->toolBarList()->item(0)->setCheckState(Qt::Unchecked);
      QVERIFY(frame->FindMainToolBar()->isHidden());
      page->toolBarList()->item(0)->setCheckState(Qt::Checked);
    }
    FrameHome::EndRun(frame);

    frame = home_.MakeFrame();
    CToolBarManager& bars = frame->toolBarManager();
    QCOMPARE(int(bars.toolBars().size()), 2);
    QCOMPARE(bars.toolBars().back()->windowTitle(), QStringLiteral("Picture tools"));
    QCOMPARE(bars.Buttons(bars.toolBars().back()), (std::vector<int>{cmd::kEnlarge, cmd::kReduce}));
    QCOMPARE(bars.BarIdOf(bars.toolBars().back()), cmd::kFirstUserToolBarId);
    QVERIFY(!bars.coolLook());
    QVERIFY(bars.largeButtons());
    QCOMPARE(bars.toolBars().back()->iconSize(), QSize(32, 32));
  }

  void tooltipsCanBeSwitchedOff() {
    auto frame = home_.MakeFrame();
    frame->show();
    QWidget* button = frame->FindMainToolBar()->widgetForAction(frame->router().Action(cmd::kNext));
    auto ask = [&] {
      QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
      QCoreApplication::sendEvent(button, &help);
    };
    // Off first: a tooltip once shown fades out on a timer.
    frame->toolBarManager().SetShowTooltips(false);
    ask();
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(frame->router().Action(cmd::kNext)->statusTip(), QStringLiteral("Show next image"));
    frame->toolBarManager().SetShowTooltips(true);
    ask();
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Next Image (PgDn)"));
    QToolTip::hideText();
  }

  void resetGivesMainItsDefaultButtonsBack() {
    auto frame = home_.MakeFrame();
    QToolBar* main = frame->FindMainToolBar();
    frame->toolBarManager().SetButtons(main, {cmd::kOptions});
    CCustomizeSheet sheet(frame->toolBarManager(), frame.get());
    sheet.toolbarsPage()->toolBarList()->setCurrentRow(0);
    sheet.toolbarsPage()->resetButton()->click();
    QCOMPARE(frame->toolBarManager().Buttons(main), DefaultMainToolBar());
  }

 private:
  FrameHome home_;
};

QTEST_MAIN(CustomizeTest)
#include "customize_test.moc"
