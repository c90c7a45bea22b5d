// The per-user socket directory, the single-instance claim (with its race and stale sockets)
// and the pixmere-link sender.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/activation_token.h"
#include "link/link_socket_path.h"

namespace pixmere {
namespace {

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp ? tmp : "/tmp";
}

std::string MakeTempDir(const std::string& name) {
  std::string dir = TempRoot() + "/" + name + "XXXXXX";
  return ::mkdtemp(dir.data()) ? dir : std::string();
}

// A socket bound at path and closed again, as a crashed browser leaves it.
void LeaveStaleSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Accepts one connection on the listening descriptor and reads what was sent.
std::string ReceiveOne(int listenFd) {
  const int peer = ::accept(listenFd, nullptr, nullptr);
  if (peer < 0) return {};
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(peer, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(peer);
  return text;
}

// An environment variable set (or, with null, unset) while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedRuntimeDir : public ScopedVariable {
 public:
  explicit ScopedRuntimeDir(const char* value) : ScopedVariable("XDG_RUNTIME_DIR", value) {}
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(SocketDirectory, UsesTheRuntimeDirectoryWhenItIsTheUsers) {
  const std::string runtime = MakeTempDir("runtime");
  ScopedRuntimeDir scope(runtime.c_str());
  EXPECT_EQ(SocketDirectory(false), runtime + "/");
}

// Without a runtime directory the sockets go under the user's own home, where no other user can
// make the directory first, and only while it stays the user's alone.
TEST(SocketDirectory, FallsBackToAPrivateDirectoryInTheStateHomeAndRefusesAnUnsafeOne) {
  ScopedRuntimeDir scope(nullptr);
  const std::string state = MakeTempDir("state") + "/not-made-yet";
  ScopedVariable stateHome("XDG_STATE_HOME", state.c_str());
  const std::string fallback = state + "/Zembrant/run";
  ASSERT_EQ(FallbackSocketDirectory(), fallback + "/");

  EXPECT_EQ(SocketDirectory(false), "") << "not made when only asked";
  EXPECT_EQ(ModeOf(state), 0u);
  const mode_t oldMask = ::umask(022);
  EXPECT_EQ(SocketDirectory(true), fallback + "/");
  ::umask(oldMask);
  for (const std::string& made : {state, state + "/Zembrant", fallback})
    EXPECT_EQ(ModeOf(made), 0700u) << made;
  EXPECT_EQ(SocketDirectory(false), fallback + "/");

  // Opened up to others since: no longer a place for the sockets.
  ASSERT_EQ(::chmod(fallback.c_str(), 0755), 0);
  EXPECT_EQ(SocketDirectory(true), "");
  ASSERT_EQ(::rmdir(fallback.c_str()), 0);

  // A link planted in its place is refused, not followed.
  const std::string other = MakeTempDir("elsewhere");
  ASSERT_EQ(::symlink(other.c_str(), fallback.c_str()), 0);
  EXPECT_EQ(SocketDirectory(true), "");
}

// The state home defaults to ~/.local/state, also when it is given as a relative path, which
// the base directory rules say to ignore.
TEST(SocketDirectory, TheStateHomeDefaultsToTheOneInTheHome) {
  ScopedRuntimeDir scope(nullptr);
  const std::string home = MakeTempDir("home");
  ScopedVariable homeVariable("HOME", home.c_str());
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    ScopedVariable stateHome("XDG_STATE_HOME", value);
    EXPECT_EQ(FallbackSocketDirectory(), home + "/.local/state/Zembrant/run/") << (value ? value : "unset");
  }
  ScopedVariable stateHome("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(SocketDirectory(true), home + "/.local/state/Zembrant/run/");
}

// The rule on what lstat says of a directory: only a directory of the user's own, and, for the
// sockets, one closed to everyone else.
TEST(SocketDirectory, OnlyTheUsersOwnDirectoryIsPrivate) {
  constexpr uid_t kUser = 1000, kStranger = 1001;
  struct Case {
    mode_t mode;
    uid_t owner;
    bool requireNoOthers;
    bool privateDirectory;
  } cases[] = {
      {S_IFDIR | 0700, kUser, true, true},        //
      {S_IFDIR | 0700, kStranger, true, false},   // made by someone else first
      {S_IFDIR | 0700, kStranger, false, false},  //
      {S_IFDIR | 0750, kUser, true, false},       // others may enter
      {S_IFDIR | 0701, kUser, true, false},       //
      {S_IFDIR | 0750, kUser, false, true},       //
      {S_IFLNK | 0700, kUser, true, false},       // a link is never taken for the directory
      {S_IFREG | 0700, kUser, true, false},       //
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    EXPECT_EQ(IsPrivateDirectory(info, kUser, c.requireNoOthers), c.privateDirectory)
        << std::oct << c.mode << std::dec << " of " << c.owner << (c.requireNoOthers ? " closed" : "");
  }
}

// A directory another user made in the socket directory's place, mode 0700 and all, is not used.
TEST(SocketDirectory, ADirectoryOfAnotherUsersIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory to another user";
  constexpr uid_t kStranger = 65534;
  const std::string runtime = MakeTempDir("runtime");
  const std::string state = MakeTempDir("state");
  ScopedVariable stateHome("XDG_STATE_HOME", state.c_str());
  ScopedRuntimeDir scope(runtime.c_str());
  ASSERT_EQ(::chown(runtime.c_str(), kStranger, kStranger), 0);
  EXPECT_EQ(SocketDirectory(true), state + "/Zembrant/run/");
  ASSERT_EQ(::chown((state + "/Zembrant/run").c_str(), kStranger, kStranger), 0);
  EXPECT_EQ(SocketDirectory(true), "");
}

// Whoever may write in the directory could put a socket of theirs in the browser's place.
TEST(SocketDirectory, ARuntimeDirectoryOthersMayEnterIsNotUsed) {
  const std::string runtime = MakeTempDir("runtime");
  ScopedRuntimeDir scope(runtime.c_str());
  for (const mode_t mode : {0700, 0710, 0750, 0770, 0777, 01777, 0701}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(runtime.c_str(), mode), 0);
    EXPECT_EQ(SocketDirectory(true), mode == 0700 ? runtime + "/" : FallbackSocketDirectory());
  }
}

// A listening socket of another user's (uid 65534), bound by this process at path and listened
// on by a child that has become that user, as a stranger's socket planted in the browser's place.
// It keeps every byte it is sent, for the test to see. Needs root.
class StrangerListener {
 public:
  explicit StrangerListener(const std::string& path) {
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    int ready[2];
    if (::pipe(control_) != 0 || ::pipe(result_) != 0 || ::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(control_[1]);
      ::close(result_[0]);
      ::close(ready[0]);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 8) != 0) ::_exit(3);
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      std::string got;
      for (;;) {
        pollfd wait[2] = {{fd, POLLIN, 0}, {control_[0], POLLIN, 0}};
        if (::poll(wait, 2, 10000) <= 0 || wait[1].revents) break;
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        for (pollfd in{peer, POLLIN, 0}; ::poll(&in, 1, 300) > 0;) {
          const ssize_t n = ::read(peer, buffer, sizeof buffer);
          if (n <= 0) break;
          got.append(buffer, static_cast<size_t>(n));
        }
        ::close(peer);
      }
      ::_exit(::write(result_[1], got.data(), got.size()) == ssize_t(got.size()) ? 0 : 5);
    }
    ::close(fd);
    ::close(control_[0]);
    ::close(result_[1]);
    ::close(ready[1]);
    char byte;
    listening_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~StrangerListener() { Received(); }

