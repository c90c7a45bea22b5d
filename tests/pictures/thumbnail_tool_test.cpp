// pixmere-thumbs run as a process on a small directory, with the settings in the private hive.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jpeg_test_support.h"
#include "pictures/picture.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

std::string Quoted(const std::string& arg) {
  return "'" + arg + "'";
}

ToolRun RunTool(const std::vector<std::string>& args) {
  std::string command = Quoted(PIXMERE_THUMBS_TOOL);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " 2>&1 </dev/null";
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

void SetSetting(const IntSetting& key, int value) {
  std::string error;
  auto hive = RegistryHive::Open(RegistryHive::UserHivePath(), &error);
  ASSERT_NE(hive, nullptr) << error;
  SettingsStore(hive.get()).Set(key, value);
}

class ThumbnailTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(std::getenv("TMPDIR")) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    // Each case starts from the default settings.
    for (const char* end : {"", "-wal", "-shm"}) ::unlink((RegistryHive::UserHivePath() + end).c_str());
    for (const char* name : {"a.jpg", "b.bmp"}) {
      Picture picture(std::string(name).ends_with(".jpg") ? Picture::Format::Jpeg : Picture::Format::Bmp, 40,
                      20, 24);
      ASSERT_EQ(picture.SaveToFile(Path(name)), 0);
    }
    std::ofstream(Path("readme.txt")) << "text";
    std::ofstream(Path("photothu")) << "named like a thumbnail: the list does not show it";
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(ThumbnailTool, MakesTheThumbnailsOfWhatTheListShowsThenReusesThem) {
  const ToolRun first = RunTool({dir_});
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("3 files: made 3, reused 0, failed 0"), std::string::npos) << first.output;
  for (const char* name : {"a.jpg", "b.bmp", "readme.txt"}) EXPECT_TRUE(Exists(Path(name) + ".thu")) << name;
  EXPECT_FALSE(Exists(Path("photothu.thu")));
  EXPECT_FALSE(Exists(Path("sub.thu")));
  const auto thumb = LoadPicture(Path("a.jpg.thu"), nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width(), 64);
  EXPECT_EQ(thumb->height(), 64);

  const ToolRun second = RunTool({"-j", "2", dir_});
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("made 0, reused 3, failed 0"), std::string::npos) << second.output;
}

TEST_F(ThumbnailTool, FollowsTheBoxSizeAndSaveThumbnailsSettings) {
  SetSetting(settings::kThumbWidth, 80);
  SetSetting(settings::kThumbHeight, 40);
  const ToolRun sized = RunTool({"-j1", dir_});
  EXPECT_EQ(sized.status, 0) << sized.output;
  const auto thumb = LoadPicture(Path("b.bmp.thu"), nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width(), 80);
  EXPECT_EQ(thumb->height(), 40);

  SetSetting(settings::kSaveThumbnails, 0);
  ::unlink(Path("a.jpg.thu").c_str());
  const ToolRun off = RunTool({dir_});
  EXPECT_EQ(off.status, 0) << off.output;
  EXPECT_NE(off.output.find("\"Save Thumbnails\" is off"), std::string::npos) << off.output;
  EXPECT_FALSE(Exists(Path("a.jpg.thu")));
}

