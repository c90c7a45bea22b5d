// The grid of the picture list: thumbnails made on the workers for the items in sight, their
// ".thu" files, the placeholder generic.bmp, failures, files the newsreader still writes,
// read-only places, and scrolling to items not made yet.

#include "list/list_thumbnails.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QPaintEngine>
#include <QScrollBar>
#include <climits>
#include <map>
#include <set>

#include "commands/command_ids.h"
#include "list/label_lines.h"
#include "list_test_support.h"
#include "pictures/thumbnail_files.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::testing::Exists;

namespace {

constexpr int kWait = 10000;  // the workers decode real files: a bound, not a pause

// Rows are list positions, while thumbnails are kept by entry index, so each row is translated
// first. Both ends are included. A range with last below first gives true at once, so a caller
// must know the list is filled before it polls this.
bool AllSettled(CPixmereView& list, int first, int last) {
  for (int row = first; row <= last; ++row)
    if (!list.thumbnails().IsSettled(list.EntryIndexAt(row))) return false;
  return true;
}

QColor MiddleOf(CPixmereView& list, int row) {
  const QPixmap pixmap = list.model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
  return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// The timing lines written while it lives, with the category switched on or off.
class TimingLines {
 public:
  // The message handler is one for the whole process. While it is installed, messages of other
  // categories are swallowed, not passed on to the previous handler. The list is static and
  // outlives each object, so it is cleared here to keep an earlier object's lines out.
  explicit TimingLines(bool on) {
    QLoggingCategory::setFilterRules(on ? QStringLiteral("pixmere.timing.debug=true")
                                        : QStringLiteral("pixmere.timing.debug=false"));
    lines_().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      if (QString::fromLatin1(context.category) == QStringLiteral("pixmere.timing")) lines_() << text;
    });
  }
  // Puts back the handler found at construction, so two of these must end in the reverse order of
  // their making. The timing test closes a block around its first one before it makes the second.
  ~TimingLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  QStringList lines() const { return lines_(); }

 private:
  // A Qt message handler is a plain function pointer, so the lambda can capture nothing and has to
  // reach the lines through a static.
  static QStringList& lines_() {
    static QStringList lines;
    return lines;
  }
  QtMessageHandler previous_;
};

// A paint device that keeps the texts painted on it with where they went, and draws nothing.
class TextRecorder : public QPaintDevice {
 public:
  // The position is in device coordinates, the start of the text's baseline and not a corner of
  // its box.
  struct Text {
    QPointF at;
    QString text;
  };
  explicit TextRecorder(QSize size) : size_(size), engine_(this) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<Text>& texts() const { return engine_.texts; }

 protected:
  // QPainter asks the device for these before it paints. The size in millimetres follows from 96
  // dots per inch: pixels * 25.4 / 96, written in whole numbers as 254 / 960, so 480 pixels give
  // 127 mm. What is left after the two sizes are the dots-per-inch queries, answered with 96.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:  // the dots per inch and the physical size
        return metric == PdmWidthMM ? size_.width() * 254 / 960
                                    : (metric == PdmHeightMM ? size_.height() * 254 / 960 : 96);
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    // Claiming all features keeps QPainter from emulating ones the engine lacks, so texts arrive
    // in drawTextItem as texts.
    explicit Engine(TextRecorder*) : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The painter may be translated while an item is drawn, so the point is mapped through the
    // whole transform. Only then can it be compared with the cell rectangles the view reports.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      texts.push_back({painter()->combinedTransform().map(p), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<Text> texts;
  };

  QSize size_;
  // paintEngine() is const but has to hand out a pointer through which the painter changes the
  // engine, hence mutable.
  mutable Engine engine_;
};

}  // namespace

// Tests that show a list make their own ListHome, which starts with an emptied program directory.
// Settings that shape the first build are stored before Start(), because Start() runs Refresh
// unless told not to. Thumbnails arrive later from the workers, so results are polled with QTRY_,
// which keeps the event loop running.
class ListThumbnailsTest : public QObject {
  Q_OBJECT