  bool listening() const { return listening_; }

  // Ends the stranger and gives everything it was sent.
  std::string Received() {
    if (child_ <= 0) return received_;
    ::close(control_[1]);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(result_[0], buffer, sizeof buffer)) > 0)
      received_.append(buffer, static_cast<size_t>(n));
    ::close(result_[0]);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    return received_;
  }

 private:
  pid_t child_ = -1;
  int control_[2] = {-1, -1};
  int result_[2] = {-1, -1};
  bool listening_ = false;
  std::string received_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime_ = MakeTempDir("instance"); }
  std::string SocketPath() const { return runtime_ + "/ZembrantImagePixmere"; }

  std::string runtime_;
};

TEST_F(SingleInstanceTest, FirstListensAndSecondForwardsItsRequest) {
  ScopedRuntimeDir scope(runtime_.c_str());
  SingleInstance first;
  ASSERT_EQ(first.Claim("raise"), SingleInstance::Outcome::kListening);
  ASSERT_GE(first.listeningSocket(), 0);

  SingleInstance second;
  EXPECT_EQ(second.Claim("raise"), SingleInstance::Outcome::kForwarded);
  EXPECT_EQ(second.listeningSocket(), -1);
  EXPECT_EQ(ReceiveOne(first.listeningSocket()), "raise\n");

  struct stat info {};
  ASSERT_EQ(::stat(SocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "nobody else may connect";
}

TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerKeepsItsSocket) {
  ScopedRuntimeDir scope(runtime_.c_str());
  SingleInstance hung;
  ASSERT_EQ(hung.Claim("raise"), SingleInstance::Outcome::kListening);
  // It never accepts: fill its queue until the kernel turns callers away.
  ASSERT_EQ(::listen(hung.listeningSocket(), 0), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
  std::vector<int> waiting;
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    waiting.push_back(fd);
  }

  SingleInstance second;
  EXPECT_EQ(second.Claim("raise"), SingleInstance::Outcome::kBusy);
  EXPECT_EQ(second.listeningSocket(), -1) << "a copy that is alive is never replaced";
  for (int fd : waiting) ::close(fd);
  EXPECT_EQ(ReceiveOne(hung.listeningSocket()), "");
}

// Without a runtime directory one copy still listens and a second start finds it, in the
// private directory of the state home.
TEST_F(SingleInstanceTest, WithoutARuntimeDirectoryTheStateHomeHoldsTheSocket) {
  ScopedRuntimeDir scope(nullptr);
  const std::string state = MakeTempDir("state");
  ScopedVariable stateHome("XDG_STATE_HOME", state.c_str());
  SingleInstance first;
  ASSERT_EQ(first.Claim("raise"), SingleInstance::Outcome::kListening) << first.problem();
  EXPECT_EQ(first.socketPath(), state + "/Zembrant/run/ZembrantImagePixmere");
  SingleInstance second;
  EXPECT_EQ(second.Claim("raise"), SingleInstance::Outcome::kForwarded);
  EXPECT_EQ(ReceiveOne(first.listeningSocket()), "raise\n");
  first.RemoveSocketFile();

  // Made open to others: no socket there, and the reason names the directory.
  ASSERT_EQ(::chmod((state + "/Zembrant/run").c_str(), 0777), 0);
  SingleInstance refused;
  EXPECT_EQ(refused.Claim("raise"), SingleInstance::Outcome::kFailed);
  EXPECT_NE(refused.problem().find(state + "/Zembrant/run/"), std::string::npos) << refused.problem();
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplaced) {
  ScopedRuntimeDir scope(runtime_.c_str());
  LeaveStaleSocket(SocketPath());
  SingleInstance instance;
  EXPECT_EQ(instance.Claim("raise"), SingleInstance::Outcome::kListening);
}

TEST_F(SingleInstanceTest, AFileThatIsNotASocketIsLeftAlone) {
  ScopedRuntimeDir scope(runtime_.c_str());
  std::ofstream(SocketPath()) << "keep me";
  SingleInstance instance;
  EXPECT_EQ(instance.Claim("raise"), SingleInstance::Outcome::kFailed);
  std::ifstream in(SocketPath());
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

// Many starts at the same moment, over many rounds in fresh directories, as the window in
// which two of them meet is small: in every round exactly one listens and the rest forward.
TEST(SingleInstanceRace, OfManyStartsAtOnceExactlyOneListens) {
  constexpr int kRounds = 40;
  constexpr int kStarts = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string runtime = MakeTempDir("race");
    ScopedRuntimeDir scope(runtime.c_str());
    std::vector<SingleInstance> instances(kStarts);
    std::vector<SingleInstance::Outcome> outcomes(kStarts);
    std::atomic<int> waiting{kStarts};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStarts; ++i) {
      threads.emplace_back([&, i] {
        --waiting;
        while (waiting > 0) std::this_thread::yield();
        outcomes[static_cast<size_t>(i)] = instances[static_cast<size_t>(i)].Claim("raise");
      });
    }
    for (std::thread& thread : threads) thread.join();
    int listening = 0;
    int forwarded = 0;
    for (auto outcome : outcomes) {
      listening += outcome == SingleInstance::Outcome::kListening;
      forwarded += outcome == SingleInstance::Outcome::kForwarded;
    }
    ASSERT_EQ(listening, 1);
    ASSERT_EQ(forwarded, kStarts - 1);
  }
}

