#include "pictures/decode_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pixmere {
namespace {

using namespace std::chrono_literals;

// A load function whose decodes wait until the test lets each path through, making pictures of
// a known size (each 100 x 100 x 24 bits: 30,000 bytes), and that tells which paths it began.
class Loads {
 public:
  DecodeAhead::LoadFunction Function() {
    return [this](const std::string& path, const DecodeRequest& request, std::string* error) {
      std::unique_lock lock(lock_);
      begun_.push_back(path + (request.boxWidth > 0 ? "@box" : ""));
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_.count(path) > 0 || all_; });
      if (path.ends_with(".bad")) {
        *error = "Error loading the file " + path;
        return std::unique_ptr<Picture>();
      }
      return std::make_unique<Picture>(Picture::Format::Jpeg, 100, 100, 24);
    };
  }
  void Release(const std::string& path) {
    std::lock_guard lock(lock_);
    released_.insert(path);
    changed_.notify_all();
  }
  void ReleaseAll() {
    std::lock_guard lock(lock_);
    all_ = true;
    changed_.notify_all();
  }
  // Waits (bounded by time) until `count` decodes have begun; the paths begun, in order.
  std::vector<std::string> Begun(size_t count) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, 10s, [&] { return begun_.size() >= count; });
    return begun_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> begun_;
  std::set<std::string> released_;
  bool all_ = false;
};

// Takes the path's picture, waiting (bounded by time) for its decode to end.
std::optional<DecodeAhead::Result> TakeWhenDone(DecodeAhead& ahead, const std::string& path,
                                                const DecodeRequest& request = {}) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (auto result = ahead.Take(path, request)) return result;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

TEST(DecodeAhead, ThePictureNeededNowComesFirstAndTheOthersInTheirOrder) {
  Loads loads;
  // One thread ahead, and the one for the picture needed now.
  DecodeAhead ahead(loads.Function(), {}, {.threads = 1, .memoryBudget = 10'000'000});
  ahead.Start();
  // Nothing ahead starts while the picture needed now decodes.
  ahead.Want({{"/a", {}}, {"/b", {}}, {"/c", {}}});
  EXPECT_EQ(loads.Begun(1), (std::vector<std::string>{"/a"}));
  // A jump while /a decodes: the new picture needed now goes before what was ahead, on the
  // other thread; /a, under way, finishes unwanted.
  ahead.Want({{"/x", {}}, {"/c", {}}});
  EXPECT_EQ(loads.Begun(2)[1], "/x");
  loads.Release("/x");
  ASSERT_TRUE(TakeWhenDone(ahead, "/x"));
  loads.ReleaseAll();
  ASSERT_TRUE(TakeWhenDone(ahead, "/c"));
  EXPECT_EQ(loads.Begun(3).size(), 3u);  // /b was dropped before it began
  EXPECT_FALSE(ahead.Take("/a", {}));    // no longer wanted when it ended: let go
  EXPECT_FALSE(ahead.Take("/x", {}));    // taken once
  ahead.Stop();
}

TEST(DecodeAhead, PicturesAheadStayWithinTheBoundButTheOneNeededNowNever) {
  Loads loads;
  loads.ReleaseAll();
  // Room for two pictures of 30,000 bytes.
  DecodeAhead ahead(loads.Function(), {}, {.threads = 2, .memoryBudget = 60'000});
  ahead.Start();
  ahead.Want({{"/0", {}}, {"/1", {}}, {"/2", {}}, {"/3", {}}});
  const auto settled = [&] {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!ahead.IsIdle() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  };
  settled();
  EXPECT_LE(ahead.HeldBytes(), 60'000u + 60'000u);  // the first three decodes began on no estimate
  // Taking one makes room for the next.
  ASSERT_TRUE(TakeWhenDone(ahead, "/0"));
  ASSERT_TRUE(TakeWhenDone(ahead, "/1"));
  settled();
  ASSERT_TRUE(TakeWhenDone(ahead, "/2"));
  ASSERT_TRUE(TakeWhenDone(ahead, "/3"));
  // A full bound never holds back the picture needed now.
  ahead.Want({{"/4", {}}, {"/5", {}}, {"/6", {}}});
  settled();
  ahead.Want({{"/9", {}}, {"/4", {}}, {"/5", {}}, {"/6", {}}});
  ASSERT_TRUE(TakeWhenDone(ahead, "/9"));
  ahead.Stop();
}

TEST(DecodeAhead, AFailureIsHandedOverWithItsTextAndARequestMustBeServed) {
  Loads loads;
  loads.ReleaseAll();
  DecodeAhead ahead(loads.Function(), {}, {.threads = 1, .memoryBudget = 0});
  ahead.Start();
  DecodeRequest box;
  box.boxWidth = 800;
  box.boxHeight = 600;
  ahead.Want({{"/b.bad", {}}, {"/a", box}});
  const auto failed = TakeWhenDone(ahead, "/b.bad");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->picture);
  EXPECT_EQ(failed->error, "Error loading the file /b.bad");
  // Decoded for a box: it serves that box, not a request for the whole picture.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (ahead.IsBusy() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(ahead.Take("/a", DecodeRequest{}));
  DecodeRequest other = box;
  other.boxWidth = 640;
  EXPECT_TRUE(DecodeAhead::Serves(DecodeRequest{}, box));
  EXPECT_FALSE(DecodeAhead::Serves(box, DecodeRequest{}));
  EXPECT_FALSE(DecodeAhead::Serves(box, other));
  DecodeRequest stored = box;
  stored.applyOrientation = false;
  EXPECT_FALSE(DecodeAhead::Serves(stored, box));
  ASSERT_TRUE(TakeWhenDone(ahead, "/a", box));
  ahead.Stop();
}

TEST(DecodeAhead, StopWaitsForTheDecodesUnderWayAndLetsEverythingGo) {
  Loads loads;
  int changes = 0;
  std::mutex changesLock;
  DecodeAhead ahead(loads.Function(),
                    [&] {
                      std::lock_guard lock(changesLock);
                      ++changes;
                    },
                    {.threads = 2, .memoryBudget = 0});
  ahead.Stop();  // before Start: nothing to do
  ahead.Start();
  ahead.Want({{"/a", {}}, {"/b", {}}});
  loads.Release("/a");
  ASSERT_TRUE(TakeWhenDone(ahead, "/a"));
  loads.Begun(2);  // /b, once /a was decoded
  EXPECT_TRUE(ahead.IsBusy());
  loads.ReleaseAll();
  ahead.Stop();  // waits for /b, then lets it go
  EXPECT_FALSE(ahead.IsBusy());
  EXPECT_EQ(ahead.HeldBytes(), 0u);
  std::lock_guard lock(changesLock);
  EXPECT_EQ(changes, 4);  // two starts, two ends
  ahead.Stop();
}

}  // namespace
}  // namespace pixmere