// A photo whose camera recorded it as turned a quarter (EXIF orientation 6): 64 x 32 stored, 32 x
// 64 upright, so that its 64 x 64 thumbnail is white at the left edge only when drawn upright.
TEST_F(ThumbnailTool, DrawsPhotosUprightUnlessApplyOrientationIsOff) {
  Picture stored(Picture::Format::Jpeg, 64, 32, 24);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) stored.row(y)[x * 3 + (x < 32 ? 2 : 0)] = 255;
  const std::string photo = Path("turned.jpg");
  ASSERT_EQ(stored.SaveToFile(photo), 0);
  std::string bytes;
  {
    std::ifstream in(photo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const unsigned char exif[] = {0xFF, 0xE1, 0,    34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                1,    0,    0x12, 1,  3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
  bytes.insert(2, reinterpret_cast<const char*>(exif), sizeof exif);
  std::ofstream(photo, std::ios::binary | std::ios::trunc) << bytes;

  const auto leftEdgeIsWhite = [&] {
    const auto thumb = LoadPicture(Path("turned.jpg.thu"), nullptr);
    EXPECT_NE(thumb, nullptr);
    const uint8_t* p = thumb ? thumb->row(32) + 4 * 3 : nullptr;
    return p && p[0] > 240 && p[1] > 240 && p[2] > 240;
  };
  ToolRun run = RunTool({dir_});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(leftEdgeIsWhite());

  SetSetting(settings::kApplyOrientation, 0);
  ::unlink(Path("turned.jpg.thu").c_str());
  run = RunTool({dir_});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(leftEdgeIsWhite());
}

// Huge files cost what their pictures need: a red picture followed by a terabyte of nothing (a
// sparse file) gets a thumbnail of its picture, and terabytes that are no picture get their icon,
// on every thread at once.
TEST_F(ThumbnailTool, HugeFilesAreNotReadWhole) {
  constexpr off_t kTerabyte = off_t{1} << 40;
  const std::string huge = Path("huge") + "/";
  ASSERT_EQ(::mkdir(huge.c_str(), 0700), 0);
  Picture red(Picture::Format::Jpeg, 64, 64, 24);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) red.row(y)[3 * x + 2] = 255;
  ASSERT_EQ(red.SaveToFile(huge + "red.jpg"), 0);
  for (const char* name : {"zeros1.jpg", "zeros2.jpg", "zeros3.jpg"}) std::ofstream(huge + name) << "";
  for (const char* name : {"red.jpg", "zeros1.jpg", "zeros2.jpg", "zeros3.jpg"}) {
    if (::truncate((huge + name).c_str(), kTerabyte) != 0)
      GTEST_SKIP() << "no sparse files of a terabyte here";
  }
  const ToolRun run = RunTool({"-j", "4", huge});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 files: made 4, reused 0, failed 0"), std::string::npos) << run.output;
  const auto thumb = LoadPicture(huge + "red.jpg.thu", nullptr);
  ASSERT_NE(thumb, nullptr);
  const uint8_t* centre = thumb->row(32) + 32 * 3;
  EXPECT_GT(int{centre[2]}, 200) << "the picture, not the icon of a file that could not be read";
  EXPECT_LT(int{centre[1]}, 60);
  for (const char* name : {"red.jpg", "zeros1.jpg", "zeros2.jpg", "zeros3.jpg"})
    ::unlink((huge + name).c_str());
}

// A private picture gets a private thumbnail, and in a shared sticky directory a link another
// user planted there to it gets none.
TEST_F(ThumbnailTool, NoThumbnailShowsAnotherUserAPictureKeptFromThem) {
  const mode_t oldMask = ::umask(022);
  const std::string shared = Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  Picture picture(Picture::Format::Jpeg, 40, 20, 24);
  ASSERT_EQ(picture.SaveToFile(shared + "/mine.jpg"), 0);
  ASSERT_EQ(::chmod((shared + "/mine.jpg").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::symlink((shared + "/mine.jpg").c_str(), (shared + "/peek.jpg").c_str()), 0);
    ASSERT_EQ(::lchown((shared + "/peek.jpg").c_str(), 65534, 65534), 0);
  }
  const ToolRun run = RunTool({shared});
  ::umask(oldMask);
  EXPECT_NE(run.output.find(root ? "2 files: made 1, reused 0, failed 1" : "1 files: made 1"),
            std::string::npos)
      << run.output;
  struct stat info {};
  ASSERT_EQ(::stat((shared + "/mine.jpg.thu").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  if (!root) GTEST_SKIP() << "a link of another user's can only be planted by root";
  EXPECT_FALSE(Exists(shared + "/peek.jpg.thu"));
}

TEST_F(ThumbnailTool, FailuresAndBadUsageHaveTheirOwnExitStatus) {
  ASSERT_EQ(::mkdir(Path("a.jpg.thu").c_str(), 0700), 0);  // this thumbnail cannot be written
  const ToolRun failed = RunTool({dir_});
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_NE(failed.output.find("made 2, reused 0, failed 1"), std::string::npos) << failed.output;

  const ToolRun missing = RunTool({Path("missing")});
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;

  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{}, 2}, {{"--frobnicate", dir_}, 2}, {{"-j", "0", dir_}, 2}, {{"-j"}, 2}, {{"--help"}, 0}};
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find("Usage: pixmere-thumbs"), std::string::npos) << run.output;
  }
}

