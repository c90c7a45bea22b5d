/*
 * Exercises a job queue with worker threads, and the function that turns one file into a list
 * thumbnail. The queue tests pass in work functions that merely record entry indexes under a
 * mutex, so order and completion can be checked without drawing. The render tests write a small
 * red picture to a temporary directory, call the function on the test's own thread, and look at
 * the status, the pixels and the files left on disk.
 */
#include "list/thumbnail_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>

#include "../catalogue/temp_files.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

using namespace std::chrono_literals;

// The paths need not exist, because the work functions given to these queues read nothing but
// entryIndex.
std::vector<ThumbnailJob> Jobs(std::initializer_list<int> entries, uint64_t generation = 1) {
  std::vector<ThumbnailJob> jobs;
  for (int entry : entries)
    jobs.push_back({generation, entry, "/nowhere/" + std::to_string(entry), nullptr, {}});
  return jobs;
}

std::vector<int> EntriesOf(const std::vector<ThumbnailJob>& jobs) {
  std::vector<int> entries;
  for (const ThumbnailJob& job : jobs) entries.push_back(job.entryIndex);
  return entries;
}

// One worker whose jobs wait at a gate, so the test decides when each may finish.
struct GatedWork {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> started;
  std::vector<int> finished;
  // A running total, not a number of free slots: it is compared with finished.size(), so Allow(3)
  // from zero lets three jobs end in all.
  int allowed = 0;  // jobs that may finish

  ThumbnailQueue::Work Work() {
    return [this](ThumbnailJob&& job, ThumbnailQueue&) {
      std::unique_lock guard(lock);
      started.push_back(job.entryIndex);
      changed.notify_all();
      // The wait gives up the mutex, so the test can call Allow and WaitStarted while a job is
      // held here.
      changed.wait(guard, [&] { return static_cast<int>(finished.size()) < allowed; });
      finished.push_back(job.entryIndex);
      changed.notify_all();
    };
  }
  void Allow(int count) {
    std::lock_guard guard(lock);
    allowed += count;
    changed.notify_all();
  }
  bool WaitStarted(size_t count) {
    std::unique_lock guard(lock);
    // The condition is tested under the lock before waiting, so a start that came before this call
    // counts too. After five seconds without enough starts the result is false.
    return changed.wait_for(guard, 5s, [&] { return started.size() >= count; });
  }
  bool WaitFinished(size_t count) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, 5s, [&] { return finished.size() >= count; });
  }
};

TEST(ThumbnailQueue, JobsRunInTheOrderGivenAndAReplaceTakesBackOnlyTheWaitingOnes) {
  // Declared before the queue and so destroyed after it: the work function holds the gate's
  // address.
  GatedWork gate;
  ThumbnailQueue queue(gate.Work(), 1);
  EXPECT_TRUE(queue.Replace(Jobs({1, 2, 3, 4})).empty());
  // Without this wait job 1 might still be queued at the next Replace, and would come back
  // together with 2 to 4.
  ASSERT_TRUE(gate.WaitStarted(1));
  // Job 1 runs; a scroll asks for other items first: 2 to 4 come back, 1 goes on.
  EXPECT_EQ(EntriesOf(queue.Replace(Jobs({9, 8}, 2))), (std::vector<int>{2, 3, 4}));
  // One permit each for jobs 1, 9 and 8.
  gate.Allow(3);
  ASSERT_TRUE(gate.WaitFinished(3));
  std::lock_guard guard(gate.lock);
  EXPECT_EQ(gate.started, (std::vector<int>{1, 9, 8}));
}

TEST(ThumbnailQueue, StopDropsTheWaitingJobsAndWaitsForTheRunningOneWhosePauseEnds) {
  std::mutex lock;
  std::vector<int> started, finished;
  std::promise<void> running;
  auto queue = std::make_unique<ThumbnailQueue>(
      [&](ThumbnailJob&& job, ThumbnailQueue& q) {
        {
          std::lock_guard guard(lock);
          started.push_back(job.entryIndex);
        }
        // A promise can be set just once, a second set_value throws, so this is tied to job 1.
        if (job.entryIndex == 1) running.set_value();
        q.Pause(std::chrono::hours(1));  // a wait for a locked file: would take an hour
        std::lock_guard guard(lock);
        finished.push_back(job.entryIndex);
      },
      1);
  queue->Replace(Jobs({1, 2, 3}));
  // Stop must not come before job 1 has started, or that job could be dropped with the waiting
  // ones. The promise is set ahead of Pause, so Stop may arrive before or during the pause, and
  // has to end it either way.
  ASSERT_EQ(running.get_future().wait_for(5s), std::future_status::ready);
  queue->Stop();
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(finished, std::vector<int>{1});  // ended before Stop returned
  }
  EXPECT_EQ(EntriesOf(queue->Replace(Jobs({5}))), std::vector<int>{5});  // refused after a stop
  queue->Stop();
}

