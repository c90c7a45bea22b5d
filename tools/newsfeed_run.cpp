/*
 * Delivers pictures one after another into a download directory and tells the browser of each
 * through small files and socket commands. Run calls Prepare once, then DeliverOne for each
 * picture, which opens the bytes, writes them in timed parts, finishes the file and only then
 * announces it. A file is written before the command that points to it. Requests from outside are
 * handled inside WaitUntil, which is also where a stop is noticed. Failures are printed where they
 * occur and travel up as false, kFailed or -1 to become exit status 1.
 */
#include "newsfeed_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include "base/file_helpers.h"
#include "link/link_file_writer.h"
#include "link/link_socket_path.h"

namespace pixmere::newsfeed {
namespace {

// Parts each picture is written in, with the progress reported after each.
constexpr int kDecodeSteps = 4;

// File names are later appended directly to these directories, so the slash must be there. An
// empty path would become "/", which is why Prepare puts in its defaults first.
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The listener's callback holds this, and stop_ refers to the caller's flag, so the flag must
// outlive the object.
NewsFeed::NewsFeed(FeedOptions options, volatile sig_atomic_t& stopRequested, const sigset_t& waitMask)
    : options_(std::move(options)),
      stop_(stopRequested),
      waitMask_(waitMask),
      listener_([this](std::string_view line) { OnLine(line); }) {}

// stagingDirectory_ is empty until Prepare has made the folder, so an early failure removes
// nothing. The error_code form keeps remove_all from throwing out of a destructor.
NewsFeed::~NewsFeed() {
  if (!stagingDirectory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(stagingDirectory_, ignored);
  }
}

// Returns false so that a caller can report and give up in one statement.
bool NewsFeed::Fail(const std::string& what, int error) {
  std::fprintf(stderr, "pixmere-newsfeed: %s: %s\n", what.c_str(), std::strerror(error));
  return false;
}

// The steps build on each other: the download directory may default to one below the program
// directory, and the browser's socket path is derived from the listener's. The directories are
// checked before listening, so a bad one ends the run before the socket is taken.
bool NewsFeed::Prepare() {
  options_.programDirectory =
      WithSlash(options_.programDirectory.empty() ? ProgramDirectory() : options_.programDirectory);
  if (!IsDirectory(options_.programDirectory))
    return Fail("no program directory " + options_.programDirectory, ENOENT);
  options_.downloadDirectory =
      WithSlash(options_.downloadDirectory.empty() ? options_.programDirectory + "downloads"
                                                   : options_.downloadDirectory);
  std::error_code made;
  std::filesystem::create_directories(options_.downloadDirectory, made);
  if (made || !IsDirectory(options_.downloadDirectory))
    return Fail("cannot make the download directory " + options_.downloadDirectory,
                made ? made.value() : ENOTDIR);
  if (::access(options_.downloadDirectory.c_str(), W_OK) != 0)
    return Fail("cannot write into " + options_.downloadDirectory, errno);
  if (!options_.sourceDirectory.empty() && !ListSources()) return false;

  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in the string itself, so staging holds the real name afterwards.
  std::string staging = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-newsfeed.XXXXXX";
  if (!::mkdtemp(staging.data())) return Fail("cannot make a staging directory", errno);
  stagingDirectory_ = WithSlash(staging);

  switch (listener_.Listen()) {
    case NewsreaderListener::Outcome::kListening:
      break;
    case NewsreaderListener::Outcome::kTaken:
      std::fprintf(stderr, "pixmere-newsfeed: another newsreader listens on %s\n",
                   listener_.socketPath().c_str());
      return false;
    case NewsreaderListener::Outcome::kFailed:
      std::fprintf(stderr, "pixmere-newsfeed: cannot listen on the newsreader's socket: %s\n",
                   listener_.problem().c_str());
      return false;
  }
  browserSocket_ = DirectoryOf(listener_.socketPath(), true) + kBrowserSocketName;

  const uint32_t seed =
      options_.seed ? *options_.seed : static_cast<uint32_t>(std::random_device()() ^ ::time(nullptr));
  articles_ = std::make_unique<ArticleMaker>(seed);
  // The queue sizes and the articles start from the same seed, so the one number printed below
  // repeats both.
  queueRandom_.seed(seed);
  appender_ = std::make_unique<AddFileAppender>(options_.programDirectory + "add.txt");
  std::printf("listening on %s\n", listener_.socketPath().c_str());
  std::printf("seed %u (--seed %u repeats this run); pictures go to %s\n", seed, seed,
              options_.downloadDirectory.c_str());
  return true;
}

// Collects the regular files directly in the folder whose names have a picture type; subfolders
// are not entered.
bool NewsFeed::ListSources() {
  DIR* dir = ::opendir(options_.sourceDirectory.c_str());
  if (!dir) return Fail("cannot read " + options_.sourceDirectory, errno);
  const std::string base = WithSlash(options_.sourceDirectory);
  while (const dirent* item = ::readdir(dir)) {
    const std::string path = base + item->d_name;
    struct stat info {};
    if (PictureTypeOf(item->d_name) != PictureType::None && ::stat(path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode))
      sources_.push_back(path);
  }
  ::closedir(dir);
  // readdir gives no fixed order. Sorting compares bytes, so "Z.jpg" comes before "a.jpg".
  std::sort(sources_.begin(), sources_.end());
  if (sources_.empty()) return Fail("no JPEG, GIF or BMP pictures in " + options_.sourceDirectory, ENOENT);
  return true;
}

int NewsFeed::Run() {
  if (!Prepare()) return 1;
  const bool endless = options_.count == 0;
  if (!ReportCounts(endless ? 0 : static_cast<int>(std::min(options_.count, 65535L))) || !ReportProgress(0))
    return 1;

  const auto interval =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.interval));
  Clock::time_point start = Clock::now();
  long index = 0;
  for (; endless || index < options_.count; ++index) {
    const Step step = DeliverOne(index, start);
    if (step == Step::kFailed) return 1;
    if (step == Step::kStopped) break;
    // The schedule moves by whole intervals from the planned start, not from the time the work
    // ended, so small delays do not add up.
    start += interval;
    // Behind (a slow disk, a large picture): go on from now rather than rush to catch up.
    if (start < Clock::now()) start = Clock::now();
  }
  const bool stopped = stop_ != 0;
  if (!stopped && !ReportProgress(0)) return 1;
  // Announcements the browser held back earlier are still pending in the appender; this is their
  // last chance to reach add.txt.
  const LinkWriteResult last = appender_->Flush();
  if (last.status == LinkWrite::kFailed) {
    Fail("cannot write " + appender_->path(), last.error);
    return 1;
  }
  if (last.status == LinkWrite::kLocked) {
    std::fprintf(stderr, "pixmere-newsfeed: %s stayed locked; %zu announcements were not written\n",
                 appender_->path().c_str(), appender_->pendingLines());
    return 1;
  }
  std::printf("%s after %d pictures\n", stopped ? "stopped" : "done", done_);
  return 0;
}

