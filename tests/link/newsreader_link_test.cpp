// The newsreader's commands in the real window over a real catalogue: pictures announced in
// add.txt listed, a request in view.txt selected and opened, the queue's counts and progress in
// the status bar, the files the newsreader holds retried on a timer while the window goes on
// painting, and the Fabrivex command only while the newsreader's socket answers.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include "commands/command_ids.h"
// after the command ids it uses
#include "../viewer/viewer_test_support.h"
#include "catalogue/locked_file.h"
#include "frame/progress_status_bar.h"
#include "link/newsreader_link.h"
#include "link/newsreader_listener.h"
#include "link/newsreader_probe.h"

using namespace pixmere;
using pixmere::test::ListHome;
using pixmere::test::ModalAnswers;
using pixmere::test::TimingLines;
using pixmere::test::ViewerHome;

namespace {

using namespace std::chrono_literals;

std::string Line(const std::string& path, const std::string& subject = "s", const std::string& group = "g",
                 int time = 100) {
  return path + "," + subject + "," + group + ",1," + std::to_string(time) + ",0\r\n";
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using pixmere::testing::HeldLock;

// Counts the opens of one file, by anyone in the process, from its making on (inotify).
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The opens since the last call.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
      for (char* at = buffer; at < buffer + n;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
    return opens;
  }

 private:
  int fd_;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The list's run with image mode and the newsreader link in the frame, as the application makes
// them.
class LinkHome : public ViewerHome {
 public:
  ~LinkHome() { EndLink(); }

  void Start() {
    StartViewer();
    if (QTest::currentTestFailed()) return;
    link_ = std::make_unique<CNewsreaderLink>(frame(), list(), settings());
    link_->SetRetryInterval(5ms);
    frame().SetNewsreaderLink(link_.get());
  }
  void EndLink() {
    if (!link_) return;
    frame().SetNewsreaderLink(nullptr);
    link_.reset();
  }

  CNewsreaderLink& link() { return *link_; }
  std::string LinkFile(const char* name) const { return programDirectory() + name; }
  void Write(const char* name, const std::string& text) { testing::WriteFile(LinkFile(name), text); }
  std::string Read(const char* name) const { return testing::ReadFile(LinkFile(name)); }
  bool Exists(const char* name) const { return testing::Exists(LinkFile(name)); }
  // A command as the newsreader sends it, and what it posted run.
  void Send(int id) {
    frame().OnCommand(id);
    test::RunPosted();
  }
  bool SettleWithin(int ms = 5000) {
    return QTest::qWaitFor([&] { return !link_->busy(); }, ms);
  }
  std::vector<int> Selected() { return list().SelectedPositions(); }
  CProgressStatusBar& bar() { return *frame().statusBarPane(); }
  // The list position the image view shows, -1 while image mode is off.
  int ShownPosition() {
    Settle();
    return view() ? view()->currentPosition() : -1;
  }

 private:
  std::unique_ptr<CNewsreaderLink> link_;
};

}  // namespace

class NewsreaderLinkTest : public QObject {
  Q_OBJECT