TEST_F(SingleInstanceTest, RemovesOnlyTheSocketItMade) {
  ScopedRuntimeDir scope(runtime_.c_str());
  {
    SingleInstance instance;
    ASSERT_EQ(instance.Claim("raise"), SingleInstance::Outcome::kListening);
    instance.RemoveSocketFile();
    EXPECT_NE(::access(SocketPath().c_str(), F_OK), 0);
  }
  SingleInstance old;
  ASSERT_EQ(old.Claim("raise"), SingleInstance::Outcome::kListening);
  // A newer copy took the name over (say after this one stopped answering).
  ::unlink(SocketPath().c_str());
  LeaveStaleSocket(SocketPath());
  old.RemoveSocketFile();
  EXPECT_EQ(::access(SocketPath().c_str(), F_OK), 0);
}

TEST_F(SingleInstanceTest, AStrangersSocketInThePlaceIsNeverToldAndIsReplaced) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root, to listen as another user";
  ScopedRuntimeDir scope(runtime_.c_str());
  StrangerListener stranger(SocketPath());
  ASSERT_TRUE(stranger.listening());

  SingleInstance browser;
  EXPECT_EQ(browser.Claim("raise"), SingleInstance::Outcome::kListening);
  EXPECT_NE(browser.notice().find("another user (uid 65534)"), std::string::npos) << browser.notice();
  SingleInstance second;
  EXPECT_EQ(second.Claim("raise"), SingleInstance::Outcome::kForwarded);
  EXPECT_EQ(ReceiveOne(browser.listeningSocket()), "raise\n");
  EXPECT_EQ(stranger.Received(), "");
}

