// The road of a picture through the real programs: the sample newsreader decodes pictures into
// the browser's directory and announces them, asks for one to be shown, and the browser lists
// it and keeps its record; a file the newsreader holds is read once it is let go; a request left
// before the browser ran is honoured at start; and a picture opened from the desktop takes the
// same road, whether the browser runs already or not.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <sstream>

#include "../catalogue/temp_files.h"
#include "link/link_socket_path.h"
#include "pictures/picture.h"
#include "program_home.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;
using test::EndWith;
using test::ProgramHome;
using test::WaitForLine;
using testing::HeldLock;

namespace {

constexpr int kTimeoutMs = test::kProcessTimeoutMs;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// The browser's home with its timing lines on and a download directory as its current one.
class LinkHome : public ProgramHome {
 public:
  LinkHome() : downloads_((Path("home") + QStringLiteral("/downloads")).toStdString()) {
    QDir().mkpath(QString::fromStdString(downloads_));
    auto hive = RegistryHive::Open(HivePath().toStdString(), nullptr);
    SettingsStore settings(hive.get());
    settings.Set(settings::kLastDirectory, downloads_);
    settings.SetSettingString(kGeneral, settings::DirMruName(0), downloads_);
  }

  void SetNoAutoDisplay() {
    auto hive = RegistryHive::Open(HivePath().toStdString(), nullptr);
    SettingsStore(hive.get()).Set(settings::kNoAutoDisplay, 1);
  }

  QProcessEnvironment Timed() const {
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pixmere.timing.debug=true"));
    return env;
  }
  std::unique_ptr<QProcess> StartBrowser(const QStringList& arguments = {}) const {
    const QProcessEnvironment env = Timed();
    return Start(arguments, QStringLiteral("pixmere"), &env);
  }
  // A command line of ours run to its end: its exit status (-1 when it did not end in time).
  int Run(const QString& program, const QStringList& arguments, QByteArray* err = nullptr) const {
    auto process = Start(arguments, program);
    if (!process->waitForFinished(kTimeoutMs)) return -1;
    if (err) *err = process->readAllStandardError();
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  }
  // pixmere-link's exit status; what it said on a failure goes to the test's output.
  int Link(const char* line) const {
    QByteArray err;
    const int status = Run(QStringLiteral("pixmere-link"), {QString::fromLatin1(line)}, &err);
    if (status != 0) qWarning("pixmere-link %s: exit %d: %s", line, status, err.constData());
    return status;
  }

  const std::string& downloads() const { return downloads_; }
  // A picture in the download directory, or in another one.
  std::string Picture(const std::string& name, const std::string& directory = {}) const {
    const std::string path = (directory.empty() ? downloads_ : directory) + "/" + name;
    pixmere::Picture picture(pixmere::Picture::Format::Jpeg, 64, 48, 24);
    picture.SaveToFile(path);
    return path;
  }

 private:
  std::string downloads_;
};

// The path a timing line names (its last field).
QByteArray PathOf(const QByteArray& line) {
  const int at = line.indexOf(" path=");
  return at < 0 ? QByteArray() : line.mid(at + 6);
}

// The image view has painted the picture at path (its "shown" timing line).
bool WaitForShown(QProcess& browser, const std::string& path) {
  QDeadlineTimer deadline(kTimeoutMs);
  QByteArray line;
  while (WaitForLine(browser, "shown ", QProcess::StandardError, &line, int(deadline.remainingTime())))
    if (PathOf(line) == QByteArray::fromStdString(path)) return true;
  return false;
}

}  // namespace

class LinkProcessTest : public QObject {
  Q_OBJECT

 private slots:
  // Decoded, announced, listed, asked for and shown; the record is in images.txt after the end.
  void theRoadOfOnePicture() {
    LinkHome home;
    auto browser = home.StartBrowser();
    QVERIFY(WaitForLine(*browser, "ready"));
    auto feed = home.Start({"-n", "1", "-i", "0", "--view-every", "1", "--seed", "11", "-d",
                            QString::fromStdString(home.downloads())},
                           QStringLiteral("pixmere-newsfeed"));
    QByteArray decoded;
    QVERIFY(WaitForLine(*feed, "decoded ", QProcess::StandardOutput, &decoded));
    const QByteArray path = decoded.mid(8, decoded.indexOf(" (") - 8);
    QVERIFY(feed->waitForFinished(kTimeoutMs));
    QCOMPARE(feed->exitCode(), 0);
    QByteArray added;
    QVERIFY(WaitForLine(*browser, "link-added", QProcess::StandardError, &added));
    QCOMPARE(PathOf(added), path);
    QVERIFY(WaitForShown(*browser, path.toStdString()));
    QVERIFY(!Exists(home.ProgramFile("view.txt")));

    QVERIFY(EndWith(*browser, SIGTERM));
    const std::string saved = Read(home.ProgramFile("images.txt"));
    QVERIFY2(saved.find(path.toStdString() + ",") == 0, saved.c_str());
    QCOMPARE(Read(home.ProgramFile("add.txt")), std::string());
  }

