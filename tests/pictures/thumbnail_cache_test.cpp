#include "pictures/thumbnail_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/generic_icon.h"
#include "pictures/thumbnail_geometry.h"

namespace pixmere {
namespace {

struct Rgb {
  int red, green, blue;
};
constexpr Rgb kWhite{255, 255, 255}, kRed{220, 30, 40}, kBlue{20, 40, 200}, kGreen{30, 200, 60};

Picture SolidPicture(Picture::Format format, int width, int height, Rgb colour) {
  Picture picture(format, width, height, 24);
  for (int y = 0; y < height; ++y) {
    uint8_t* px = picture.row(y);
    for (int x = 0; x < width; ++x, px += 3) {
      px[0] = static_cast<uint8_t>(colour.blue);
      px[1] = static_cast<uint8_t>(colour.green);
      px[2] = static_cast<uint8_t>(colour.red);
    }
  }
  return picture;
}

// JPEG at quality 75 moves colours a little; blocks of one colour stay within this.
::testing::AssertionResult Near(const Picture& p, int x, int y, Rgb want, int tolerance = 12) {
  const uint8_t* px = p.row(y) + x * 3;
  const Rgb got{px[2], px[1], px[0]};
  if (std::abs(got.red - want.red) <= tolerance && std::abs(got.green - want.green) <= tolerance &&
      std::abs(got.blue - want.blue) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << got.red << "," << got.green << "," << got.blue
         << ", wanted " << want.red << "," << want.green << "," << want.blue;
}

void SetMtime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

class ThumbnailCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(std::getenv("TMPDIR")) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // A picture file, dated an hour ago so that thumbnails made now are newer.
  std::string MakePicture(const std::string& name, int width, int height, Rgb colour) {
    const std::string path = Path(name);
    const bool jpeg = name.ends_with(".jpg");
    EXPECT_EQ(SolidPicture(jpeg ? Picture::Format::Jpeg : Picture::Format::Bmp, width, height, colour)
                  .SaveToFile(path),
              0);
    SetMtime(path, std::time(nullptr) - 3600);
    return path;
  }

  std::unique_ptr<Picture> Thumbnail(const std::string& path, ThumbnailOutcome* outcome,
                                     ThumbnailOptions options = {}) const {
    return cache_.GetThumbnailBitmap(path, options, outcome);
  }

  std::string dir_;
  std::vector<std::chrono::milliseconds> waits_;
  ThumbnailCache cache_{{}, [this](std::chrono::milliseconds pause) { waits_.push_back(pause); }};
};

TEST_F(ThumbnailCacheTest, ThePictureIsCentredOnWhiteAndKeptAsABoxSizedJpeg) {
  struct Case {
    int width, height;
    ThumbnailPlacement drawn;  // chosen on 16-pixel bounds, where JPEG keeps colours apart
  } cases[] = {{640, 320, {0, 16, 64, 32}}, {320, 640, {16, 0, 32, 64}}, {100, 100, {0, 0, 64, 64}}};
  for (const Case& c : cases) {
    const std::string path = MakePicture(std::to_string(c.width) + ".bmp", c.width, c.height, kRed);
    ThumbnailOutcome outcome{};
    const auto thumb = Thumbnail(path, &outcome);
    ASSERT_NE(thumb, nullptr) << c.width;
    EXPECT_EQ(outcome, ThumbnailOutcome::Made);
    ASSERT_EQ(thumb->width(), 64);
    ASSERT_EQ(thumb->height(), 64);
    ASSERT_EQ(thumb->bitsPerPixel(), 24);
    // Pixels next to the picture's edge are left out: JPEG's chroma smoothing blurs them.
    const auto within = [](int v, int from, int length, int margin) {
      return v >= from + margin && v < from + length - margin;
    };
    for (int y = 0; y < 64; y += 3) {
      for (int x = 0; x < 64; x += 3) {
        const ThumbnailPlacement& d = c.drawn;
        if (within(x, d.x, d.width, 2) && within(y, d.y, d.height, 2)) {
          EXPECT_TRUE(Near(*thumb, x, y, kRed)) << c.width << "x" << c.height;
        } else if (!within(x, d.x, d.width, -2) || !within(y, d.y, d.height, -2)) {
          EXPECT_TRUE(Near(*thumb, x, y, kWhite)) << c.width << "x" << c.height;
        }
      }
    }
    std::ifstream file(ThumbnailPathOf(path), std::ios::binary);
    char magic[3] = {};
    file.read(magic, 3);
    EXPECT_EQ(std::memcmp(magic, "\xFF\xD8\xFF", 3), 0) << "the .thu file is a JPEG";
  }
}

TEST_F(ThumbnailCacheTest, AVeryThinPictureGivesAPlainWhiteThumbnail) {
  const auto thumb = Thumbnail(MakePicture("line.bmp", 1000, 10, kRed), nullptr);
  ASSERT_NE(thumb, nullptr);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 7) EXPECT_TRUE(Near(*thumb, x, y, kWhite, 2));
}

TEST_F(ThumbnailCacheTest, AnUpToDateThumbnailOfTheBoxSizeIsReusedElseRebuilt) {
  const std::string path = MakePicture("a.jpg", 320, 320, kRed);
  const std::string thumbPath = ThumbnailPathOf(path);
  struct Case {
    const char* what;
    int box;
    std::function<void()> prepare;  // what lies on disk before the request
    ThumbnailOutcome outcome;
    Rgb centre;
  } cases[] = {
      // A blue .thu newer than the picture is trusted: the picture is not decoded.
      {"current", 64,
       [&] {
         SolidPicture(Picture::Format::Jpeg, 64, 64, kBlue).SaveToFile(thumbPath);
         SetMtime(thumbPath, std::time(nullptr));
       },
       ThumbnailOutcome::Reused, kBlue},
      {"box size changed", 80, [] {}, ThumbnailOutcome::Made, kRed},
      {"older than its picture", 64,
       [&] {
         SolidPicture(Picture::Format::Jpeg, 64, 64, kBlue).SaveToFile(thumbPath);
         SetMtime(thumbPath, std::time(nullptr) - 7200);
       },
       ThumbnailOutcome::Made, kRed},
      {"damaged", 64, [&] { std::ofstream(thumbPath, std::ios::binary) << "\xFF\xD8garbage"; },
       ThumbnailOutcome::Made, kRed},
      {"made just before", 64, [] {}, ThumbnailOutcome::Reused, kRed},
  };
  for (const Case& c : cases) {
    c.prepare();
    ThumbnailOutcome outcome{};
    const auto thumb = Thumbnail(path, &outcome, {c.box, c.box, true});
    ASSERT_NE(thumb, nullptr) << c.what;
    EXPECT_EQ(outcome, c.outcome) << c.what;
    EXPECT_EQ(thumb->width(), c.box) << c.what;
    EXPECT_EQ(thumb->height(), c.box) << c.what;
    EXPECT_TRUE(Near(*thumb, c.box / 2, c.box / 2, c.centre)) << c.what;
    EXPECT_TRUE(Exists(thumbPath)) << c.what;
  }
}

TEST_F(ThumbnailCacheTest, APictureDatedInTheFutureDoesNotRebuildItsThumbnailEveryTime) {
  const std::string path = MakePicture("future.bmp", 64, 64, kRed);
  SetMtime(path, std::time(nullptr) + 86400);
  ThumbnailOutcome first{}, second{};
  ASSERT_NE(Thumbnail(path, &first), nullptr);
  ASSERT_NE(Thumbnail(path, &second), nullptr);
  EXPECT_EQ(first, ThumbnailOutcome::Made);
  EXPECT_EQ(second, ThumbnailOutcome::Reused);
}

TEST_F(ThumbnailCacheTest, WithSaveThumbnailsOffNoThumbnailFileIsLeft) {
  const std::string path = MakePicture("a.bmp", 64, 64, kRed);
  for (const ThumbnailOutcome expected : {ThumbnailOutcome::Made, ThumbnailOutcome::Reused}) {
    if (expected == ThumbnailOutcome::Reused) {
      ASSERT_TRUE(cache_.RenderThumbnailFile(path, ThumbnailPathOf(path), 64, 64));
    }
    ThumbnailOutcome outcome{};
    const auto thumb = Thumbnail(path, &outcome, {64, 64, false});
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(outcome, expected);
    EXPECT_TRUE(Near(*thumb, 32, 32, kRed));
    EXPECT_FALSE(Exists(ThumbnailPathOf(path))) << "also a .thu file present from earlier goes";
  }
}

TEST_F(ThumbnailCacheTest, FilesThatAreNoPicturesGetTheirIconOverTheWholeBox) {
  std::ofstream(Path("readme.txt")) << "just text";
  std::ofstream(Path("broken.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 not really";
  ASSERT_EQ(::mkfifo(Path("pipe.jpg").c_str(), 0600), 0);  // opening it to decode would block
  Picture expected = WhitePicture(Picture::Format::Jpeg, 64, 64);
  DrawNearest(*GenericIconPicture(), expected, {0, 0, 64, 64});

  for (const char* name : {"readme.txt", "broken.jpg", "pipe.jpg"}) {
    ThumbnailOutcome outcome{};
    const auto thumb = Thumbnail(Path(name), &outcome);
    ASSERT_NE(thumb, nullptr) << name;
    EXPECT_EQ(outcome, ThumbnailOutcome::Made) << name;
    // The built-in page icon, within what JPEG does to its thin lines.
    long difference = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64 * 3; ++x) difference += std::abs(thumb->row(y)[x] - expected.row(y)[x]);
    EXPECT_LT(difference / (64 * 64 * 3), 8) << name;
    EXPECT_FALSE(Near(*thumb, 32, 0, kWhite, 0) && Near(*thumb, 32, 32, kWhite, 0)) << "not a blank box";
  }

  // The ui's icon of the file's type comes first; a provider with none gives way to the page.
  ThumbnailCache themed([](const std::string& path) -> std::unique_ptr<Picture> {
    if (!path.ends_with(".txt")) return nullptr;
    return std::make_unique<Picture>(SolidPicture(Picture::Format::Bmp, 32, 32, kGreen));
  });
  const auto green = themed.GetThumbnailBitmap(Path("readme.txt"), {48, 48, false});
  ASSERT_NE(green, nullptr);
  EXPECT_TRUE(Near(*green, 0, 0, kGreen));
  EXPECT_TRUE(Near(*green, 47, 47, kGreen));
  const auto page = themed.IconPicture(Path("other.bin"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width(), kGenericIconSize);
}

TEST_F(ThumbnailCacheTest, AThumbnailThatCannotBeWrittenGivesNothing) {
  const std::string path = MakePicture("a.bmp", 64, 64, kRed);
  ASSERT_EQ(::mkdir(ThumbnailPathOf(path).c_str(), 0700), 0);  // the .thu name is taken by a directory
  ThumbnailOutcome outcome{};
  EXPECT_EQ(Thumbnail(path, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Failed);
  EXPECT_EQ(Thumbnail(path, &outcome, {0, 64, true}), nullptr) << "no box, no thumbnail";
}

// A file that is gone is not waited for and gets no ".thu" beside nothing; one left there from
// earlier is not shown for it.
TEST_F(ThumbnailCacheTest, AMissingPictureGetsNoThumbnailAndIsNotWaitedFor) {
  const std::string orphan = Path("gone-with-thumbnail.jpg");
  ASSERT_EQ(SolidPicture(Picture::Format::Jpeg, 64, 64, kBlue).SaveToFile(ThumbnailPathOf(orphan)), 0);
  ASSERT_EQ(::symlink("nowhere.jpg", Path("dangling.jpg").c_str()), 0);
  for (const std::string& path : {Path("never-there.jpg"), Path("dangling.jpg"), orphan}) {
    ThumbnailOutcome outcome{};
    EXPECT_EQ(Thumbnail(path, &outcome), nullptr) << path;
    EXPECT_EQ(outcome, ThumbnailOutcome::Failed) << path;
    EXPECT_FALSE(cache_.RenderThumbnailFile(path, ThumbnailPathOf(path), 64, 64)) << path;
  }
  EXPECT_TRUE(waits_.empty());
  EXPECT_FALSE(Exists(Path("never-there.jpg.thu")));
  EXPECT_FALSE(Exists(Path("dangling.jpg.thu")));
  EXPECT_TRUE(Exists(ThumbnailPathOf(orphan))) << "another program's leftovers are not ours to delete";
}

// A picture the newsreader is still writing is waited for; while it stays locked it is not there
// yet, so it gets no thumbnail at all: its icon would be kept as the thumbnail of the picture.
TEST_F(ThumbnailCacheTest, ALockedPictureIsWaitedForAndGetsNoThumbnailUntilItIsWritten) {
  const std::string path = MakePicture("busy.bmp", 64, 64, kRed);
  const int writer = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  ThumbnailOutcome outcome{};
  EXPECT_EQ(Thumbnail(path, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Failed);
  EXPECT_EQ(waits_.size(), 5u);
  EXPECT_FALSE(Exists(ThumbnailPathOf(path)));

  ::close(writer);
  waits_.clear();
  const auto thumb = Thumbnail(path, &outcome);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Made);
  EXPECT_TRUE(Near(*thumb, 32, 32, kRed));
  EXPECT_TRUE(waits_.empty()) << "no waiting once the lock is gone";
}

// A file that cannot be opened at all is not being written: after the wait it gets its icon.
TEST_F(ThumbnailCacheTest, AFileWithoutReadPermissionGetsItsIcon) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const std::string path = MakePicture("private.bmp", 64, 64, kRed);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ThumbnailOutcome outcome{};
  const auto thumb = Thumbnail(path, &outcome);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Made);
  EXPECT_FALSE(Near(*thumb, 32, 32, kRed));
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The umask of the test runner must not decide what is checked.
class NoUmask {
 public:
  NoUmask() : old_(::umask(0)) {}
  ~NoUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Another user may read the thumbnail only as far as they may read the picture, and one made
// when the picture was open to them goes once it no longer is.
TEST_F(ThumbnailCacheTest, AThumbnailIsNeverMoreReadableThanItsPicture) {
  const NoUmask noUmask;
  struct Case {
    mode_t picture, thumb;
  } cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0604, 0604}, {0400, 0600}, {0755, 0644}};
  for (const Case& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "mode%o.jpg", static_cast<unsigned>(c.picture));
    const std::string path = MakePicture(name, 80, 80, kRed);
    ASSERT_EQ(::chmod(path.c_str(), c.picture), 0);
    ThumbnailOutcome outcome{};
    ASSERT_NE(Thumbnail(path, &outcome), nullptr);
    EXPECT_EQ(outcome, ThumbnailOutcome::Made);
    EXPECT_EQ(ModeOf(ThumbnailPathOf(path)), c.thumb) << std::oct << c.picture;
  }

  const std::string path = Path("mode600.jpg");
  ASSERT_EQ(::chmod(ThumbnailPathOf(path).c_str(), 0644), 0);  // as an earlier version made it
  ThumbnailOutcome outcome{};
  ASSERT_NE(Thumbnail(path, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Made);
  EXPECT_EQ(ModeOf(ThumbnailPathOf(path)), 0600u);
  // Once as private as the picture, it is reused.
  ASSERT_NE(Thumbnail(path, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Reused);
}

// In a sticky directory another user plants a link to a private picture of ours: no thumbnail
// is made through it. Links of ours, of the directory's owner and links elsewhere are followed,
// and their thumbnails are as private as the picture they lead to.
TEST_F(ThumbnailCacheTest, ALinkAnotherUserPlantedInASharedDirectoryIsNotFollowed) {
  const NoUmask noUmask;
  const std::string secret = MakePicture("secret.jpg", 80, 80, kRed);
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string shared = Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string plain = Path("plain");
  ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);

  const std::string own = shared + "/own.jpg";
  ASSERT_EQ(::symlink(secret.c_str(), own.c_str()), 0);
  ThumbnailOutcome outcome{};
  ASSERT_NE(Thumbnail(own, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Made);
  EXPECT_EQ(ModeOf(ThumbnailPathOf(own)), 0600u);

  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's can only be planted by root";
  constexpr uid_t kStranger = 65534;
  const std::string peek = shared + "/peek.jpg";
  ASSERT_EQ(::symlink(secret.c_str(), peek.c_str()), 0);
  ASSERT_EQ(::lchown(peek.c_str(), kStranger, kStranger), 0);
  EXPECT_EQ(Thumbnail(peek, &outcome), nullptr);
  EXPECT_EQ(outcome, ThumbnailOutcome::Failed);
  EXPECT_FALSE(Exists(ThumbnailPathOf(peek)));

  // The directory's owner may put links in it that others follow.
  ASSERT_EQ(::chown(shared.c_str(), kStranger, kStranger), 0);
  ASSERT_NE(Thumbnail(peek, &outcome), nullptr);
  EXPECT_EQ(ModeOf(ThumbnailPathOf(peek)), 0600u);

  // Outside a sticky directory the rule does not apply, as the kernel's does not.
  const std::string there = plain + "/there.jpg";
  ASSERT_EQ(::symlink(secret.c_str(), there.c_str()), 0);
  ASSERT_EQ(::lchown(there.c_str(), kStranger, kStranger), 0);
  ASSERT_NE(Thumbnail(there, &outcome), nullptr);
  EXPECT_EQ(ModeOf(ThumbnailPathOf(there)), 0600u);
}

}  // namespace
}  // namespace pixmere
