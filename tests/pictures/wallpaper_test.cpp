/*
 * Checks how pictures become a desktop background: a JPEG, PNG or GIF written into a directory of
 * the test's own is converted to a BMP, whose header fields and pixels are then read back by byte
 * offset. SetWallpaper is tried with a context whose runner only records commands, and with a
 * command line that really starts a script. The functions under test give 0 for success and 1 for
 * failure.
 */
#include "pictures/wallpaper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "jpeg_test_support.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the number from the highest byte down, so the host's byte order does not matter; the cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended into the bits above. The caller
// makes sure that four bytes exist at the offset. The bytes 36 00 00 00 give 54.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}
uint16_t Le16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// One red pixel, through a two-colour global table.
const char kRedPixelGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";

class RecordingRunner : public ProgramRunner {
 public:
  int Run(const std::vector<std::string>& argv, std::string*) override {
    runs.push_back(argv);
    return 0;
  }
  bool IsOnPath(const std::string&) override { return true; }
  std::vector<std::vector<std::string>> runs;
};

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(std::getenv("TMPDIR")) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string MakeJpeg(const std::string& name, int width, int height) {
    Picture picture(Picture::Format::Jpeg, width, height, 24);
    EXPECT_EQ(picture.SaveToFile(Path(name)), 0);
    return Path(name);
  }

  std::string dir_;
};

TEST_F(WallpaperTest, AJpegBecomesATrueColourBmpOfItsFullSize) {
  ASSERT_EQ(SavePictureAsBmp(MakeJpeg("photo.jpg", 33, 17), Path("out.bmp")), 0);
  const std::string bmp = ReadAll(Path("out.bmp"));
  // 54 is the 14-byte file header plus the 40-byte info header; stopping here keeps the fixed
  // offsets below inside the string.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 6), 0u);
  EXPECT_EQ(Le32(bmp, 10), 54u) << "no colour table";
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 33u);
  EXPECT_EQ(Le32(bmp, 22), 17u);
  EXPECT_EQ(Le16(bmp, 28), 24);
  EXPECT_EQ(Le32(bmp, 30), 0u);
  EXPECT_EQ(Le32(bmp, 34), 0u);
  EXPECT_EQ(bmp.size(), 54u + 100u * 17u) << "rows of 99 bytes padded to 100";
}

// A picture with transparency becomes a true-colour BMP composed over black, as the desktop shows
// the picture alone; an opaque PNG keeps its colours.
TEST_F(WallpaperTest, ATransparentPngIsComposedOverBlack) {
  // One colour at alpha 0, 127 and 254.
  const std::vector<uint8_t> rgba = {200, 100, 50, 0, 200, 100, 50, 127, 200, 100, 50, 254};
  test::WriteBytes(Path("ghost.png"), test::EncodePng(3, 1, rgba, true));
  ASSERT_EQ(SavePictureAsBmp(Path("ghost.png"), Path("out.bmp")), 0);
  const std::string bmp = ReadAll(Path("out.bmp"));
  ASSERT_EQ(bmp.size(), 54u + 12u);
  EXPECT_EQ(Le16(bmp, 28), 24);
  // Blue, green, red of each pixel: 0, half and almost all of the colour.
  const std::string pixels = bmp.substr(54, 9);
  // Each channel is colour * alpha / 255, rounded to nearest: at alpha 127 blue gives 50 * 127 /
  // 255 = 24.9, so 0x19, and at 254 red gives 199.2, so 0xC7. The length 9 is needed because the
  // text begins with zero bytes.
  EXPECT_EQ(pixels, std::string("\x00\x00\x00\x19\x32\x64\x32\x64\xC7", 9));
}

