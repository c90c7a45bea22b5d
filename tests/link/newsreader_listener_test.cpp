// The newsreader's listener: the user's own lines heard in order, over-long lines and peers of
// another user cut off, one newsreader per socket.

#include "link/newsreader_listener.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace pixmere {
namespace {

int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Send(int fd, const std::string& text) {
  ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// The peer's read after the listener closed the connection: the end of the stream, or a reset
// when the listener closed with bytes of the peer's still unread.
bool IsClosedRead(ssize_t received, int error) {
  return received == 0 || (received < 0 && error == ECONNRESET);
}

// The listener's side closed the connection.
bool ClosedByListener(int fd) {
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 0) != 1) return false;
  char byte;
  const ssize_t received = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return IsClosedRead(received, errno);
}

class NewsreaderListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(listener_.Listen(), NewsreaderListener::Outcome::kListening); }

  // Lets the listener work until the condition holds, for at most five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int pass = 0; pass < 100; ++pass) {
      if (done()) return true;
      listener_.Poll(50);
    }
    return done();
  }

  std::vector<std::string> lines_;
  NewsreaderListener listener_{[this](std::string_view line) { lines_.emplace_back(line); }};
};

TEST_F(NewsreaderListenerTest, HearsTheUsersLinesInOrderHoweverTheyArrive) {
  EXPECT_EQ(listener_.socketPath(), std::string(std::getenv("XDG_RUNTIME_DIR")) + "/ZembrantNewsframe");
  EXPECT_TRUE(SendSocketLine(listener_.socketPath(), "32939", 1000));
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() == 1; }));

  const int fd = Connect(listener_.socketPath());
  ASSERT_GE(fd, 0);
  Send(fd, "1\n2");
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() == 2; }));
  Send(fd, "2939\nraise\n");
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() == 4; }));
  EXPECT_EQ(lines_, (std::vector<std::string>{"32939", "1", "22939", "raise"}));
  EXPECT_EQ(listener_.connectionCount(), 1u);
  ::close(fd);
  EXPECT_TRUE(PumpUntil([&] { return listener_.connectionCount() == 0; }));
}

TEST_F(NewsreaderListenerTest, ALineOverTheLimitEndsItsConnection) {
  struct Case {
    std::string sent;
    bool heard, cut;
  } cases[] = {
      {std::string(NewsreaderListener::kMaxLineLength, '7') + "\n", true, false},
      {std::string(NewsreaderListener::kMaxLineLength + 1, '7') + "\n", false, true},
      {std::string(NewsreaderListener::kMaxLineLength + 40, '7'), false, true},  // no LF yet
  };
  for (const Case& c : cases) {
    lines_.clear();
    const int fd = Connect(listener_.socketPath());
    ASSERT_GE(fd, 0);
    Send(fd, c.sent);
    EXPECT_EQ(PumpUntil([&] { return !lines_.empty() || ClosedByListener(fd); }), true) << c.sent.size();
    EXPECT_EQ(lines_.size(), c.heard ? 1u : 0u) << c.sent.size();
    EXPECT_EQ(ClosedByListener(fd), c.cut) << c.sent.size();
    if (c.cut) {
      ::send(fd, "32939\n", 6, MSG_NOSIGNAL);  // too late: nobody reads it
      listener_.Poll(0);
      EXPECT_TRUE(lines_.empty());
    }
    ::close(fd);
  }
}

TEST(NewsreaderListener, APeerOfAnotherUserIsDroppedUnheard) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root, to run a peer as another user";
  // A runtime directory the other user can pass through (the test's own home cannot be), and a
  // socket it may connect to: the listener's own check is what must turn it away.
  std::string runtime = "/tmp/newsreader-peer.XXXXXX";
  ASSERT_TRUE(::mkdtemp(runtime.data()));
  const std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::vector<std::string> lines;
  NewsreaderListener listener([&](std::string_view line) { lines.emplace_back(line); });
  const NewsreaderListener::Outcome outcome = listener.Listen();
  ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  ASSERT_EQ(outcome, NewsreaderListener::Outcome::kListening);
  const std::string path = listener.socketPath();
  ASSERT_EQ(::chmod(runtime.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = Connect(path);
    if (fd < 0) ::_exit(4);
    ::send(fd, "32939\n", 6, MSG_NOSIGNAL);
    char byte;
    // The listener ends the connection without an answer.
    const ssize_t received = ::recv(fd, &byte, 1, 0);
    ::_exit(IsClosedRead(received, errno) ? 0 : 5);
  }
  int status = -1;
  bool ended = false;
  for (int pass = 0; pass < 100 && !ended; ++pass) {
    listener.Poll(50);
    ended = ::waitpid(child, &status, WNOHANG) == child;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  listener.Close();
  ::rmdir(runtime.c_str());
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(listener.connectionCount(), 0u);
}

TEST_F(NewsreaderListenerTest, OneNewsreaderPerSocketAndTheSocketGoesWithIt) {
  NewsreaderListener second([](std::string_view) {});
  EXPECT_EQ(second.Listen(), NewsreaderListener::Outcome::kTaken);
  const std::string path = listener_.socketPath();
  listener_.Close();
  struct stat info {};
  EXPECT_NE(::lstat(path.c_str(), &info), 0);
  EXPECT_EQ(second.Listen(), NewsreaderListener::Outcome::kListening);
}

}  // namespace
}  // namespace pixmere