TEST_F(SingleInstanceTest, NoClientTellsAStrangersSocketAnything) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root, to listen as another user";
  ScopedRuntimeDir scope(runtime_.c_str());
  // Put in the place of the running browser's socket, or there before the newsreader's.
  for (const char* name : {"ZembrantImagePixmere", "ZembrantNewsframe"}) {
    SCOPED_TRACE(name);
    const std::string path = runtime_ + "/" + name;
    StrangerListener stranger(path);
    ASSERT_TRUE(stranger.listening());
    std::string why;
    EXPECT_FALSE(SendSocketLine(path, "1002", 1000, &why));
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    EXPECT_FALSE(IsSocketListening(path, 100));
    if (std::string(name) == kBrowserSocketName &&
        ::access((std::string(PIXMERE_BINARY_DIR) + "/pixmere-link").c_str(), X_OK) == 0) {
      const std::string command = std::string(PIXMERE_BINARY_DIR) + "/pixmere-link 1002 2>/dev/null";
      EXPECT_EQ(WEXITSTATUS(::system(command.c_str())), 1);
    }
    EXPECT_EQ(stranger.Received(), "");
  }
}

TEST_F(SingleInstanceTest, TheNewsreaderIsRunningWhenItsSocketAnswers) {
  ScopedRuntimeDir scope(runtime_.c_str());
  const std::string path = runtime_ + "/" + kNewsreaderSocketName;
  EXPECT_FALSE(IsSocketListening(path, 100));
  SingleInstance newsreader(kNewsreaderSocketName);
  ASSERT_EQ(newsreader.Claim("raise"), SingleInstance::Outcome::kListening);
  EXPECT_TRUE(IsSocketListening(path, 100));
}