  // The newsreader holds add.txt for three seconds: the browser goes on answering meanwhile and
  // reads the file once it is let go.
  void aHeldAddFileIsReadOnceLetGo() {
    LinkHome home;
    auto browser = home.StartBrowser();
    QVERIFY(WaitForLine(*browser, "ready"));
    const std::string path = home.Picture("held.jpg");
    {
      std::ofstream(home.ProgramFile("add.txt")) << path << ",Held,alt.binaries.pictures,1,1700000000,0\r\n";
    }
    HeldLock newsreader(home.ProgramFile("add.txt"));
    QVERIFY(newsreader.locked());
    QCOMPARE(home.Link("1001"), 0);
    QDeadlineTimer held(3000);
    while (!held.hasExpired()) {
      // Answered at once all the while.
      QCOMPARE(home.Link("raise"), 0);
      QVERIFY(WaitForLine(*browser, "raise", QProcess::StandardOutput, nullptr, 1000));
      QTest::qWait(250);  // the newsreader's lock is held for a real while: the retries are real
    }
    browser->setReadChannel(QProcess::StandardError);
    QVERIFY2(!browser->readAll().contains("link-added"), "read through the newsreader's lock");
    newsreader.Release();
    QByteArray added;
    QVERIFY(WaitForLine(*browser, "link-added", QProcess::StandardError, &added, 3000));
    QCOMPARE(PathOf(added), QByteArray::fromStdString(path));
    QVERIFY(EndWith(*browser, SIGTERM));
  }

  // A request the newsreader left while the browser was not running is shown at the start.
  void aRequestLeftBeforeTheStartIsTaken() {
    LinkHome home;
    const std::string path = home.Picture("waiting.jpg");
    { std::ofstream(home.ProgramFile("add.txt")) << path << ",Waiting,alt.binaries.pictures,1,1,0\r\n"; }
    { std::ofstream(home.ProgramFile("view.txt")) << path << "\r\n"; }
    auto browser = home.StartBrowser();
    QVERIFY(WaitForShown(*browser, path));
    QVERIFY(!Exists(home.ProgramFile("view.txt")));
    QVERIFY(EndWith(*browser, SIGTERM));
    QVERIFY(Read(home.ProgramFile("images.txt")).find(path + ",Waiting,") == 0);
  }

  // The desktop entry's command, as a file manager runs it: the picture is catalogued and shown,
  // by the copy it starts or by the one running (this one of another directory), even with the
  // newsreader's requests set not to be shown, among the pictures of its own directory, which
  // the list then shows: Next and Previous reach its neighbours.
  void openingFromTheDesktopTakesTheNewsreadersRoad() {
    LinkHome home;
    home.SetNoAutoDisplay();
    {
      auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
      SettingsStore(hive.get()).Set(settings::kSortColumn, 0);
    }
    std::ifstream entry(PIXMERE_TEST_DATA "/../src/resources/pixmere.desktop");
    std::string line, exec, mime;
    while (std::getline(entry, line)) {
      if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
      if (line.rfind("MimeType=", 0) == 0) mime = line.substr(9);
    }
    QCOMPARE(mime, std::string("image/jpeg;image/gif;image/bmp;image/png;image/webp;image/avif;image/jxl;"));
    QStringList command = QString::fromStdString(exec).split(u' ');
    QCOMPARE(command.takeFirst(), QStringLiteral("pixmere"));
    const QString start = home.Path("home") + QStringLiteral("/start");
    const QString elsewhere = home.Path("home") + QStringLiteral("/elsewhere");
    QDir().mkpath(start);
    QDir().mkpath(elsewhere);
    const std::string first = home.Picture("first.jpg", start.toStdString()),
                      after = home.Picture("later.jpg", start.toStdString()),
                      before = home.Picture("a.jpg", elsewhere.toStdString()),
                      second = home.Picture("second.jpg", elsewhere.toStdString()),
                      last = home.Picture("z.jpg", elsewhere.toStdString());
    home.Picture("in the old directory.jpg");
    const auto opened = [&](const std::string& path) {
      QStringList arguments = command;
      arguments.replaceInStrings(QStringLiteral("%f"), QString::fromStdString(path));
      return arguments;
    };

    auto browser = home.StartBrowser(opened(first));
    QVERIFY(WaitForShown(*browser, first));
    QVERIFY(!Exists(home.ProgramFile("view.txt")));
    QCOMPARE(home.Link("32777"), 0);  // Next, as Page Down
    QVERIFY(WaitForShown(*browser, after));
    // A second opening reaches the first copy and ends; it shows the picture in its directory.
    QCOMPARE(home.Run(QStringLiteral("pixmere"), opened(second)), 0);
    QVERIFY(WaitForShown(*browser, second));
    QVERIFY(!Exists(home.ProgramFile("view.txt")));
    QCOMPARE(home.Link("32777"), 0);
    QVERIFY(WaitForShown(*browser, last));
    QCOMPARE(home.Link("32778"), 0);  // First, as Home
    QVERIFY(WaitForShown(*browser, before));
    QVERIFY(EndWith(*browser, SIGTERM));
    {
      auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
      SettingsStore settings(hive.get());
      QCOMPARE(settings.Get(settings::kLastDirectory), elsewhere.toStdString());
      QCOMPARE(settings.GetSettingString(kGeneral, settings::DirMruName(0)), elsewhere.toStdString());
    }
    const std::string saved = Read(home.ProgramFile("images.txt"));
    QVERIFY2(saved.find(first + "," + first + ",from file,") != std::string::npos, saved.c_str());
    QVERIFY2(saved.find(second + "," + second + ",from file,") != std::string::npos, saved.c_str());
  }

  void aFileThatIsNoPictureIsRefusedAndNothingWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.jpg";
    QTest::newRow("not a picture") << "notes.txt";
  }

  void aFileThatIsNoPictureIsRefusedAndNothingWritten() {
    QFETCH(QString, name);
    LinkHome home;
    { std::ofstream(home.downloads() + "/notes.txt") << "notes\n"; }
    const auto before = home.Snapshot();
    QByteArray err;
    QCOMPARE(
        home.Run(QStringLiteral("pixmere"), {QString::fromStdString(home.downloads()) + u'/' + name}, &err),
        1);
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.startsWith("pixmere: ") && err.contains(name.toUtf8()), err.constData());
    QVERIFY(home.Snapshot() == before);
  }
};

QTEST_GUILESS_MAIN(LinkProcessTest)
#include "link_process_test.moc"
