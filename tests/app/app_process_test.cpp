// The built program run as a user runs it, each test in a home of its own: a second start only
// brings the first forward and writes nothing, two starts at once leave one running, the ending
// signals save everything, and a hive or socket left in a bad state does not stop the start.

#include <QTest>

#include "base/product_version.h"
#include "program_home.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

using namespace pixmere;

namespace {

using test::EndWith;
using test::ProgramHome;
using test::WaitForLine;
constexpr int kTimeoutMs = test::kProcessTimeoutMs;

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

  // Without a runtime directory the socket lives in the user's state home, where no other user
  // can make its directory first: a second start still finds the first.
  void withoutARuntimeDirectoryASecondStartStillFindsTheFirst() {
    ProgramHome home;
    QProcessEnvironment env = home.Environment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    auto first = home.Start({}, QStringLiteral("pixmere"), &env);
    QVERIFY(WaitForLine(*first, "ready"));
    QVERIFY(QFileInfo(home.Path("state") + QStringLiteral("/Zembrant/run/ZembrantImagePixmere")).exists());
    auto second = home.Start({}, QStringLiteral("pixmere"), &env);
    QVERIFY(second->waitForFinished(kTimeoutMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(WaitForLine(*first, "raise"));
    QVERIFY(EndWith(*first, SIGTERM));
  }

  // That directory opened to others is refused, and whoever started the browser hears of it.
  void aSocketDirectoryOpenToOthersIsRefusedAndSaid() {
    ProgramHome home;
    const QString run = home.Path("state") + QStringLiteral("/Zembrant/run");
    QVERIFY(QDir().mkpath(run));
    QCOMPARE(::chmod(run.toLocal8Bit().constData(), 0777), 0);
    QProcessEnvironment env = home.Environment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    auto program = home.Start({}, QStringLiteral("pixmere"), &env);
    QVERIFY(WaitForLine(*program, "ready"));
    QVERIFY(EndWith(*program, SIGTERM));
    const QByteArray err = program->readAllStandardError();
    QVERIFY2(err.contains("running without its socket") && err.contains(run.toLocal8Bit()), err.constData());
    QVERIFY(!QFileInfo(run + QStringLiteral("/ZembrantImagePixmere")).exists());
  }

  // Help, version and bad usage are answered on the spot: no window system (the platform named
  // here does not exist, so opening one would abort), no socket, no file of the home written,
  // and a browser already running is not disturbed.
  void helpVersionAndBadUsageAnswerWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("usage: pixmere") << QByteArray();
    QTest::newRow("-h with a picture")
        << QStringList{"-h", "pic.jpg"} << 0 << QByteArray("--version") << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Image Pixmere Version 1.10")
                               << QByteArray();
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << QByteArray()
                             << QByteArray("unknown option '--frobnicate'");
    QTest::newRow("unknown short") << QStringList{"-q", "pic.jpg"} << 2 << QByteArray()
                                   << QByteArray("unknown option '-q'");
  }

  void helpVersionAndBadUsageAnswerWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    ProgramHome home;
    auto running = home.Start();
    QVERIFY(WaitForLine(*running, "ready"));
    const auto before = home.Snapshot();

    QProcessEnvironment env = home.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    auto asked = home.Start(arguments, QStringLiteral("pixmere"), &env);
    QVERIFY(asked->waitForFinished(kTimeoutMs));
    QCOMPARE(asked->exitStatus(), QProcess::NormalExit);
    QCOMPARE(asked->exitCode(), code);
    const QByteArray stdoutText = asked->readAllStandardOutput();
    const QByteArray stderrText = asked->readAllStandardError();
    if (out.isEmpty()) {
      QVERIFY2(stdoutText.isEmpty(), stdoutText.constData());
    } else {
      QVERIFY2(stdoutText.contains(out), stdoutText.constData());
    }
    if (err.isEmpty()) {
      QVERIFY2(stderrText.isEmpty(), stderrText.constData());
    } else {
      QVERIFY2(stderrText.contains(err) && stderrText.contains("pixmere --help"), stderrText.constData());
    }
    QVERIFY(home.Snapshot() == before);
    // The running copy heard nothing from it.
    QVERIFY(!WaitForLine(*running, "raise", QProcess::StandardOutput, nullptr, 300));
    QVERIFY(EndWith(*running, SIGTERM));
  }

