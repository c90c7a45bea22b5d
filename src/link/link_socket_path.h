#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

// The per-user sockets through which the browser, the newsreader and pixmere-link find each
// other, and the single-instance rule built on them. Plain POSIX, no Qt: a second start decides
// before any window system is touched. Any thread, but each object on one thread.

namespace pixmere {

inline constexpr char kBrowserSocketName[] = "ZembrantImagePixmere";
inline constexpr char kNewsreaderSocketName[] = "ZembrantNewsframe";

// The directory of the user's sockets, ending with '/': $XDG_RUNTIME_DIR when it is a directory
// of this user's alone, else FallbackSocketDirectory() (made, with any folder missing on the way,
// with mode 0700 when create is true). Either is refused when it is a link, is not a directory,
// belongs to someone else or can be entered by others (mode & 077 not 0). Empty when there is
// none.
std::string SocketDirectory(bool create);

// Where the sockets go without a runtime directory: $XDG_STATE_HOME/Zembrant/run/ (the state
// home defaulting to ~/.local/state), under the user's own home, where no other user can make
// the directory first as they could a name in /tmp. Empty when the home is not known.
std::string FallbackSocketDirectory();

// The rule SocketDirectory applies to what lstat says of a directory: a directory (not a link)
// owned by user and, with requireNoOthers, closed to everyone else.
bool IsPrivateDirectory(const struct stat& info, uid_t user, bool requireNoOthers);

// Connects to the socket at path and, when the listener is a process of this user's, writes the
// line followed by LF. False when nobody listens, the line cannot be written within timeoutMs, or
// the listener runs as another user (it is then sent nothing); why says which.
bool SendSocketLine(const std::string& path, std::string_view line, int timeoutMs,
                    std::string* why = nullptr);

// A connection to the socket at path succeeds within timeoutMs and the listener is a process of
// this user's: how the browser tells that the newsreader runs (its socket kNewsreaderSocketName).
bool IsSocketListening(const std::string& path, int timeoutMs);

// The uid of the process at the other end of a Unix socket, or -1 when it cannot be told.
long long PeerUid(int descriptor);

// Listening end of the single instance. Claim() either finds a running copy (and has told it to
// come to the front) or leaves this process listening on the socket, with a lock beside it held
// only while deciding, so that of two starts at the same moment exactly one listens.
class SingleInstance {
 public:
  enum class Outcome {
    kForwarded,  // another copy runs and was sent the request; this process should end
    kBusy,       // another copy runs but did not take the request in time; end all the same
    kListening,  // this process is the one: listeningSocket() is open
    kFailed,     // no socket directory or the socket could not be made; run without one (problem())
  };

  explicit SingleInstance(std::string socketName = kBrowserSocketName) : name_(std::move(socketName)) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // request is the line sent to a running copy ("raise").
  Outcome Claim(std::string_view request);
  // The listening descriptor; the caller may take it over (then call ReleaseSocket).
  int listeningSocket() const { return listenFd_; }
  void ReleaseSocket() { listenFd_ = -1; }
  const std::string& socketPath() const { return path_; }
  // Why the claim failed, in a few words; empty unless the outcome was kFailed.
  const std::string& problem() const { return problem_; }
  // Something the user should hear about a claim that worked (a stranger's socket replaced).
  const std::string& notice() const { return notice_; }

  // At the end of the run: removes the socket file if it is still the one this process made.
  void RemoveSocketFile();

 private:
  std::string name_;
  std::string path_;
  std::string problem_;
  std::string notice_;
  int listenFd_ = -1;
  unsigned long long inode_ = 0;
};

}  // namespace pixmere
