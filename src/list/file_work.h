#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// A file operation on many pictures runs on a thread of its own, while the GUI thread waits in
// an event loop that keeps painting, timers and the socket going (a "raise" is answered at once)
// and holds back the user's input until it ends; the socket's commands wait too. The work touches
// only what it was handed (paths), never the catalogue or the list. GUI thread only.

namespace pixmere {

class CPixmereView;

// Runs work(done) to its end; the status text shows "what... done of total" meanwhile.
void RunFileWork(CPixmereView& view, const char* what, size_t total,
                 const std::function<void(std::atomic<size_t>& done)>& work);

}  // namespace pixmere