// A lock the browser cannot open (another user's file, or here a directory, which not even root
// can open for writing): no socket, and a reason to tell the user.
TEST_F(SingleInstanceTest, ALockThatCannotBeOpenedFailsWithAReason) {
  ScopedRuntimeDir scope(runtime_.c_str());
  ASSERT_EQ(::mkdir((SocketPath() + ".lock").c_str(), 0700), 0);
  SingleInstance instance;
  EXPECT_EQ(instance.Claim("raise"), SingleInstance::Outcome::kFailed);
  EXPECT_NE(instance.problem().find(SocketPath() + ".lock"), std::string::npos) << instance.problem();
  EXPECT_EQ(instance.listeningSocket(), -1);
}

// pixmere-link as the newsreader and scripts run it.
int RunLink(const std::string& arguments, std::string* output = nullptr) {
  const std::string command = std::string(PIXMERE_BINARY_DIR) + "/pixmere-link " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  std::string text;
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ActivationToken, GoesAheadOfTheRequestOnlyWhenItFitsOnALine) {
  struct Case {
    const char* token;
    const char* sent;
  } cases[] = {
      {nullptr, "raise"},
      {"", "raise"},
      {"kwin-42_xyz", "activate kwin-42_xyz\nraise"},
      {"with space", "raise"},
      {"line\nbreak", "raise"},
      {"caf\xc3\xa9", "raise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token ? c.token : "(unset)");
    EXPECT_EQ(WithActivationToken("raise", c.token), c.sent);
  }
  const std::string longest(kMaxActivationTokenLength, 't');
  EXPECT_EQ(WithActivationToken("open", longest.c_str()), "activate " + longest + "\nopen");
  EXPECT_EQ(WithActivationToken("open", (longest + "t").c_str()), "open");
  EXPECT_EQ(OfferedActivationToken("activate " + longest), longest);
  EXPECT_EQ(OfferedActivationToken("activate"), "");
  EXPECT_EQ(OfferedActivationToken("raise"), "");
}

TEST_F(SingleInstanceTest, PixmereLinkSendsCommandsAndSaysWhenNobodyListens) {
  if (::access((std::string(PIXMERE_BINARY_DIR) + "/pixmere-link").c_str(), X_OK) != 0)
    GTEST_SKIP() << "pixmere-link is not built";
  ScopedRuntimeDir scope(runtime_.c_str());
  EXPECT_EQ(RunLink("1001"), 1) << "no browser running";

  SingleInstance browser;
  ASSERT_EQ(browser.Claim("raise"), SingleInstance::Outcome::kListening);
  EXPECT_EQ(RunLink("1001"), 0);
  EXPECT_EQ(ReceiveOne(browser.listeningSocket()), "1001\n");
  EXPECT_EQ(RunLink("raise"), 0);
  EXPECT_EQ(ReceiveOne(browser.listeningSocket()), "raise\n");

  for (const char* bad : {"", "10x1", "'1001 1002'", "-5", "shutdown"}) EXPECT_EQ(RunLink(bad), 2) << bad;

  // Started by a Wayland launcher: the token it was given goes ahead of raise, and of nothing else.
  {
    ScopedVariable token("XDG_ACTIVATION_TOKEN", "launcher-token-7");
    EXPECT_EQ(RunLink("raise"), 0);
    EXPECT_EQ(ReceiveOne(browser.listeningSocket()), "activate launcher-token-7\nraise\n");
    EXPECT_EQ(RunLink("1002"), 0);
    EXPECT_EQ(ReceiveOne(browser.listeningSocket()), "1002\n");
  }

  std::string where;
  EXPECT_EQ(RunLink("--where", &where), 0);
  EXPECT_EQ(where, std::string(std::getenv("PIXMERE_HOME")) + "\n");

  std::string help;
  EXPECT_EQ(RunLink("--help", &help), 0);
  EXPECT_NE(help.find("usage: pixmere-link"), std::string::npos);
  EXPECT_NE(help.find("1002"), std::string::npos);
}

}  // namespace
}  // namespace pixmere