// One picture from queue to announcement. source is a plain descriptor, so each return before it
// is closed below has to close it itself.
NewsFeed::Step NewsFeed::DeliverOne(long index, Clock::time_point start) {
  // The picture taken from the queue is no longer waiting.
  int waiting;
  if (options_.count > 0) {
    waiting = static_cast<int>(std::min(options_.count - index - 1, 65535L));
  } else {
    // An empty queue is refilled with 4 to 16 articles, and this picture leaves it at once, so 3
    // to 15 are reported waiting.
    if (queued_ == 0) queued_ = 4 + static_cast<int>(queueRandom_() % 13);  // new articles arrived
    waiting = --queued_;
  }
  if (!ReportCounts(waiting) || !ReportProgress(0)) return Step::kFailed;

  SampleArticle article;
  const int source = OpenNextPicture(article);
  if (source < 0) return Step::kFailed;
  struct stat info {};
  ::fstat(source, &info);
  const int64_t total = info.st_size;

  DownloadFile file = DownloadFile::Create(options_.downloadDirectory, article.fileName);
  if (!file.isOpen()) {
    ::close(source);
    Fail("cannot write " + options_.downloadDirectory + article.fileName, file.errorNumber());
    return Step::kFailed;
  }
  const auto interval =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.interval));
  std::vector<char> buffer;
  for (int step = 1; step <= kDecodeSteps; ++step) {
    // Part `step` of the bytes, read and written while the picture stays locked.
    const int64_t end = total * step / kDecodeSteps;
    // Each part ends at a share of the total, so rounding loses nothing: 10 bytes end at 2, 5, 7
    // and 10, giving parts of 2, 3, 2 and 3.
    buffer.resize(static_cast<size_t>(end - file.size()));
    size_t got = 0;
    // read may give less than asked or be interrupted by a signal, so it is repeated until the
    // part is full or the source ends.
    while (got < buffer.size()) {
      const ssize_t n = ::read(source, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got < buffer.size()) {
      ::close(source);
      Fail("cannot read the picture for " + file.path(), errno ? errno : EIO);
      return Step::kFailed;
    }
    if (!file.Write(std::string_view(buffer.data(), got))) {
      ::close(source);
      Fail("cannot write " + file.path(), file.errorNumber());
      return Step::kFailed;
    }
    if (!ReportProgress(100 * step / kDecodeSteps)) {
      ::close(source);
      return Step::kFailed;
    }
    // The parts spread over the whole interval: with 2 seconds they are due at 0.5, 1, 1.5 and 2
    // seconds after start. The picture is thus announced at the end of its interval, not at its
    // beginning.
    if (!WaitUntil(start + interval * step / kDecodeSteps)) {
      ::close(source);
      return Step::kStopped;  // the partial picture goes with `file`
    }
  }
  ::close(source);
  const std::string path = file.path();
  // The file has to be finished before Append below, or the browser could be told of a picture
  // still in the making.
  if (!file.Finish()) {
    Fail("cannot write " + path, file.errorNumber());
    return Step::kFailed;
  }

  ImageEntry entry;
  entry.path = path;
  entry.subject = article.subject;
  entry.newsgroup = article.newsgroup;
  entry.size = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  entry.decodeTime = static_cast<int32_t>(::time(nullptr));
  const LinkWriteResult announced = appender_->Append(entry);
  if (announced.status == LinkWrite::kFailed) {
    Fail("cannot write " + appender_->path(), announced.error);
    return Step::kFailed;
  }
  // Counts pictures decoded, also when the announcement is still held back.
  ++done_;
  std::printf("decoded %s (%s, %lld bytes)\n", path.c_str(), article.newsgroup.c_str(),
              static_cast<long long>(total));
  // Held by the browser: the line goes with the next announcement, and 1001 with it.
  if (announced.status == LinkWrite::kWritten) Send(1001);
  if (!ReportCounts(waiting)) return Step::kFailed;

  // With 5 this picks the 5th, 10th and 15th picture. If the announcement was held back, the
  // request is dropped rather than postponed, as the browser has not yet been told of the picture.
  if (options_.viewEvery > 0 && (index + 1) % options_.viewEvery == 0 &&
      announced.status == LinkWrite::kWritten) {
    bool written = false;
    if (!WriteLinkFile("view.txt", path, written)) return Step::kFailed;
    if (written) {
      Send(1002);
      std::printf("asked to show %s\n", path.c_str());
    }
  }
  return Step::kDone;
}