  // Started by a Wayland launcher, a second start passes the token it was given to the running
  // copy, which comes forward as far as the window system allows (under weston, where every Qt
  // warning is fatal, without a word).
  void aSecondStartPassesItsActivationTokenOn() {
    ProgramHome home;
    auto first = home.Start();
    QVERIFY(WaitForLine(*first, "ready"));
    QProcessEnvironment launched = home.Environment();
    launched.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("launcher/pixmere-1_TIME42"));
    auto second = home.Start({}, QStringLiteral("pixmere"), &launched);
    QVERIFY(second->waitForFinished(kTimeoutMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(WaitForLine(*first, "raise"));
    QVERIFY(EndWith(*first, SIGTERM));
  }

  // The saved placement comes back, and goes back as it came when the user did not move or size
  // the window; where the compositor places windows (Wayland) the saved position is kept for
  // the next session that can place them, instead of what the window can learn of itself.
  void anUnchangedPlacementIsSavedAsItCame() {
    ProgramHome home;
    {
      auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
      QVERIFY(hive);
      SettingsStore settings(hive.get());
      settings.Set(settings::kHorizontalPosition, 120);
      settings.Set(settings::kVerticalPosition, 90);
      settings.Set(settings::kWidth, 640);
      settings.Set(settings::kHeight, 480);
    }
    auto program = home.Start();
    QVERIFY(WaitForLine(*program, "ready"));
    QVERIFY(EndWith(*program, SIGTERM));
    auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
    QVERIFY(hive);
    SettingsStore settings(hive.get());
    QCOMPARE(settings.Get(settings::kHorizontalPosition), 120);
    QCOMPARE(settings.Get(settings::kVerticalPosition), 90);
    QCOMPARE(settings.Get(settings::kWidth), 640);
    QCOMPARE(settings.Get(settings::kHeight), 480);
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
  // A first run with nothing set up: the program's files go under the data home, and the list
  // shows the user's pictures folder, not the folder the program was built in.
  void aFirstRunListsThePicturesFolder() {
    ProgramHome home;
    const QString pictures = home.Path("home") + QStringLiteral("/Pictures");
    QVERIFY(QDir().mkpath(pictures));
    for (const char* name : {"/a.jpg", "/b.gif"}) {
      QFile file(pictures + QLatin1String(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment env = home.Environment();
    env.remove(QStringLiteral("PIXMERE_HOME"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pixmere.timing.debug=true"));
    auto program = home.Start({}, QStringLiteral("pixmere"), &env);
    // The list is filled empty before the first catalogue load, then with the folder's pictures.
    QByteArray line;
    QVERIFY(WaitForLine(*program, " files=2", QProcess::StandardError, &line));
    QVERIFY2(line.startsWith("pixmere.timing: list-filled"), line.constData());
    QVERIFY(EndWith(*program, SIGTERM));

    QVERIFY(QFileInfo(home.Path("data") + QStringLiteral("/Zembrant/Image Pixmere")).isDir());
    auto hive = RegistryHive::Open(home.HivePath().toStdString(), nullptr);
    QVERIFY(hive);
    SettingsStore settings(hive.get());
    QCOMPARE(QString::fromStdString(settings.Get(settings::kLastDirectory)), pictures);
    QCOMPARE(QString::fromStdString(settings.GetSettingString(kGeneral, settings::DirMruName(0))), pictures);
  }
};

QTEST_GUILESS_MAIN(AppProcessTest)
#include "app_process_test.moc"
