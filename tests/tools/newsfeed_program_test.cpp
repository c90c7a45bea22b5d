// pixmere-newsfeed run as a process, with the test in the browser's place: its usage and exit
// statuses, the road of its pictures through the download directory, add.txt and the link
// files, the commands that reach the browser's socket, and its own listener.

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../catalogue/temp_files.h"
#include "base/file_helpers.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"
#include "feed_process.h"
#include "link/link_files.h"
#include "link/link_socket_path.h"
#include "newsfeed_artwork.h"
#include "pictures/picture.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::FeedProcess;
using testing::ReadFile;
using testing::RunFeed;
using testing::TempDir;
using testing::WriteFile;

// Sorted, as readdir promises no order. A directory that cannot be opened gives an empty list, the
// same as an empty one.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* item = ::readdir(dir))
      if (std::string(item->d_name) != "." && std::string(item->d_name) != "..")
        names.push_back(item->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Listens on the browser's socket, as the browser would, and keeps every line received.
class BrowserSocket {
 public:
  BrowserSocket() {
    if (instance_.Claim("raise") != SingleInstance::Outcome::kListening) return;
    // Started in the body rather than the initialiser list: stop_, mutex_ and lines_ are declared
    // after thread_ and must exist before Serve uses them.
    thread_ = std::thread([this] { Serve(); });
  }
  ~BrowserSocket() {
    // The flag goes up before the join, and Serve sees it after its present round; the join ends
    // before the members Serve uses are destroyed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool listening() const { return thread_.joinable(); }
  std::vector<std::string> lines() {
    // Returns a copy made under the lock, so the caller can look through it while Serve goes on
    // adding.
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }

 private:
  // Takes one connection at a time, reads it until the peer closes, then splits the text into
  // lines. From "1001\n1004\n" come 1001 and 1004; text after the last line feed is dropped.
  void Serve() {
    while (!stop_) {
      pollfd wait{instance_.listeningSocket(), POLLIN, 0};
      // At most about 50 ms pass here before stop_ is looked at again.
      if (::poll(&wait, 1, 50) != 1) continue;
      const int peer = ::accept(instance_.listeningSocket(), nullptr, nullptr);
      if (peer < 0) continue;
      std::string text;
      char buffer[256];
      ssize_t n;
      while ((n = ::read(peer, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
      ::close(peer);
      std::lock_guard<std::mutex> hold(mutex_);
      for (size_t start = 0, lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines_.push_back(text.substr(start, lf - start));
    }
  }

  SingleInstance instance_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// What the browser takes from the program directory's add.txt.
struct Announced {
  Catalogue catalogue;
  std::vector<ImageEntry> entries;
  explicit Announced(const std::string& programDirectory) : catalogue(programDirectory) {
    // A wait that does nothing, set before ReadAddFile runs, so that retries cost the test no
    // time.
    catalogue.waitBeforeRetry = [] {};
    // Looping over a member of the returned object keeps that whole object alive until the loop
    // ends.
    for (int index : ReadAddFile(catalogue).newEntries) entries.push_back(catalogue.entry(index));
  }
};

// Help goes to standard output with status 0; bad usage gives status 2, a hint on standard error
// and nothing on standard output. The status 1 of the next test is for well-formed arguments that
// cannot be carried out.
TEST(NewsfeedProgram, HelpAndBadUsage) {
  std::string out, err;
  EXPECT_EQ(RunFeed({"--help"}, &out, &err), 0);
  EXPECT_NE(out.find("usage: pixmere-newsfeed"), std::string::npos);
  EXPECT_NE(out.find("--interval"), std::string::npos);

  // Unknown names, stray words, missing, malformed and out-of-range values, and --rate together
  // with --interval. 4294967296 is 2 to the 32nd, one past what 32 bits hold.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"stray"},
      {"--count"},
      {"--count", "-1"},
      {"--count=2x"},
      {"--rate", "0"},
      {"--rate", "fast"},
      {"--interval", "-1"},
      {"--rate", "2", "--interval", "1"},
      {"--seed", "4294967296"},
      {"--download", ""},
      {"--view-every", "x"},
  };
  for (const std::vector<std::string>& arguments : bad) {
    EXPECT_EQ(RunFeed(arguments, &out, &err), 2) << arguments[0];
    EXPECT_NE(err.find("Try 'pixmere-newsfeed --help'"), std::string::npos) << arguments[0];
    EXPECT_EQ(out, "") << arguments[0];
  }
}

TEST(NewsfeedProgram, FailsWhenItCannotWriteOrListen) {
  TempDir home;
  // A regular file, so that no directory can be made beneath it.
  WriteFile(home / "a-file", "");
  ASSERT_EQ(::mkdir((home / "empty").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home / "linked").c_str(), 0700), 0);
  WriteFile(home / "victim", "keep");
  // add.txt here is a symbolic link to victim; the newsreader must refuse to write through it, and
  // victim must still hold "keep" afterwards.
  ASSERT_EQ(::symlink((home / "victim").c_str(), (home / "linked/add.txt").c_str()), 0);
  const std::vector<std::string> quick = {"--count", "1", "--interval", "0", "--seed", "1"};
  const auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), quick.begin(), quick.end());
    return arguments;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {with({"--program-dir", home / "missing"}), "no program directory"},
      {with({"--program-dir", home.path(), "--download", home / "a-file/sub"}), "download directory"},
      {with({"--program-dir", home.path(), "--from", home / "empty"}), "no JPEG, GIF or BMP"},
      {with({"--program-dir", home.path(), "--from", home / "missing"}), "cannot read"},
      {with({"--program-dir", home / "linked"}), "cannot write " + home / "linked/add.txt"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunFeed(c.arguments, nullptr, &err), 1) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(ReadFile(home / "victim"), "keep");

  // Another newsreader is listening on the socket already.
  FeedProcess first(with({"--program-dir", home.path(), "--count", "0", "--interval", "600"}));
  ASSERT_TRUE(first.WaitForLine("listening on", 30000)) << first.err();
  std::string err;
  EXPECT_EQ(RunFeed(with({"--program-dir", home.path()}), nullptr, &err), 1);
  EXPECT_NE(err.find("another newsreader listens"), std::string::npos) << err;
}

TEST(NewsfeedProgram, DeliversEachPictureAlongItsRoadToTheBrowser) {
  BrowserSocket browser;
  // The socket is claimed before the newsreader starts, so its first command, the 1003 checked
  // below, finds a listener.
  ASSERT_TRUE(browser.listening());
  TempDir home;
  const std::string downloads = home / "downloads/";
  // Taken before and after the run, in whole seconds, the two times bound the decode times the run
  // may write.
  const int32_t before = static_cast<int32_t>(::time(nullptr));
  std::string out, err;
  ASSERT_EQ(RunFeed({"--program-dir", home.path(), "--download", downloads, "--count", "4", "--interval", "0",
                     "--seed", "7", "--view-every", "2"},
                    &out, &err),
            0)
      << err;
  const int32_t after = static_cast<int32_t>(::time(nullptr));

  Announced announced(home.dir());
  ASSERT_EQ(announced.entries.size(), 4u) << out;
  for (const ImageEntry& entry : announced.entries) {
    EXPECT_EQ(entry.path.rfind(downloads, 0), 0u) << entry.path;
    struct stat info {};
    ASSERT_EQ(::stat(entry.path.c_str(), &info), 0) << entry.path;
    EXPECT_EQ(entry.size, info.st_size) << entry.path;
    // The newsreader holds a lock on a picture while writing it; once announced, the picture must
    // be free for the browser.
    EXPECT_TRUE(IsReadableNow(entry.path)) << "left locked: " << entry.path;
    std::string error;
    EXPECT_TRUE(LoadPicture(entry.path, &error)) << error;
    EXPECT_EQ(entry.newsgroup.rfind("alt.binaries.pictures.", 0), 0u) << entry.newsgroup;
    EXPECT_FALSE(entry.subject.empty());
    EXPECT_GE(entry.decodeTime, before);
    EXPECT_LE(entry.decodeTime, after);
  }
  EXPECT_EQ(NamesIn(downloads).size(), 4u) << "nothing but the pictures";
  // Every second picture was asked for; the last request stays for the browser.
  EXPECT_EQ(ReadFirstLine(home / "view.txt"), announced.entries[3].path);
  // One number holds both counts: pictures done in the upper 16 bits, waiting in the lower. Four
  // done and none waiting is 4 * 65536 = 262144.
  const uint32_t counts = static_cast<uint32_t>(ParseLenientInt(ReadFirstLine(home / "counts.txt")));
  EXPECT_EQ(counts >> 16, 4u) << "done";
  EXPECT_EQ(counts & 65535, 0u) << "waiting";
  EXPECT_EQ(ReadFirstLine(home / "progress.txt"), "0");

  // The commands, in the order of the road: each announcement before its request.
  const std::vector<std::string> lines = browser.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "1003");
  EXPECT_EQ(lines.back(), "1004");
  // 1003 and 1004 come in between, so just the announcements, 1001, and the requests, 1002, are
  // kept. With --view-every 2 a 1002 follows the second and the fourth 1001.
  std::vector<std::string> road;
  for (const std::string& line : lines)
    if (line == "1001" || line == "1002") road.push_back(line);
  EXPECT_EQ(road, (std::vector<std::string>{"1001", "1001", "1002", "1001", "1001", "1002"}));
  // Five progress steps for each of four pictures and two more make 22.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "1004"), 4 * 5 + 2) << "0, 25, 50, 75, 100 for each";
  EXPECT_GE(std::count(lines.begin(), lines.end(), "1003"), 1 + 4 * 2);

  // The same seed gives the same pictures under the same names and subjects.
  TempDir again;
  // No --download and no --view-every here: the defaults apply, and four pictures are too few for
  // a request.
  ASSERT_EQ(RunFeed({"--program-dir", again.path(), "--count", "4", "--interval", "0", "--seed", "7"}), 0);
  Announced repeated(again.dir());
  ASSERT_EQ(repeated.entries.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The directories differ between the runs, so just the file names are compared, and further
    // down the files byte for byte.
    EXPECT_EQ(FileNameOf(repeated.entries[i].path), FileNameOf(announced.entries[i].path));
    EXPECT_EQ(repeated.entries[i].subject, announced.entries[i].subject);
    EXPECT_EQ(repeated.entries[i].newsgroup, announced.entries[i].newsgroup);
    EXPECT_EQ(ReadFile(repeated.entries[i].path), ReadFile(announced.entries[i].path));
  }
  EXPECT_FALSE(Exists(again / "view.txt")) << "the fifth picture would have been asked for";
}

TEST(NewsfeedProgram, CopiesThePicturesOfAFolderUnderFreeNames) {
  TempDir home, source;
  ASSERT_EQ(newsfeed::DrawSamplePicture(newsfeed::Theme::kBokeh, 1, 80, 60, Picture::Format::Jpeg)
                .SaveToFile(source / "a.jpg"),
            0);
  ASSERT_EQ(newsfeed::DrawSamplePicture(newsfeed::Theme::kSilk, 2, 80, 60, Picture::Format::Bmp)
                .SaveToFile(source / "B.BMP"),
            0);
  // Three pictures are asked of a folder holding two, and this file must not be taken for a third.
  WriteFile(source / "notes.txt", "not a picture");
  std::string err;
  ASSERT_EQ(RunFeed({"--program-dir", home.path(), "--from", source.path(), "--count", "3", "--interval", "0",
                     "--view-every", "0"},
                    nullptr, &err),
            0)
      << err;
  Announced announced(home.dir());
  ASSERT_EQ(announced.entries.size(), 3u);
  const std::string downloads = home / "downloads/";
  // Name order, round again; the second a.jpg cannot replace the first.
  EXPECT_EQ(announced.entries[0].path, downloads + "B.BMP");
  EXPECT_EQ(announced.entries[1].path, downloads + "a.jpg");
  // By byte value 'B' (66) comes before 'a' (97), so B.BMP is both first and third; its name is
  // taken by then, and the copy gets -1 before the extension.
  EXPECT_EQ(announced.entries[2].path, downloads + "B-1.BMP");
  EXPECT_EQ(ReadFile(announced.entries[0].path), ReadFile(source / "B.BMP"));
  EXPECT_EQ(ReadFile(announced.entries[1].path), ReadFile(source / "a.jpg"));
  EXPECT_EQ(ReadFile(announced.entries[2].path), ReadFile(source / "B.BMP"));
  // With --view-every 0 no picture is asked for.
  EXPECT_FALSE(Exists(home / "view.txt"));
}

TEST(NewsfeedProgram, AnswersFabrivexAndStopsCleanlyOnASignal) {
  TempDir home;
  const std::string downloads = home / "downloads/";
  // With 600 seconds between pictures, the first is still unfinished when the signal comes.
  FeedProcess feed({"--program-dir", home.path(), "--interval", "600", "--seed", "3"});
  ASSERT_TRUE(feed.WaitForLine("listening on", 30000)) << feed.err();
  const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + kNewsreaderSocketName;
  // The wait above comes first, as there is no socket to send to until the newsreader listens.
  EXPECT_TRUE(SendSocketLine(socket, "32939", 1000));
  ASSERT_TRUE(feed.WaitForLine("Fabrivex window asked for", 30000)) << feed.out();

  // It answers while the first picture is part written, and locked.
  const std::vector<std::string> partial = NamesIn(downloads);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_FALSE(IsReadableNow(downloads + partial[0]));

  ASSERT_EQ(::kill(feed.pid(), SIGTERM), 0);
  // Wait gives -1 for a process that a signal killed, so 0 shows that the newsreader caught
  // SIGTERM and ended by itself.
  EXPECT_EQ(feed.Wait(30000), 0) << feed.err();
  EXPECT_NE(feed.out().find("stopped after 0 pictures"), std::string::npos) << feed.out();
  EXPECT_FALSE(Exists(socket));
  EXPECT_TRUE(NamesIn(downloads).empty()) << "the unfinished picture was left";
  // Nothing was announced, as the picture was not finished.
  EXPECT_EQ(ReadFile(home / "add.txt"), "");
}

}  // namespace
}  // namespace pixmere