// Three JPEGs of a few hundred bytes whose frames claim 16384 x 16384 pixels took 2.3 GB under
// three threads and gave grey thumbnails; they are refused, take their icon, and the run stays
// within the peak of one decode of a file under 1 MB.
TEST_F(ThumbnailTool, JpegBombsTakeTheirIconWithinABoundedPeak) {
  for (const char* name : {"a.jpg", "b.bmp", "readme.txt"}) ::unlink(Path(name).c_str());
  test::WriteBytes(Path("bomb.jpg"), test::JpegBomb(false));
  test::WriteBytes(Path("bomb2.jpg"), test::JpegBomb(true));
  test::WriteBytes(Path("bomb3.jpg"), test::JpegBomb(true));
  const std::string dir = dir_;
  const char* argv[] = {PIXMERE_THUMBS_TOOL, "-j", "3", dir.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t tool = -1;
  ASSERT_EQ(::posix_spawn(&tool, PIXMERE_THUMBS_TOOL, &quiet, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(tool, &status, 0, &usage), tool);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(usage.ru_maxrss, 150 * 1000) << usage.ru_maxrss << " kB";
  // The icon, not the grey of a frame that was never in the file.
  const auto grey = LoadPicture(Path("bomb.jpg.thu"), nullptr);
  const auto icon = LoadPicture(Path("bomb2.jpg.thu"), nullptr);
  ASSERT_NE(grey, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(Exists(Path("bomb3.jpg.thu")));
  EXPECT_EQ(std::vector<uint8_t>(grey->bits(), grey->bits() + grey->stride() * 64),
            std::vector<uint8_t>(icon->bits(), icon->bits() + icon->stride() * 64));
  std::set<int> values(grey->bits(), grey->bits() + grey->stride() * 64);
  EXPECT_GT(values.size(), 8u) << "a flat thumbnail";
}

std::vector<std::string> TemporariesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.starts_with(".pixmere-")) names.push_back(name);
  }
  return names;
}

// A process id no process has: a child that has ended and been reaped.
std::string EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
}

// The temporary files of a save are no pictures: the list never shows them, so no thumbnail is
// made of them, and what a killed run left goes at the next.
TEST_F(ThumbnailTool, TemporaryFilesGetNoThumbnailAndKilledRunsLeaveNone) {
  const std::string stale = ".pixmere-" + EndedProcessId() + "-4-0.tmp";
  const std::string live = ".pixmere-" + std::to_string(::getpid()) + "-9.tmp";
  std::filesystem::copy_file(Path("a.jpg"), Path(stale));
  std::filesystem::copy_file(Path("a.jpg"), Path(live));
  const ToolRun run = RunTool({dir_});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("3 files: made 3"), std::string::npos) << run.output;
  EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{live});
  ::unlink(Path(live).c_str());

  // Runs killed at any moment while they write thumbnails.
  for (int i = 0; i < 40; ++i) {
    const Picture picture(Picture::Format::Jpeg, 640, 480, 24);
    ASSERT_EQ(picture.SaveToFile(Path("big" + std::to_string(i) + ".jpg")), 0);
  }
  std::mt19937 random(166);
  char* const argv[] = {const_cast<char*>(PIXMERE_THUMBS_TOOL), const_cast<char*>("-j1"), dir_.data(),
                        nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  for (int kill = 0; kill < 30; ++kill) {
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().extension() == ".thu") std::filesystem::remove(e.path());
    pid_t tool = -1;
    ASSERT_EQ(::posix_spawn(&tool, PIXMERE_THUMBS_TOOL, &quiet, nullptr, argv, environ), 0);
    // A real wait, bounded: it only picks the moment of the kill.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
    ::kill(tool, SIGKILL);
    ::waitpid(tool, nullptr, 0);
  }
  posix_spawn_file_actions_destroy(&quiet);
  const ToolRun last = RunTool({dir_});
  EXPECT_EQ(last.status, 0) << last.output;
  EXPECT_NE(last.output.find("43 files:"), std::string::npos) << last.output;
  EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{});
}

}  // namespace
}  // namespace pixmere
