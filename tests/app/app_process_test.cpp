// The built program run as a user runs it, each test in a home of its own: a second start only
// brings the first forward and writes nothing, two starts at once leave one running, the ending
// signals save everything, and a hive or socket left in a bad state does not stop the start.

#include <signal.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "base/product_version.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;

namespace {

constexpr int kTimeoutMs = 20000;

class ProgramHome {
 public:
  ProgramHome() : root_(QDir::tempPath() + QStringLiteral("/pixmere-run-XXXXXX")) {
    for (const char* dir : {"home", "program", "config", "data", "runtime", "tmp"})
      QDir(root_.path()).mkpath(dir);
    ::chmod(Path("runtime").toLocal8Bit().constData(), 0700);
  }

  QString Path(const char* part) const { return root_.path() + QLatin1Char('/') + QLatin1String(part); }
  QString HivePath() const { return Path("config") + QStringLiteral("/Zembrant/user.hive"); }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Path("home"));
    env.insert(QStringLiteral("PIXMERE_HOME"), Path("program") + QLatin1Char('/'));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
    env.insert(QStringLiteral("TMPDIR"), Path("tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PIXMERE_REPORT_READY"), QStringLiteral("1"));
    return env;
  }

  std::unique_ptr<QProcess> Start() const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    process->setWorkingDirectory(Path("home"));
    process->setProgram(QStringLiteral(PIXMERE_BINARY_DIR "/pixmere"));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    process->waitForStarted(kTimeoutMs);
    return process;
  }

  // Every file of the home (sockets aside) with its size, time and contents.
  std::map<QString, QByteArray> Snapshot() const {
    std::map<QString, QByteArray> files;
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      QFile file(path);
      QByteArray digest =
          QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
      if (file.open(QIODevice::ReadOnly))
        digest += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
      files[path] = digest;
    }
    return files;
  }

 private:
  QTemporaryDir root_;
};

// Reads the program's output until a line starting with prefix comes, or the time runs out.
bool WaitForLine(QProcess& process, const QByteArray& prefix) {
  QDeadlineTimer deadline(kTimeoutMs);
  while (!deadline.hasExpired()) {
    while (process.canReadLine()) {
      if (process.readLine().startsWith(prefix)) return true;
    }
    if (process.state() != QProcess::Running) return false;
    process.waitForReadyRead(int(deadline.remainingTime()));
  }
  return false;
}

bool EndWith(QProcess& process, int signalNumber) {
  ::kill(pid_t(process.processId()), signalNumber);
  return process.waitForFinished(kTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

}  // namespace

class AppProcessTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondStartRaisesTheFirstAndWritesNothing() {
    ProgramHome home;
    auto first = home.Start();
    QVERIFY(WaitForLine(*first, "ready"));
    const auto before = home.Snapshot();

    auto second = home.Start();
    QVERIFY(second->waitForFinished(kTimeoutMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(second->readAllStandardOutput().isEmpty(), "the second start never came up");
    QVERIFY(WaitForLine(*first, "raise"));
    QVERIFY(home.Snapshot() == before);
    QVERIFY(EndWith(*first, SIGTERM));
  }

  void twoStartsAtOnceLeaveOneRunning() {
    ProgramHome home;
    auto a = home.Start();
    auto b = home.Start();
    // One of them finds the other and ends; the one that stays comes up.
    QDeadlineTimer deadline(kTimeoutMs);
    while (a->state() == QProcess::Running && b->state() == QProcess::Running && !deadline.hasExpired()) {
      a->waitForFinished(50);
      b->waitForFinished(50);
    }
    QProcess& ended = a->state() == QProcess::Running ? *b : *a;
    QProcess& running = a->state() == QProcess::Running ? *a : *b;
    QCOMPARE(ended.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);
    QVERIFY(WaitForLine(running, "ready"));
    QVERIFY(EndWith(running, SIGTERM));
  }

  void anEndingSignalSavesEverything_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }

  void anEndingSignalSavesEverything() {
    QFETCH(int, number);
    ProgramHome home;
    auto program = home.Start();
    QVERIFY(WaitForLine(*program, "ready"));
    QVERIFY(EndWith(*program, number));

    auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
    QVERIFY(hive);
    SettingsStore settings(hive.get());
    QCOMPARE(settings.Get(settings::kBuild), StoredBuildValue(ReadProductVersion()));
    QCOMPARE(settings.Get(settings::kBuild), (1 << 24) | (10 << 16) | 300);
    int32_t width = 0;
    QCOMPARE(settings.ReadIntValue(kMainWindow, "Width", width), 0);
    QCOMPARE(width, 600);
    QCOMPARE(settings.Get(settings::kDirectoryBar), 1);
    QVERIFY(hive->QueryValue(settings.rootPath() + "\\ControlBars-Summary", "Layout"));
    QVERIFY2(!QFile::exists(home.Path("runtime") + QStringLiteral("/ZembrantImagePixmere")),
             "socket removed");
  }

  void aHiveThatCannotBeReadIsLeftAsItIs() {
    ProgramHome home;
    QDir().mkpath(QFileInfo(home.HivePath()).path());
    QFile hive(home.HivePath());
    QVERIFY(hive.open(QIODevice::WriteOnly));
    const QByteArray garbage = "this is not a settings hive, but it is the user's file\n";
    hive.write(garbage);
    hive.close();

    auto program = home.Start();
    QVERIFY(WaitForLine(*program, "ready"));
    QVERIFY(EndWith(*program, SIGTERM));
    QVERIFY(hive.open(QIODevice::ReadOnly));
    QCOMPARE(hive.readAll(), garbage);
  }

  // Its lock taken by another user's file (here a directory, which not even root can open): the
  // browser comes up without its socket, and says so to whoever started it.
  void runningWithoutTheSocketIsSaid() {
    ProgramHome home;
    QVERIFY(QDir().mkdir(home.Path("runtime") + QStringLiteral("/ZembrantImagePixmere.lock")));
    auto program = home.Start();
    QVERIFY(WaitForLine(*program, "ready"));
    QVERIFY(EndWith(*program, SIGTERM));
    const QByteArray err = program->readAllStandardError();
    QVERIFY2(err.contains("running without its socket") && err.contains("ZembrantImagePixmere.lock"),
             err.constData());
  }

  void aCopyThatCrashedDoesNotBlockTheNext() {
    ProgramHome home;
    auto crashed = home.Start();
    QVERIFY(WaitForLine(*crashed, "ready"));
    ::kill(pid_t(crashed->processId()), SIGKILL);
    QVERIFY(crashed->waitForFinished(kTimeoutMs));

    auto next = home.Start();
    QVERIFY2(WaitForLine(*next, "ready"), "the socket left behind was taken over");
    QVERIFY(EndWith(*next, SIGTERM));
  }
};

QTEST_GUILESS_MAIN(AppProcessTest)
#include "app_process_test.moc"