 private slots:
  // The grid draws each label on up to two lines: no two names of a numbered series may look
  // alike, as "photo_…01.jpg" made of 0001, 0101 and 0201 once did.
  void aSeriesOfNamesNeverLooksAlikeInTheGrid() {
    ListHome home;
    for (int i = 1; i <= 300; ++i)
      ListHome::WritePicture(home / QString::asprintf("photo_%04d.jpg", i).toStdString(), 8, 8);
    home.settings().Set(settings::kShowThumbnails, 1);
    // Column 0 is the file name. With the zero-padded numbers, row 0 is photo_0001.jpg and row 299
    // is photo_0300.jpg, which the comparison with row + 1 below relies on.
    home.settings().Set(settings::kSortColumn, 0);
    home.Start();
    CPixmereView& list = home.list();
    QAbstractItemView* grid = list.thumbnailView();
    QCOMPARE(list.currentView(), grid);
    QCOMPARE(list.model()->count(), 300);

    std::map<int, QString> drawn;  // row: its label's lines, joined by "|"
    QScrollBar* bar = grid->verticalScrollBar();
    // Steps of half a page overlap, so a cell cut by the edge at one position can be seen whole at
    // the next. The step is at least 1, or a page step of 0 would loop forever. The value may run
    // past the maximum; the bar is clamped to it and the loop ends after drawing there.
    for (int value = 0;; value += std::max(1, bar->pageStep() / 2)) {
      bar->setValue(std::min(value, bar->maximum()));
      // A new recorder for each position, so that texts drawn before the scroll are not matched
      // with the cells now in their place.
      TextRecorder recorder(grid->viewport()->size());
      grid->viewport()->render(&recorder);
      const QRect inside = grid->viewport()->rect();
      for (int row = 0; row < list.model()->count(); ++row) {
        const QRect cell = grid->visualRect(list.model()->index(row, 0));
        // A cell cut by the edge might lack one of its lines, so only whole cells count.
        if (!inside.contains(cell)) continue;
        std::vector<TextRecorder::Text> lines;
        for (const TextRecorder::Text& text : recorder.texts())
          if (cell.contains(text.at.toPoint())) lines.push_back(text);
        // The order of painting need not be the order of reading; sorting by height puts the upper
        // line first.
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a.at.y() < b.at.y(); });
        QStringList parts;
        for (const auto& line : lines) parts << line.text;
        drawn[row] = parts.join(u'|');
      }
      if (bar->value() >= bar->maximum()) break;
    }
    // Every row must have been seen whole at some scroll position, or the checks below would pass
    // over the missing ones.
    QCOMPARE(int(drawn.size()), 300);
    std::set<QString> distinct;
    for (const auto& [row, label] : drawn) {
      QVERIFY2(!label.isEmpty(), qPrintable(QString::number(row)));
      QVERIFY2(label.count(u'|') <= 1, qPrintable(label));          // two lines at most
      QVERIFY2(!label.contains(QChar(0x2026)), qPrintable(label));  // these names need no cut
      // Taking out the joint must give back the full name, so breaking the label may neither drop
      // nor add a character.
      QCOMPARE(QString(label).remove(u'|'), QString::asprintf("photo_%04d.jpg", row + 1));
      distinct.insert(label);
    }
    QCOMPARE(int(distinct.size()), 300);
  }

  // A name longer than two lines keeps its beginning and its end, cut in the middle only.
  void aLabelTooLongForTwoLinesLosesItsMiddle() {
    const QFont font = QApplication::font();
    // One pixel less than the name needs, so it cannot stay on one line but fits easily on two.
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("photo_0001.jpg")) - 1;
    const QStringList fits = LabelLines(QStringLiteral("photo_0001.jpg"), font, width);
    QCOMPARE(fits.size(), 2);
    QCOMPARE(fits.join(QString()), QStringLiteral("photo_0001.jpg"));
    const QString name = QStringLiteral("a very long subject of a posting part 17 of 42.jpg");
    const QStringList cut = LabelLines(name, font, width);
    QCOMPARE(cut.size(), 2);
    // The first line is an unbroken beginning of the name; the ellipsis and the kept ending share
    // the second.
    QVERIFY(name.startsWith(cut[0]));
    QVERIFY2(cut[1].contains(QChar(0x2026)) && cut[1].endsWith(QStringLiteral("42.jpg")), qPrintable(cut[1]));
    for (const QString& line : cut) QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= width);
    QCOMPARE(LabelLines(QStringLiteral("a.jpg"), font, width), QStringList{QStringLiteral("a.jpg")});
  }

  void theThumbnailsCommandSwitchesToTheGridAndItsThumbnailsArrive() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name, 80, 40);
    home.Start();
    QVERIFY(!home.Checked(cmd::kThumbnails));
    home.Run(cmd::kThumbnails);
    QVERIFY(home.Checked(cmd::kThumbnails));
    QCOMPARE(home.settings().Get(settings::kShowThumbnails), 1);
    CPixmereView& list = home.list();
    QCOMPARE(list.currentView(), static_cast<QAbstractItemView*>(list.thumbnailView()));
    // The command returns before the workers are done, so the counts and files below may be looked
    // at only after this wait.
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 2), kWait);
    QCOMPARE(list.thumbnails().builtCount(), 3);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) QVERIFY(Exists(home / (std::string(name) + ".thu")));
    // Slots 0 and 1 are the placeholder's; the thumbnails follow in the order they arrived.
    std::set<int> used;
    // The workers may finish in any order, so the slots are compared as a set and not row by row.
    for (int row = 0; row < 3; ++row) used.insert(list.thumbnails().SlotOf(list.EntryIndexAt(row)));
    QCOMPARE(used, (std::set<int>{2, 3, 4}));
    // WritePicture fills only the red channel, with 200. Scaling and JPEG loss shift the values a
    // little, hence the wide bounds.
    QCOMPARE(MiddleOf(list, 0).red() > 150 && MiddleOf(list, 0).green() < 60, true);

    // The placeholder was written as a 64 x 64 BMP in the program directory, with its thumbnail.
    const auto placeholder = LoadPicture(home.programDirectory() + "generic.bmp", nullptr);
    QVERIFY(placeholder);
    QCOMPARE(placeholder->width(), 64);
    QCOMPARE(placeholder->height(), 64);
    QVERIFY(Exists(home.programDirectory() + "generic.bmp.thu"));
    // The command is a toggle: run a second time, it brings the details view back.
    home.Run(cmd::kThumbnails);
    QCOMPARE(list.currentView(), static_cast<QAbstractItemView*>(list.detailsView()));
  }

  void anItemIsAskedForOnceInABuild() {
    ListHome home;
    home.Picture("a.jpg");
    home.settings().Set(settings::kShowThumbnails, 1);
    home.Start();
    CPixmereView& list = home.list();
    // The item has to be settled before its file is removed. After that, a file that comes back
    // can only mean the thumbnail was made again.
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 0), kWait);
    ::unlink((home / "a.jpg.thu").c_str());
    // Scrolling and resizing look at the items in sight again, but this one is made.
    home.frame().resize(700, 500);
    list.BuildNextThumbnail();
    // Lets any request or result that was queued by the resize or the call above take effect
    // before the counts are read.
    QCoreApplication::processEvents();
    QCOMPARE(list.thumbnails().askedCount(), 0);
    QVERIFY(!Exists(home / "a.jpg.thu"));
    // A new build makes it anew.
    home.Run(cmd::kRefresh);
    QTRY_VERIFY_WITH_TIMEOUT(Exists(home / "a.jpg.thu"), kWait);
  }

  void aThumbnailThatCannotBeMadeShowsTheFailureMark() {
    ListHome home;
    home.Picture("a.jpg");
    home.settings().Set(settings::kShowThumbnails, 1);
    home.settings().Set(settings::kThumbWidth, 5000);  // no box that large is made
    home.Start();
    CPixmereView& list = home.list();
    // A failure settles an item too; otherwise it would be asked for again and this wait would run
    // out.
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 0), kWait);
    QCOMPARE(list.thumbnails().SlotOf(list.EntryIndexAt(0)), int(ListThumbnails::kFailedSlot));
    QCOMPARE(list.thumbnails().builtCount(), 0);
    // The placeholder stands in, drawn from memory.
    QVERIFY(!list.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
  }

  void whereNoThumbnailFileCanBeWrittenTheThumbnailIsShownFromMemory() {
    ListHome home;
    home.Picture("a.jpg", 60, 60);
    // A directory in the thumbnail's place cannot be replaced by a file, for root too.
    QCOMPARE(::mkdir((home / "a.jpg.thu").c_str(), 0700), 0);
    home.settings().Set(settings::kShowThumbnails, 1);
    home.Start();
    CPixmereView& list = home.list();
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 0), kWait);
    // Slots 0 and 1 belong to the placeholder, so 2 or more means the item has a thumbnail of its
    // own.
    QVERIFY(list.thumbnails().SlotOf(list.EntryIndexAt(0)) >= 2);
    const QColor middle = MiddleOf(list, 0);
    QVERIFY2(middle.red() > 150 && middle.green() < 60, qPrintable(middle.name()));
  }

  void aFileTheNewsreaderStillWritesGetsItsThumbnailOnceTheLockGoes() {
    ListHome home;
    home.Picture("done.jpg");
    home.Picture("writing.jpg");
    // flock() locks belong to the open file description, so this one also holds against other
    // opens within the same process. Reading access is enough for an exclusive lock.
    const int fd = ::open((home / "writing.jpg").c_str(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    home.settings().Set(settings::kShowThumbnails, 1);
    home.settings().Set(settings::kSortColumn, 0);
    // Started without the Refresh, so that the shorter retry delay is in place before the first
    // build meets the locked file.
    home.Start(false);
    home.list().thumbnails().lockedRetryDelay = std::chrono::milliseconds(20);
    home.Run(cmd::kRefresh);
    CPixmereView& list = home.list();
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 0), kWait);  // done.jpg, not held up
    const int writing = list.EntryIndexAt(1);
    // The locked file is left as not built, not marked as failed, which keeps it open to another
    // try.
    QCOMPARE(list.thumbnails().SlotOf(writing), int(ListThumbnails::kNotBuiltSlot));
    QVERIFY(!Exists(home / "writing.jpg.thu"));
    ::close(fd);  // the newsreader is done
    // No command is run after the lock goes, so the list itself has to come back to the file.
    QTRY_VERIFY_WITH_TIMEOUT(list.thumbnails().SlotOf(writing) >= 2, kWait);
  }

  void scrollingAsksForTheItemsThatCameIntoSight() {
    ListHome home;
    for (int i = 0; i < 150; ++i) {
      char name[32];
      // Three digits make the order by name the order by number, so p149.jpg is the last row.
      std::snprintf(name, sizeof name, "p%03d.jpg", i);
      home.Picture(name, 8, 8);
    }
    home.settings().Set(settings::kShowThumbnails, 1);
    home.settings().Set(settings::kSortColumn, 0);
    home.Start(false);
    // The window is made small before the list is filled, so that only a few of the 150 items are
    // in sight when the build starts.
    home.frame().resize(420, 320);
    home.Run(cmd::kRefresh);
    CPixmereView& list = home.list();
    const int last = list.ItemCount() - 1;
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 3), kWait);
    QTest::qWait(0);
    // The last item is far below the window's edge: neither settled nor written to disk until the
    // bar moves.
    QVERIFY(!list.thumbnails().IsSettled(list.EntryIndexAt(last)));
    QVERIFY(!Exists(home / "p149.jpg.thu"));
    QScrollBar* bar = list.thumbnailView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, last - 3, last), kWait);
    QVERIFY(Exists(home / "p149.jpg.thu"));
  }

  void withSaveThumbnailsOffTheFilesGoAfterUse() {
    ListHome home;
    home.Picture("a.jpg");
    home.Picture("b.jpg");
    // This file is no picture and stands where b.jpg's thumbnail goes. The built count of 2 below
    // shows that it was not taken over, and it has to be gone in the end like the new one.
    testing::WriteFile(home / "b.jpg.thu", "an old thumbnail");
    home.settings().Set(settings::kShowThumbnails, 1);
    home.settings().Set(settings::kSaveThumbnails, 0);
    home.Start();
    CPixmereView& list = home.list();
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 1), kWait);
    QCOMPARE(list.thumbnails().builtCount(), 2);
    QVERIFY(!Exists(home / "a.jpg.thu"));
    QVERIFY(!Exists(home / "b.jpg.thu"));
  }

  void aNewBuildDropsTheThumbnailsOfTheOldOne() {
    ListHome home;
    for (int i = 0; i < 30; ++i) home.Picture("p" + std::to_string(i) + ".jpg", 400, 300);
    home.settings().Set(settings::kShowThumbnails, 1);
    home.Start();
    home.Run(cmd::kRefresh);  // while the first build's thumbnails are being made
    CPixmereView& list = home.list();
    // Waiting for the asked count to reach 0 as well leaves no request open that could still
    // change the counts below.
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 29) && list.thumbnails().askedCount() == 0, kWait);
    QCOMPARE(list.thumbnails().builtCount(), 30);
    // 30 thumbnails and the 2 placeholder slots make 32. A late result of the first build that was
    // let in would raise the number.
    QCOMPARE(list.thumbnails().slotCount(), 32);  // the two placeholder slots and this build's own
  }

  void theTimingLinesTellWhenTheListAndItsThumbnailsAreDone() {
    ListHome home;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    home.settings().Set(settings::kShowThumbnails, 1);
    // The first Refresh is held back so that it runs while the lines are being collected.
    home.Start(false);
    {
      TimingLines timing(true);
      home.Run(cmd::kRefresh);
      // The line about the filled list comes first and the one about the thumbnails follows when
      // the last is done, so two lines mark the end of the build.
      QTRY_VERIFY_WITH_TIMEOUT(timing.lines().size() >= 2, kWait);
      const QStringList lines = timing.lines();
      QVERIFY2(lines[0].startsWith("list-filled at=") && lines[0].endsWith(" files=3"), qPrintable(lines[0]));
      QVERIFY(lines[0].contains(" ms="));
      QVERIFY2(lines[1].startsWith("thumbs-done at=") && lines[1].endsWith(" built=3"), qPrintable(lines[1]));
      QVERIFY(AllSettled(home.list(), 0, 2));
    }
    // Its constructor empties the shared list, so the check below sees only what this second
    // Refresh writes.
    TimingLines off(false);
    home.Run(cmd::kRefresh);
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(home.list(), 0, 2), kWait);
    QVERIFY(off.lines().isEmpty());
  }

  void aFileThatIsNoPictureGetsAnIcon() {
    ListHome home;
    testing::WriteFile(home / "readme.txt", "some text");
    home.settings().Set(settings::kShowThumbnails, 1);
    home.Start();
    CPixmereView& list = home.list();
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, 0), kWait);
    QVERIFY(list.thumbnails().SlotOf(list.EntryIndexAt(0)) >= 2);
    // The icon is saved beside the file in the same way as a picture's thumbnail.
    QVERIFY(Exists(home / "readme.txt.thu"));
  }

  // In a shared sticky download directory the thumbnails keep to what the pictures allow: a
  // private picture's is private, and a link another user planted there to it gets none (only
  // root can plant one for the test).
  void aThumbnailShowsNobodyAPictureKeptFromThem() {
    ListHome home;
    // With this mask an ordinary new file would be readable by everyone (0644), so the 0600 found
    // below can only come from the picture's own mode. The mask holds for the whole process,
    // workers included, and is therefore put back only after all items have settled.
    const mode_t oldMask = ::umask(022);
    QCOMPARE(::chmod(home.dir().c_str(), 01777), 0);
    const std::string secret = home.Picture("secret.jpg", 60, 60);
    QCOMPARE(::chmod(secret.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
      QCOMPARE(::symlink(secret.c_str(), (home / "peek.jpg").c_str()), 0);
      // lchown() changes the owner of the link itself; chown() would follow it and give away the
      // secret picture.
      QCOMPARE(::lchown((home / "peek.jpg").c_str(), 65534, 65534), 0);
    }
    home.settings().Set(settings::kShowThumbnails, 1);
    home.Start();
    CPixmereView& list = home.list();
    QCOMPARE(list.ItemCount(), root ? 2 : 1);
    QTRY_VERIFY_WITH_TIMEOUT(AllSettled(list, 0, list.ItemCount() - 1), kWait);
    ::umask(oldMask);
    struct stat info {};
    QCOMPARE(::stat((secret + ".thu").c_str(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    // The skip comes after the check of the private thumbnail, which runs for any user; only the
    // part about the link needs root.
    if (!root) QSKIP("a link of another user's can only be planted by root");
    QVERIFY(!Exists(home / "peek.jpg.thu"));
    int failed = 0;
    // No sort column was set, so the failed item is counted over both rows and not expected in a
    // particular one. Exactly one failure means the real picture still got its thumbnail.
    for (int row = 0; row < 2; ++row)
      failed += list.thumbnails().SlotOf(list.EntryIndexAt(row)) == int(ListThumbnails::kFailedSlot);
    QCOMPARE(failed, 1);
  }
};

// Q_OBJECT is used in a .cpp file, so the code moc generates for the class has to be included
// here, after the class; without it the test would not link.
QTEST_MAIN(ListThumbnailsTest)
#include "list_thumbnails_test.moc"