 private slots:
  // Listed by the list's rules (another directory's picture is catalogued, not listed); add.txt
  // keeps the lines until images.txt holds their records.
  void announcedPicturesAreListedAndKeptUntilSaved() {
    LinkHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.Start();
    QCOMPARE(home.list().fileCount(), 2);  // found by the scan
    home.Run(cmd::kSortByName);
    const std::string c = home.Picture("c.jpg");
    const std::string announced = Line(c, "Cat", "alt.cats") + Line("/elsewhere/x.jpg");
    home.Write("add.txt", announced);
    home.Send(cmd::kNewImages);
    QVERIFY(!home.link().busy());
    QCOMPARE(home.Labels(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QVERIFY(home.catalogue().FindByPath("/elsewhere/x.jpg") >= 0);
    QVERIFY(home.catalogue().dirty());
    QCOMPARE(home.Read("add.txt"), announced);

    home.Run(cmd::kRefresh);
    const std::string saved = home.CatalogueText();
    QVERIFY(saved.find(Line(c, "Cat", "alt.cats")) != std::string::npos);
    QVERIFY(saved.find("/elsewhere/x.jpg") != std::string::npos);
    QCOMPARE(home.Read("add.txt"), std::string());
  }

  // The list's scan found the picture before its announcement came: command 1001 fills in the
  // item's subject, newsgroup and date, and images.txt keeps them.
  void anAnnouncementOfAListedScannedPictureFillsInItsItem() {
    LinkHome home;
    const std::string a = home.Picture("a.jpg");
    home.Start();
    QCOMPARE(home.list().fileCount(), 1);
    home.Write("add.txt", Line(a, "Cat", "alt.cats", 889228800));
    home.Send(cmd::kNewImages);
    QVERIFY(!home.link().busy());
    QCOMPARE(home.list().fileCount(), 1);
    PictureListModel* model = home.list().model();
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("alt.cats"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("Cat"));
    home.EndLink();
    home.End();
    QVERIFY(home.CatalogueText().find(a + ",Cat,alt.cats,") != std::string::npos);
    QVERIFY(home.CatalogueText().find(",889228800,0\r\n") != std::string::npos);
  }

  // The newsreader holds add.txt for a while: the window paints meanwhile, the commands that
  // come after wait their turn, and once the file is let go everything runs in order.
  void aHeldAddFileIsTriedAgainWhileTheWindowPaints() {
    LinkHome home;
    home.Start();
    const std::string a = home.Picture("a.jpg");
    home.Write("add.txt", Line(a));
    home.Write("counts.txt", "196613\r\n");
    HeldLock newsreader(home.LinkFile("add.txt"));
    QVERIFY(newsreader.locked());
    ModalAnswers answers;  // no box may open

    home.Send(cmd::kNewImages);
    home.Send(cmd::kCounts);
    QVERIFY(home.link().busy());
    PaintCounter paints(&home.frame());
    home.frame().update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.paints > 0, 5000);
    QVERIFY(home.link().busy());
    QCOMPARE(home.list().fileCount(), 0);
    QCOMPARE(home.bar().waitingPane()->text(), QStringLiteral("Waiting: 0"));  // behind the first

    newsreader.Release();
    QVERIFY(home.SettleWithin());
    QCOMPARE(home.Labels(), QStringList{"a.jpg"});
    QCOMPARE(home.bar().waitingPane()->text(), QStringLiteral("Waiting: 5"));
    QCOMPARE(home.bar().donePane()->text(), QStringLiteral("Done: 3"));
    QCOMPARE(answers.unexpected(), 0);
  }

  void tenHeldAttemptsAreReportedAndTheFileLeftAsItWas_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("add.txt") << cmd::kNewImages << "add.txt"
                             << "Error reading new image from Tidewell (communication problem)";
    QTest::newRow("view.txt") << cmd::kShowImage << "view.txt"
                              << "Error viewing an image from Tidewell (communication problem)";
  }

  void tenHeldAttemptsAreReportedAndTheFileLeftAsItWas() {
    QFETCH(int, command);
    QFETCH(QString, file);
    QFETCH(QString, message);
    LinkHome home;
    home.Start();
    const std::string name = file.toStdString();
    const std::string content = Line(home / "a.jpg");
    home.Write(name.c_str(), content);
    HeldLock newsreader(home.LinkFile(name.c_str()));
    QVERIFY(newsreader.locked());
    QStringList texts;
    ModalAnswers answers;
    answers.Then([&](QWidget* box) {
      texts << qobject_cast<QMessageBox*>(box)->text();
      box->close();
    });
    // What one attempt opens, as the browser opens a link file held by the newsreader.
    OpenCounter opens(home.LinkFile(name.c_str()));
    QVERIFY(!LockedFile::Open(home.LinkFile(name.c_str()), O_RDONLY | O_NOFOLLOW).isOpen());
    const int opensPerAttempt = opens.Take();
    QVERIFY(opensPerAttempt > 0);
    home.Send(command);
    QVERIFY(home.SettleWithin());
    QCOMPARE(texts, QStringList{message});
    QCOMPARE(opens.Take(), 10 * opensPerAttempt);  // ten attempts, not one more
    QCOMPARE(home.Read(name.c_str()), content);
    QCOMPARE(home.list().fileCount(), 0);
  }

  // view.txt names the picture in other letter case: found, selected alone, opened; the request
  // is used up.
  void aRequestInOtherLetterCaseSelectsAndOpensThePicture() {
    LinkHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("Pic.jpg");
    home.WriteCatalogue({Line(a, "A", "g", 100).substr(0, Line(a).size() - 2),
                         Line(b, "B", "g", 200).substr(0, Line(b).size() - 2)});
    home.Start();
    QCOMPARE(home.Selected(), std::vector<int>{0});
    home.Write("view.txt", Upper(b) + "\r\n");
    home.Send(cmd::kShowImage);
    QCOMPARE(home.Selected(), std::vector<int>{1});
    QCOMPARE(home.ShownPosition(), 1);
    QCOMPARE(home.view()->currentPath(), b);
    QVERIFY(!home.Exists("view.txt"));
  }

