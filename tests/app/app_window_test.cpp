// The application's window helpers: bringing the window forward, the error box, the About box,
// the listener on the browser's socket and the signals that end the program.

#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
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
#include "link/socket_commands.h"

using namespace pixmere;

namespace {

// A raw client of the socket at path, not blocking on its writes; -1 when it cannot connect.
int ConnectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Claims a socket of the name the instance was made with and hands it to the listener.
bool ListenOn(SingleInstance& instance, LinkListener& listener) {
  if (instance.Claim("raise") != SingleInstance::Outcome::kListening) return false;
  if (!listener.Listen(instance.listeningSocket())) return false;
  instance.ReleaseSocket();
  return true;
}

}  // namespace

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
    QTest::addColumn<int>("command");    // -1: none
    QTest::addColumn<QString>("token");  // offered for the next activation; empty: none
    QTest::newRow("raise") << QByteArray("raise") << 1 << -1 << QString();
    QTest::newRow("activation token") << QByteArray("activate gnome-shell/pixmere/2-13_TIME123") << 0 << -1
                                      << QStringLiteral("gnome-shell/pixmere/2-13_TIME123");
    QTest::newRow("activation without token") << QByteArray("activate ") << 0 << -1 << QString();
    QTest::newRow("activation token with a space") << QByteArray("activate a b") << 0 << -1 << QString();
    QTest::newRow("activation token too long")
        << QByteArray("activate ") + QByteArray(201, 'x') << 0 << -1 << QString();
    QTest::newRow("activate alone") << QByteArray("activate") << 0 << -1 << QString();
    QTest::newRow("command") << QByteArray("1001") << 0 << 1001 << QString();
    QTest::newRow("leading zeros") << QByteArray("01004") << 0 << 1004 << QString();
    QTest::newRow("raise in capitals") << QByteArray("RAISE") << 0 << -1 << QString();
    QTest::newRow("trailing blank") << QByteArray("1001 ") << 0 << -1 << QString();
    QTest::newRow("sign") << QByteArray("-1001") << 0 << -1 << QString();
    QTest::newRow("empty") << QByteArray() << 0 << -1 << QString();
    QTest::newRow("too long for a number") << QByteArray("12345678901") << 0 << -1 << QString();
    QTest::newRow("carriage return") << QByteArray("1002\r") << 0 << -1 << QString();
  }

  void linesBecomeRequests() {
    QFETCH(QByteArray, line);
    QFETCH(int, raises);
    QFETCH(int, command);
    QFETCH(QString, token);
    LinkListener listener;
    QSignalSpy raised(&listener, &LinkListener::raiseRequested);
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    QSignalSpy tokens(&listener, &LinkListener::activationTokenOffered);
    listener.HandleLine(line);
    QCOMPARE(raised.count(), raises);
    QCOMPARE(commands.count(), command < 0 ? 0 : 1);
    if (command >= 0) QCOMPARE(commands.front().front().toInt(), command);
    QCOMPARE(tokens.count(), token.isEmpty() ? 0 : 1);
    if (!token.isEmpty()) QCOMPARE(tokens.front().front().toString(), token);
  }

  void theListenerTakesLinesInOrderOverItsSocket() {
    SingleInstance instance("ListenerTest");
    QCOMPARE(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    // Sent while the browser is still starting, several lines in one write: the listener is
    // given the socket, and only then are its signals connected, as the application does.
    QVERIFY(SendSocketLine(instance.socketPath(), "1001\n1003\nnonsense\n1002", 1000));
    LinkListener listener;
    QVERIFY(listener.Listen(instance.listeningSocket()));
    instance.ReleaseSocket();
    QSignalSpy raised(&listener, &LinkListener::raiseRequested);
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    QVERIFY(QTest::qWaitFor([&] { return commands.count() == 3; }, 5000));
    QCOMPARE(commands.at(0).front().toInt(), 1001);
    QCOMPARE(commands.at(1).front().toInt(), 1003);
    QCOMPARE(commands.at(2).front().toInt(), 1002);

    // One line in two writes, the browser reading the first before the second is sent: a piece is
    // no line of its own.
    const int fd = ConnectTo(instance.socketPath());
    QVERIFY(fd >= 0);
    auto readByBrowser = [fd] {
      int unread = -1;
      return ::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread == 0;
    };
    QCOMPARE(::send(fd, "10", 2, MSG_NOSIGNAL), ssize_t(2));
    QVERIFY(QTest::qWaitFor(readByBrowser, 5000));
    QCOMPARE(commands.count(), 3);
    QCOMPARE(::send(fd, "04\nrai", 6, MSG_NOSIGNAL), ssize_t(6));
    QVERIFY(QTest::qWaitFor(readByBrowser, 5000));
    QCOMPARE(::send(fd, "se\n", 3, MSG_NOSIGNAL), ssize_t(3));
    QVERIFY(raised.wait(5000));
    QCOMPARE(commands.count(), 4);
    QCOMPARE(commands.at(3).front().toInt(), 1004);
    ::close(fd);
  }

  void aLineWithoutEndIsCutOff() {
    SingleInstance instance("LongLineTest");
    LinkListener listener;
    QVERIFY(ListenOn(instance, listener));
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

  // While the commands cannot run (the one running waits in an event loop of its own, as a retry
  // may), a sender that goes on writing is made to wait: the queue holds a bounded number of
  // commands, the listener stops reading and the kernel turns the writes away, so memory stays
  // bounded. Every whole line that was written runs afterwards, in order.
  void aLineOver256BytesEndsItsConnection_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("heardAfter");
    QTest::newRow("256") << 256 << true;
    QTest::newRow("257") << 257 << false;
  }

  // What follows a line too long on the same connection is never heard.
  void aLineOver256BytesEndsItsConnection() {
    QFETCH(int, length);
    QFETCH(bool, heardAfter);
    SingleInstance instance("LineLengthTest");
    LinkListener listener;
    QVERIFY(ListenOn(instance, listener));
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    QVERIFY(SendSocketLine(instance.socketPath(), std::string(size_t(length), 'x') + "\n1001", 1000));
    QVERIFY(SendSocketLine(instance.socketPath(), "1004", 1000));  // on a connection of its own
    QVERIFY(QTest::qWaitFor([&] { return !commands.isEmpty() && commands.back().front().toInt() == 1004; },
                            5000));
    QCOMPARE(commands.count(), heardAfter ? 2 : 1);
  }

  void aFloodWaitsInTheSocketWhileCommandsCannotRun() {
    SingleInstance instance("FloodTest");
    LinkListener listener;
    QVERIFY(ListenOn(instance, listener));

    std::string lines;  // "2\n3\n4\n..."
    for (int id = 2; lines.size() < 2'000'000; ++id) lines += std::to_string(id) + '\n';
    const int fd = ConnectTo(instance.socketPath());
    QVERIFY(fd >= 0);
    size_t written = 0;
    size_t mostPending = 0;
    bool flooded = false;
    std::vector<int> ran;
    SocketCommandQueue* queue = nullptr;
    SocketCommandQueue commands(&listener, [&](int id) {
      if (id != 1) {
        ran.push_back(id);
        return;
      }
      QEventLoop waiting;
      QTimer::singleShot(0, &waiting, [&] {
        for (int round = 0; round < 200 && written < lines.size(); ++round) {
          for (ssize_t n; (n = ::send(fd, lines.data() + written,
                                      std::min<size_t>(65536, lines.size() - written), MSG_NOSIGNAL)) > 0;)
            written += size_t(n);
          QCoreApplication::processEvents();
          mostPending = std::max(mostPending, queue->pending());
        }
        flooded = true;
        waiting.quit();
      });
      waiting.exec();
    });
    queue = &commands;
    QCOMPARE(::send(fd, "1\n", 2, MSG_NOSIGNAL), ssize_t(2));
    QVERIFY(QTest::qWaitFor([&] { return flooded; }, 20000));
    QVERIFY2(written < lines.size() / 2, "the browser read everything it was sent");
    QVERIFY(mostPending <= SocketCommandQueue::kCapacity);

    const size_t whole = size_t(std::count(lines.begin(), lines.begin() + std::ptrdiff_t(written), '\n'));
    QVERIFY(QTest::qWaitFor([&] { return ran.size() >= whole; }, 20000));
    QCOMPARE(ran.size(), whole);
    for (size_t i = 0; i < ran.size(); ++i) QCOMPARE(ran[i], int(i) + 2);
    ::close(fd);
  }

  // Connections held open by the hundred cannot pile up: the listener keeps a bounded number, a
  // new one taking the place of the oldest that has said nothing, never of one with a line on its
  // way. A sender that comes after them is heard.
  void connectionsHeldOpenStayBounded() {
    SingleInstance instance("HeldOpenTest");
    LinkListener listener;
    QVERIFY(ListenOn(instance, listener));
    QSignalSpy commands(&listener, &LinkListener::commandReceived);
    const int halfSaid = ConnectTo(instance.socketPath());
    QVERIFY(halfSaid >= 0);
    QCOMPARE(::send(halfSaid, "10", 2, MSG_NOSIGNAL), ssize_t(2));
    QTRY_COMPARE_WITH_TIMEOUT(listener.connectionCount(), size_t(1), 5000);

    std::vector<int> idle;
    size_t mostHeld = 0;
    for (int i = 0; i < 500; ++i) {
      int fd = -1;
      // A full queue of the socket refuses at once: the browser takes some in, and then it goes on.
      QVERIFY(QTest::qWaitFor(
          [&] {
            fd = ConnectTo(instance.socketPath());
            QCoreApplication::processEvents();
            return fd >= 0;
          },
          5000));
      idle.push_back(fd);
      mostHeld = std::max(mostHeld, listener.connectionCount());
    }
    QTRY_VERIFY_WITH_TIMEOUT(listener.connectionCount() >= LinkListener::kMaxConnections - 1, 5000);
    QVERIFY(mostHeld <= LinkListener::kMaxConnections);
    QVERIFY(listener.connectionCount() <= LinkListener::kMaxConnections);

    QCOMPARE(::send(halfSaid, "03\n", 3, MSG_NOSIGNAL), ssize_t(3));
    QVERIFY(SendSocketLine(instance.socketPath(), "1004", 1000));
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 2, 5000);
    // Two connections: either may be read first.
    QCOMPARE(commands.at(0).front().toInt() + commands.at(1).front().toInt(), 1003 + 1004);
    for (int fd : idle) ::close(fd);
    ::close(halfSaid);
  }

  // A command that goes on waiting after it returned holds the ones behind it, which then run in
  // their order.
  void aHeldQueueKeepsTheOrder() {
    SingleInstance instance("HoldTest");
    LinkListener listener;
    QVERIFY(ListenOn(instance, listener));
    std::vector<int> ran;
    SocketCommandQueue* queue = nullptr;
    SocketCommandQueue commands(&listener, [&](int id) {
      ran.push_back(id);
      if (id == 1) queue->Hold();
    });
    queue = &commands;
    QVERIFY(SendSocketLine(instance.socketPath(), "1\n2\n3", 1000));
    QTRY_COMPARE_WITH_TIMEOUT(ran, std::vector<int>{1}, 5000);
    QVERIFY(QTest::qWaitFor([&] { return commands.pending() == 2; }, 5000));
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();  // nothing more starts
    QCOMPARE(ran, std::vector<int>{1});
    commands.Release();
    QTRY_COMPARE_WITH_TIMEOUT(ran, (std::vector<int>{1, 2, 3}), 5000);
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