// Returns an open descriptor that the caller must close, or -1 with the reason already printed.
int NewsFeed::OpenNextPicture(SampleArticle& article) {
  if (!sources_.empty()) {
    // The counter runs on and the remainder wraps it: three sources give 0, 1, 2, 0.
    const std::string& source = sources_[nextSource_++ % sources_.size()];
    article = articles_->NextCopied(FileNameOf(source));
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot read " + source, errno);
    return fd;
  }
  article = articles_->NextDrawn();
  const Picture picture =
      DrawSamplePicture(article.theme, article.pictureSeed, article.width, article.height, article.format);
  const std::string staged =
      stagingDirectory_ + (article.format == Picture::Format::Bmp ? "picture.bmp" : "picture.jpg");
  if (picture.SaveToFile(staged) != 0) {
    Fail("cannot save a picture in " + stagingDirectory_, EIO);
    return -1;
  }
  // Once open, the bytes stay readable after the name is removed, until the descriptor is closed.
  // The name is then free for the next picture.
  const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot read " + staged, errno);
  ::unlink(staged.c_str());  // open still
  return fd;
}

// Waits in slices of at most a second: 2500 ms become 1000, 1000 and 500 unless Poll returns
// sooner. The flag is tested again after Poll because the stop signals are let through there.
bool NewsFeed::WaitUntil(Clock::time_point until) {
  for (;;) {
    if (stop_) return false;
    // Rounded up, so 0.4 ms left waits 1 ms; rounded down it would give 0 and end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    // Even with no time to wait, requests that came in and signals pending are seen.
    listener_.Poll(static_cast<int>(std::clamp<long long>(left, 0, 1000)), &waitMask_);
    if (stop_) return false;
    if (left <= 0) return true;
  }
}

// Only a real write error is a failure. A file held by the browser returns true with written
// false, so the run goes on and the caller leaves out the command.
bool NewsFeed::WriteLinkFile(const char* name, const std::string& line, bool& written) {
  const std::string path = options_.programDirectory + name;
  const LinkWriteResult result = WriteOneLineFile(path, line);
  if (result.status == LinkWrite::kFailed) return Fail("cannot write " + path, result.error);
  written = result.status == LinkWrite::kWritten;
  return true;
}

bool NewsFeed::ReportCounts(int waiting) {
  bool written = false;
  if (!WriteLinkFile("counts.txt", std::to_string(QueueCountsValue(done_, waiting)), written)) return false;
  if (written) Send(1003);  // held by the browser all along: the next count replaces this one
  return true;
}

bool NewsFeed::ReportProgress(int percent) {
  bool written = false;
  if (!WriteLinkFile("progress.txt", std::to_string(percent), written)) return false;
  if (written) Send(1004);
  return true;
}

// An absent browser is no error. Only a change is reported: the first success stays silent, the
// first failure is told once, and a return after a failure is announced.
void NewsFeed::Send(int command) {
  const int reached = SendSocketLine(browserSocket_, std::to_string(command), 1000) ? 1 : 0;
  if (reached == browserReached_) return;
  if (!reached)
    std::fprintf(stderr,
                 "pixmere-newsfeed: Image Pixmere is not running; what is announced waits in add.txt\n");
  else if (browserReached_ == 0)
    std::printf("Image Pixmere is listening\n");
  browserReached_ = reached;
}

// Called from the listener while WaitUntil polls, on the same thread, so it needs no locking. Any
// other line is ignored.
void NewsFeed::OnLine(std::string_view line) {
  if (line == "32939") std::printf("Fabrivex window asked for (command 32939)\n");
}

}  // namespace pixmere::newsfeed