  // A picture of another directory, announced together with the request: listed in this
  // directory's list anyway, selected and opened.
  void aRequestedPictureOfAnotherDirectoryIsListedAndOpened() {
    LinkHome home;
    home.Picture("a.jpg");
    home.Start();
    testing::TempDir other;
    const std::string elsewhere = other / "far.jpg";
    ListHome::WritePicture(elsewhere);
    home.Write("add.txt", Line(elsewhere, "Far", "g", 50));
    home.Write("view.txt", elsewhere + "\r\n");
    home.Send(cmd::kShowImage);
    const int position = home.RowOf("far.jpg");
    QVERIFY(position >= 0);
    QCOMPARE(home.Selected(), std::vector<int>{position});
    QCOMPARE(home.ShownPosition(), position);
    QCOMPARE(home.view()->currentPath(), elsewhere);
  }

  // While a picture is shown: an announced one counts in the status line at once, and a request
  // is shown in the same image view, which paints it.
  void inImageModeTheViewShowsTheRequest() {
    LinkHome home;
    const std::string a = home.Picture("a.jpg"), b = home.Picture("b.jpg");
    home.Start();
    home.Run(cmd::kSortByName);
    home.Open(0);
    CImageView* view = home.view();
    QVERIFY(view);
    QCOMPARE(home.Status(), QStringLiteral("1/2 a.jpg -- "));

    const std::string c = home.Picture("c.jpg");
    home.Write("add.txt", Line(c, "Cat", "alt.cats"));
    home.Send(cmd::kNewImages);
    QCOMPARE(home.Status(), QStringLiteral("1/3 a.jpg -- "));
    QCOMPARE(view->currentPath(), a);

    TimingLines timing;
    home.Write("view.txt", c + "\r\n");
    home.Send(cmd::kShowImage);
    QCOMPARE(home.view(), view);  // the same view, not image mode again
    QCOMPARE(home.ShownPosition(), 2);
    QCOMPARE(view->currentPath(), c);
    QCOMPARE(home.Selected(), std::vector<int>{2});
    QCOMPARE(home.Status(), QStringLiteral("3/3 c.jpg -- Cat"));
    const QStringList shown = timing.Of(QStringLiteral("shown"));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(TimingLines::Field(shown.last(), QStringLiteral("path")), QString::fromStdString(c));
  }

  // "No Auto Display": add.txt is still read and view.txt still used up, but nothing is shown;
  // a picture the user opened from the desktop is shown all the same. A path not catalogued is
  // dropped without a word.
  void noAutoDisplayUsesTheRequestUpSilently_data() {
    QTest::addColumn<bool>("explicitOpen");
    QTest::addColumn<bool>("shown");
    QTest::newRow("newsreader") << false << false;
    QTest::newRow("opened from the desktop") << true << true;
  }

  void noAutoDisplayUsesTheRequestUpSilently() {
    QFETCH(bool, explicitOpen);
    QFETCH(bool, shown);
    LinkHome home;
    home.Picture("a.jpg");
    home.settings().Set(settings::kNoAutoDisplay, 1);
    home.Start();
    const std::string b = home.Picture("b.jpg");
    home.Write("add.txt", Line(b, "B", "g", 900));
    home.Write("view.txt", b + "\r\n");
    home.frame().showMinimized();
    ModalAnswers answers;
    home.link().ShowRequestedImage(explicitOpen);
    test::RunPosted();
    QVERIFY(!home.Exists("view.txt"));
    QCOMPARE(home.list().fileCount(), 2);
    QCOMPARE(home.frame().isMinimized(), !shown);  // brought forward only with the picture
    // The item selected before stays so, wherever the new one sorted in.
    QCOMPARE(home.Selected(), std::vector<int>{home.RowOf(shown ? "b.jpg" : "a.jpg")});
    QCOMPARE(home.ShownPosition(), shown ? home.RowOf("b.jpg") : -1);

    home.Write("view.txt", "/never/catalogued.jpg\r\n");
    home.link().ShowRequestedImage(true);
    test::RunPosted();
    QVERIFY(!home.Exists("view.txt"));
    QCOMPARE(home.ShownPosition(), shown ? home.RowOf("b.jpg") : -1);
    QCOMPARE(answers.unexpected(), 0);
  }

