// The application's window helpers: bringing the window forward, the error box, the About box,
// the listener on the browser's socket and the signals that end the program.

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/about_dialog.h"
#include "app/idle_driver.h"
#include "app/signals.h"
#include "base/bring_to_front.h"
#include "base/error_message.h"
#include "base/product_version.h"
#include "link/link_socket.h"
#include "link/link_socket_path.h"

using namespace pixmere;

class AppWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aMinimisedWindowIsRestoredAndRaised() {
    QMainWindow window;
    window.showMinimized();
    QVERIFY(QTest::qWaitFor([&] { return window.isMinimized(); }, 2000));
    BringWindowToFront(&window);
    QVERIFY(QTest::qWaitFor([&] { return !window.isMinimized(); }, 2000));
    QVERIFY(window.isVisible());

    QMainWindow other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    BringWindowToFront(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  void theErrorBoxShowsItsTextAsItStands() {
    QMainWindow owner;
    SetErrorMessageOwner(&owner);
    QString caption, text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      caption = box->windowTitle();
      text = box->text();
      buttons = int(box->buttons().size());
      icon = box->icon();
      parent = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    });
    ShowErrorMessage(3001);  // a format string: shown unformatted
    QCOMPARE(caption, QStringLiteral("Image Pixmere"));
    QCOMPARE(text, QStringLiteral("Error loading the file %s"));
    QCOMPARE(buttons, 1);
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(parent, &owner);
    SetErrorMessageOwner(nullptr);
  }

  void theAboutBoxNamesTheVersion() {
    CAboutDialog release(MakeProductVersion(1, 1, 0, 300, false), nullptr);
    QCOMPARE(release.windowTitle(), QStringLiteral("About Image Pixmere"));
    QCOMPARE(release.versionText(), QStringLiteral("Image Pixmere Version 1.10 (build 300)"));
    CAboutDialog beta(MakeProductVersion(2, 0, 5, 17, true), nullptr);
    QCOMPARE(beta.versionText(), QStringLiteral("Image Pixmere Version 2.5 beta (build 17)"));
    CAboutDialog running(ReadProductVersion(), nullptr);
    QCOMPARE(running.versionText(), QStringLiteral("Image Pixmere Version 1.10 (build 300)"));
  }

  void linesBecomeRequests_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("raises");
    QTest::addColumn<int>("command");  // -1: none
    QTest::newRow("raise") << QByteArray("raise") << 1 << -1;
    QTest::newRow("command") << QByteArray("1001") << 0 << 1001;
    QTest::newRow("leading zeros") << QByteArray("01004") << 0 << 1004;
    QTest::newRow("raise in capitals") << QByteArray("RAISE") << 0 << -1;
    QTest::newRow("trailing blank") << QByteArray("1001 ") << 0 << -1;
    QTest::newRow("sign") << QByteArray("-1001") << 0 << -1;
    QTest::newRow("empty") << QByteArray() << 0 << -1;
    QTest::newRow("too long for a number") << QByteArray("12345678901") << 0 << -1;
    QTest::newRow("carriage return") << QByteArray("1002\r") << 0 << -1;
  }

  void linesBecomeRequests() {
    QFETCH(QByteArray, line);
    QFETCH(int, raises);
    QFETCH(int, command);
    LinkListener listener;
    QSignalSpy raised(&listener, &LinkListener::raiseRequested);
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    listener.HandleLine(line);
    QCOMPARE(raised.count(), raises);
    QCOMPARE(commands.count(), command < 0 ? 0 : 1);
    if (command >= 0) QCOMPARE(commands.front().front().toInt(), command);
  }

  void theListenerTakesLinesInOrderOverItsSocket() {
    SingleInstance instance(QStringLiteral("ListenerTest").toStdString());
    QCOMPARE(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    LinkListener listener;
    QVERIFY(listener.Listen(instance.listeningSocket()));
    instance.ReleaseSocket();
    QSignalSpy raised(&listener, &LinkListener::raiseRequested);
    QSignalSpy commands(&listener, &LinkListener::commandReceived);

    // Sent before the browser looks, in one write and in pieces.
    QVERIFY(SendSocketLine(instance.socketPath(), "1001\n1003\nnonsense\n1002", 1000));
    QVERIFY(QTest::qWaitFor([&] { return commands.count() == 3; }, 5000));
    QCOMPARE(commands.at(0).front().toInt(), 1001);
    QCOMPARE(commands.at(1).front().toInt(), 1003);
    QCOMPARE(commands.at(2).front().toInt(), 1002);
    QVERIFY(SendSocketLine(instance.socketPath(), "raise", 1000));
    QVERIFY(raised.wait(5000));
  }

  void aLineWithoutEndIsCutOff() {
    SingleInstance instance(QStringLiteral("LongLineTest").toStdString());
    QCOMPARE(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    LinkListener listener;
    QVERIFY(listener.Listen(instance.listeningSocket()));
    instance.ReleaseSocket();
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    // Far more than a line may hold: the listener hangs up instead of collecting it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", instance.socketPath().c_str());
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string data(4000, '7');
    QCOMPARE(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size()));
    const bool hungUp = QTest::qWaitFor(
        [&] {
          char byte;
          const ssize_t n = ::recv(fd, &byte, 1, 0);
          return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        5000);
    ::close(fd);
    QVERIFY(hungUp);
    QCOMPARE(commands.count(), 0);
  }

  void aPeerOfAnotherUserIsDroppedUnheard() {
    if (::getuid() != 0) QSKIP("needs root, to connect as another user");
    // A socket others may reach, unlike the real one in the private runtime directory.
    // The test's own temporary folders are private to it, so this one lies in /tmp itself.
    QTemporaryDir open(QStringLiteral("/tmp/pixmere-peer-XXXXXX"));
    QVERIFY(open.isValid());
    const QString dir = open.path();
    ::chmod(dir.toLocal8Bit().constData(), 0777);
    const std::string path = (dir + QStringLiteral("/listener")).toStdString();
    ::unlink(path.c_str());
    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    QCOMPARE(::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(path.c_str(), 0777);
    QCOMPARE(::listen(listenFd, 4), 0);
    LinkListener listener;
    QVERIFY(listener.Listen(listenFd));
    QSignalSpy raised(&listener, &LinkListener::raiseRequested);
    QSignalSpy commands(&listener, &LinkListener::commandReceived);

    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      // Not through SendSocketLine, which tells a listener of another user nothing: a stranger
      // writes what it likes.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
      const char lines[] = "raise\n1001\n";
      ::_exit(::send(fd, lines, sizeof lines - 1, MSG_NOSIGNAL) == ssize_t(sizeof lines - 1) ? 0 : 5);
    }
    int status = -1;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The same user's request after it shows that the foreign one was handled and dropped.
    QVERIFY(SendSocketLine(path, "1004", 1000));
    QVERIFY(QTest::qWaitFor([&] { return commands.count() > 0; }, 5000));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.front().front().toInt(), 1004);
    QCOMPARE(raised.count(), 0);
    listener.Close();
    ::unlink(path.c_str());
  }

  void thePeerOfASocketIsKnown() {
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    QCOMPARE(PeerUid(pair[0]), static_cast<long long>(::getuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    QCOMPARE(PeerUid(-1), -1LL);
  }

  void idlePassesRunUntilNoMoreIsWantedAndRestartOnInput() {
    std::vector<int> counts;
    IdleDriver idle([&](int count) {
      counts.push_back(count);
      return count < 2;
    });
    QVERIFY(QTest::qWaitFor([&] { return !idle.running(); }, 5000));
    QCOMPARE(counts, (std::vector<int>{0, 1, 2}));

    QWidget widget;
    QTest::keyClick(&widget, Qt::Key_A);
    QVERIFY(idle.running());
    QVERIFY(QTest::qWaitFor([&] { return !idle.running(); }, 5000));
    QCOMPARE(counts, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  }

  void terminationSignalsArriveOnTheGuiThread_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }

  void terminationSignalsArriveOnTheGuiThread() {
    QFETCH(int, number);
    TerminationSignals termination;
    QVERIFY(termination.installed());
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    ::raise(number);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.front().front().toInt(), number);
  }
};

QTEST_MAIN(AppWindowTest)
#include "app_window_test.moc"