TEST_F(WallpaperTest, AGifKeepsItsColourTable) {
  // Under a JPEG name too: the loader's fallback decodes it.
  for (const char* name : {"red.gif", "red.jpg"}) {
    // The minus one drops the literal's closing NUL. The temporary stream closes at the end of
    // this statement, so the file is complete before it is loaded.
    std::ofstream(Path(name), std::ios::binary).write(kRedPixelGif, sizeof kRedPixelGif - 1);
    ASSERT_EQ(SavePictureAsBmp(Path(name), Path("out.bmp")), 0) << name;
    const std::string bmp = ReadAll(Path("out.bmp"));
    ASSERT_GE(bmp.size(), 62u);
    EXPECT_EQ(Le16(bmp, 28), 8) << name;
    const uint32_t offset = Le32(bmp, 10);
    // Table entries take four bytes each, in the order blue, green, red, spare. A table of two
    // colours puts the pixels at offset 62 and gives (62 - 54) / 4 = 2.
    const uint32_t colours = (offset - 54) / 4;
    EXPECT_GE(colours, 2u);
    EXPECT_EQ(bmp.substr(54, 4), std::string("\x00\x00\xFF\x00", 4)) << "entry 0 is red";
    EXPECT_EQ(bmp[offset], 0) << "the pixel is index 0";
  }
}

TEST_F(WallpaperTest, FailuresGiveOneAndLeaveTheEarlierFileAlone) {
  std::ofstream(Path("old.bmp")) << "earlier wallpaper";
  std::ofstream(Path("text.txt")) << "no picture";
  EXPECT_EQ(SavePictureAsBmp(Path("missing.jpg"), Path("old.bmp")), 1);
  EXPECT_EQ(SavePictureAsBmp(Path("text.txt"), Path("old.bmp")), 1);
  EXPECT_EQ(ReadAll(Path("old.bmp")), "earlier wallpaper");
  // A file that cannot be written is a failure the caller shows, not an error that escapes.
  EXPECT_EQ(SavePictureAsBmp(MakeJpeg("a.jpg", 4, 4), Path("no/such/dir/out.bmp")), 1);
}

TEST_F(WallpaperTest, SetWallpaperWritesOneFixedFileAndTellsTheDesktop) {
  const std::string backgrounds = WallpaperDirectory();
  ASSERT_EQ(backgrounds, std::string(std::getenv("XDG_DATA_HOME")) + "/backgrounds/");
  struct stat st;
  ASSERT_EQ(::stat(backgrounds.c_str(), &st), 0) << "made when missing";

  RecordingRunner runner;
  WallpaperContext context{"", "", "KDE", &runner};
  ASSERT_EQ(SetWallpaper(MakeJpeg("first.jpg", 8, 8), context), 0);
  ASSERT_EQ(SetWallpaper(MakeJpeg("second.jpg", 16, 2), context), 0);
  const std::string file = backgrounds + "ipixmere.bmp";
  EXPECT_EQ(Le32(ReadAll(file), 18), 16u) << "the second picture replaced the first";
  const std::vector<std::string> tell = {"plasma-apply-wallpaperimage", file};
  EXPECT_EQ(runner.runs, (std::vector<std::vector<std::string>>{tell, tell}));

  EXPECT_EQ(SetWallpaper(Path("missing.jpg"), context), 1);
  EXPECT_EQ(runner.runs.size(), 2u) << "nothing is told when the picture does not decode";
  EXPECT_EQ(Le32(ReadAll(file), 18), 16u);

  // Unlike the default directory, one named in the context is not made when missing; first.jpg
  // still exists, so the failure comes from the directory alone.
  context.directory = Path("not-there/");
  EXPECT_EQ(SetWallpaper(Path("first.jpg"), context), 1);
}

TEST_F(WallpaperTest, TheWallpaperCommandRunsWithoutAShellAndItsExitStatusCounts) {
  const std::string script = Path("my setter.sh");
  // Writes its first argument, without a newline, into the file named by the second, and exits
  // with the third. The space in the script's name shows whether quotes in the command are
  // honoured.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\nexit \"$3\"\n";
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  const std::string picture = MakeJpeg("a.jpg", 4, 4);
  const std::string told = Path("told.txt");

  EXPECT_EQ(SetWallpaper(picture, "'" + script + "' %f '" + told + "' 0"), 0);
  EXPECT_EQ(ReadAll(told), WallpaperDirectory() + "ipixmere.bmp");
  // A script that ran but exited with 7 gives 1: the status is not passed through.
  EXPECT_EQ(SetWallpaper(picture, "'" + script + "' %f '" + told + "' 7"), 1);
  EXPECT_EQ(SetWallpaper(picture, Path("no-such-program") + " %f"), 1);
}

}  // namespace
}  // namespace pixmere