  void theQueueShowsInTheStatusBar_data() {
    QTest::addColumn<QByteArray>("counts");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("done");
    QTest::newRow("3 done, 5 waiting") << QByteArray("196613\r\n") << "Waiting: 5"
                                       << "Done: 3";
    QTest::newRow("missing") << QByteArray() << "Waiting: 0"
                             << "Done: 0";
  }

  void theQueueShowsInTheStatusBar() {
    QFETCH(QByteArray, counts);
    QFETCH(QString, waiting);
    QFETCH(QString, done);
    LinkHome home;
    home.Start();
    home.Write("counts.txt", "12345\r\n");
    home.Send(cmd::kCounts);
    if (counts.isEmpty())
      ::unlink(home.LinkFile("counts.txt").c_str());
    else
      home.Write("counts.txt", counts.toStdString());
    home.Send(cmd::kCounts);
    QCOMPARE(home.bar().waitingPane()->text(), waiting);
    QCOMPARE(home.bar().donePane()->text(), done);
  }

  // The bar as drawn: 50 fills the left half of the pane's inside, more than 100 is kept as it
  // came and drawn full, nothing draws none.
  void theProgressFillsItsPart_data() {
    QTest::addColumn<QByteArray>("progress");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("percentDrawn");
    QTest::newRow("50") << QByteArray("50\r\n") << 50 << 50;
    QTest::newRow("150") << QByteArray("150\r\n") << 150 << 100;
    QTest::newRow("missing") << QByteArray() << 0 << 0;
  }

  void theProgressFillsItsPart() {
    QFETCH(QByteArray, progress);
    QFETCH(int, stored);
    QFETCH(int, percentDrawn);
    LinkHome home;
    home.Start();
    if (!progress.isEmpty()) home.Write("progress.txt", progress.toStdString());
    home.Send(cmd::kProgress);
    ProgressPane* pane = home.bar().progressPane();
    QCOMPARE(pane->progressPercent(), stored);
    const QImage drawn = pane->grab().toImage();
    const QRect inside = pane->contentsRect();
    const QRgb highlight = pane->palette().color(QPalette::Highlight).rgb();
    int filled = 0;
    const int y = inside.center().y() * drawn.height() / pane->height();
    for (int x = 0; x < drawn.width(); ++x)
      if (drawn.pixel(x, y) == highlight) ++filled;
    const double scale = double(drawn.width()) / pane->width();
    QCOMPARE(filled, int(inside.width() * percentDrawn / 100 * scale));
  }

  // Enabled only while the newsreader's socket answers, as the window keeps asking in the
  // background; the command reaches it as 32939.
  void theFabrivexCommandNeedsTheNewsreader() {
    LinkHome home;
    home.Start();
    QSignalSpy answers(&home.link().probe(), &NewsreaderProbe::answered);
    QTRY_VERIFY_WITH_TIMEOUT(home.Enabled(cmd::kShowFabrivex) || answers.count() > 0, 5000);
    QVERIFY(!home.Enabled(cmd::kShowFabrivex));
    std::vector<std::string> heard;
    NewsreaderListener newsreader([&](std::string_view line) { heard.emplace_back(line); });
    home.Key(Qt::Key_I, Qt::ControlModifier);  // does nothing: nobody to hear it yet

    QCOMPARE(newsreader.Listen(), NewsreaderListener::Outcome::kListening);
    QTimer polling;
    QObject::connect(&polling, &QTimer::timeout, [&] { newsreader.Poll(0); });
    polling.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(home.Enabled(cmd::kShowFabrivex), 5000);
    home.Key(Qt::Key_I, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(heard, std::vector<std::string>{"32939"}, 5000);

    // Gone in between: the command, still shown enabled, does nothing; then it is disabled.
    polling.stop();
    newsreader.Close();
    home.link().ShowFabrivex();
    QTRY_VERIFY_WITH_TIMEOUT(!home.Enabled(cmd::kShowFabrivex), 5000);
    QCOMPARE(heard.size(), size_t(1));
  }
};

QTEST_MAIN(NewsreaderLinkTest)
#include "newsreader_link_test.moc"