TEST(ThumbnailQueue, ManyWorkersRunEveryJobOnce) {
  std::mutex lock;
  std::vector<int> done;
  std::promise<void> all;
  constexpr int kJobs = 200;
  ThumbnailQueue queue(
      [&](ThumbnailJob&& job, ThumbnailQueue&) {
        std::lock_guard guard(lock);
        done.push_back(job.entryIndex);
        // Tested under the lock, so exactly one job sees the size reach 200. A job run twice would
        // leave a duplicate, and the sorted list would no longer match 0 to 199.
        if (done.size() == kJobs) all.set_value();
      },
      8);
  std::vector<ThumbnailJob> jobs;
  for (int i = 0; i < kJobs; ++i) jobs.push_back({1, i, "", nullptr, {}});
  queue.Replace(std::move(jobs));
  ASSERT_EQ(all.get_future().wait_for(10s), std::future_status::ready);
  // The promise is set while its worker still holds the lock. Stop waits for that worker, so the
  // sort below can use the vector without locking.
  queue.Stop();
  std::sort(done.begin(), done.end());
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(done[static_cast<size_t>(i)], i);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = dir_ / "red.jpg";
    // Three bytes a pixel in the order blue, green, red, so x * 3 + 2 is the red one.
    Picture red(Picture::Format::Jpeg, 40, 20, 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) red.row(y)[x * 3 + 2] = 230;
    ASSERT_EQ(red.SaveToFile(picture_), 0);
  }

  static bool Exists(const std::string& path) { return testing::Exists(path); }

  testing::TempDir dir_;
  std::string picture_;
};

TEST_F(RenderTest, APictureGetsItsThumbnailFile) {
  const ThumbnailResult result = RenderListThumbnail({7, 3, picture_, nullptr, {}}, {});
  EXPECT_EQ(result.generation, 7u);
  EXPECT_EQ(result.entryIndex, 3);
  ASSERT_EQ(result.status, ThumbnailResult::Status::Built);
  // The result is the full square box, although the picture is 40 x 20.
  EXPECT_EQ(result.picture->width(), 64);
  EXPECT_EQ(result.picture->height(), 64);
  EXPECT_TRUE(Exists(ThumbnailPathOf(picture_)));
}

TEST_F(RenderTest, ALockedPictureIsLeftForLaterWithoutWaitingOrWriting) {
  const int fd = ::open(picture_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock belongs to the open file description, so it also conflicts with a separate open of the
  // file in this same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // the newsreader writing it
  // Counts calls of the pause function. Zero shows that the lock was reported at once and not
  // waited for.
  int waits = 0;
  const ThumbnailResult result =
      RenderListThumbnail({1, 0, picture_, nullptr, {}}, [&](std::chrono::milliseconds) { ++waits; });
  ::close(fd);
  EXPECT_EQ(result.status, ThumbnailResult::Status::Locked);
  EXPECT_EQ(waits, 0);
  EXPECT_FALSE(Exists(ThumbnailPathOf(picture_)));
}

TEST_F(RenderTest, AThumbnailThatCannotBeWrittenIsHandedBackAsDrawn) {
  // A directory in the thumbnail's place cannot be replaced by a file, for root too.
  ASSERT_EQ(::mkdir(ThumbnailPathOf(picture_).c_str(), 0700), 0);
  const ThumbnailResult result = RenderListThumbnail({1, 0, picture_, nullptr, {}}, {});
  ASSERT_EQ(result.status, ThumbnailResult::Status::Built);
  ASSERT_EQ(result.picture->width(), 64);
  // The red picture, 40 x 20, fills the middle rows of the white box.
  const uint8_t* middle = result.picture->row(32) + 32 * 3;
  // Scaled to the full width, 40 x 20 becomes 64 x 32, roughly rows 16 to 47 of the box. Row 32 is
  // inside that band, row 2 above it.
  EXPECT_GT(middle[2], 200);
  EXPECT_LT(middle[1], 40);
  const uint8_t* top = result.picture->row(2) + 32 * 3;
  EXPECT_EQ(top[0], 255);
}

TEST_F(RenderTest, AFileThatIsNoPictureGetsTheIconOfItsType) {
  const std::string text = dir_ / "notes.txt";
  testing::WriteFile(text, "hello");
  auto icon = std::make_shared<Picture>(Picture::Format::Bmp, 16, 16, 24);  // black
  const ThumbnailResult result = RenderListThumbnail({1, 0, text, icon, {}}, {});
  ASSERT_EQ(result.status, ThumbnailResult::Status::Built);
  // The square icon is stretched over the whole box.
  EXPECT_LT(result.picture->row(1)[3], 40);
  // Pixels (1, 1) and (62, 62) lie near opposite corners, which a 16 x 16 icon could not both
  // darken unscaled.
  EXPECT_LT(result.picture->row(62)[62 * 3], 40);
}

}  // namespace
}  // namespace pixmere
