#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_socket_path.h"

// The newsreader's end of the link: listens on its socket (ZembrantNewsframe in the user's
// socket directory) for the browser's lines, by the rules the browser keeps for its own socket:
// a peer of another user is disconnected unheard, lines end in LF, and a line longer than
// kMaxLineLength bytes ends its connection. Plain POSIX, driven by the owner's loop through
// Poll; one thread.

namespace pixmere {

class NewsreaderListener {
 public:
  // One line as received, without its LF.
  using LineFunction = std::function<void(std::string_view line)>;

  enum class Outcome {
    kListening,
    kTaken,   // another newsreader listens there
    kFailed,  // no socket directory, or the socket could not be made
  };

  static constexpr size_t kMaxLineLength = 256;
  // Connections held at once; more wait in the socket's queue until one ends.
  static constexpr size_t kMaxConnections = 64;

  explicit NewsreaderListener(LineFunction onLine);
  ~NewsreaderListener();
  NewsreaderListener(const NewsreaderListener&) = delete;
  NewsreaderListener& operator=(const NewsreaderListener&) = delete;

  Outcome Listen();
  const std::string& socketPath() const { return instance_.socketPath(); }
  // Why Listen failed, in a few words.
  const std::string& problem() const { return instance_.problem(); }

  // Waits up to timeoutMs for connections and lines, and handles what came (every line through
  // onLine, in the order received). waitMask, when given, is the signal mask while waiting, so
  // that signals blocked otherwise end the wait. False when a signal ended it.
  bool Poll(int timeoutMs, const sigset_t* waitMask = nullptr);

  size_t connectionCount() const { return connections_.size(); }

  // Ends every connection, stops listening and removes the socket file.
  void Close();

 private:
  struct Connection {
    int fd;
    std::string pending;  // bytes after the last LF
  };

  void AcceptAll();
  // False when the connection is to end (closed by the peer, an over-long line, an error).
  bool ReadFrom(Connection& connection);

  LineFunction onLine_;
  SingleInstance instance_;
  int listenFd_ = -1;
  std::vector<Connection> connections_;
};

}  // namespace pixmere
