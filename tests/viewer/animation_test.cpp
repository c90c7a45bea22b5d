/*
 * Writes small GIF and WebP files, opens them through OpenAnimation and steps them with Advance,
 * checking the canvas, the delay and the point where play ends. For the made files Letters turns a
 * canvas into text and Play gathers the canvases of successive frames, so a case reads as a list
 * of strings. OpenAnimation shows the first frame at once: n frames take n - 1 calls of Advance.
 * The two suites at the end compare pixels with reference PNG files instead and are skipped when
 * the shared corpora are missing.
 */
#include "viewer/animation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gif_writer.h"
#include "gifbmp_test_helpers.h"
#include "pictures/gif_frames.h"
#include "webp_writer.h"

// Animations without a window: the frames of GIF files drawn on one canvas as their disposal
// methods ask, their delays and loops, damaged and still files, and the public GIF suite against
// its reference frames.

namespace pixmere {
namespace {

using test::GifFrameSpec;
using test::GifSpec;

const std::string kTemp = [] {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp");
}();

// An ASSERT cannot stand in a function that returns a value, so a failed write is recorded here
// and the path returned all the same. A second Write under one name replaces the first file.
std::string Write(const std::string& name, const GifSpec& layout) {
  const std::string path = kTemp + "/" + name;
  EXPECT_TRUE(test::WriteGifFile(path, layout)) << name;
  return path;
}

// Colours: 0 black, 1 red, 2 green, 3 blue, 4 white.
const std::vector<test::GifRgb> kColours = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
// The view's background as the tests pass it: a grey no frame uses.
constexpr ColourEntry kGrey{128, 128, 128, 0};

// One flat frame: its pixels share a single index. The default delay, 5 hundredths of a second, is
// 50 ms, above the limit under which delays are replaced.
GifFrameSpec Frame(int left, int top, int width, int height, uint8_t index, int disposal = 1, int delay = 5) {
  GifFrameSpec frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.indices.assign(static_cast<size_t>(width * height), index);
  frame.disposal = disposal;
  frame.delayCentiseconds = delay;
  return frame;
}

// The canvas as letters, rows split by '/': k black, r, g, b, w, . for the grey background.
std::string Letters(const Picture& canvas) {
  // A canvas of w by h gives w * h letters and h - 1 slashes, with none at the end: 4 x 2 makes 9
  // characters. A colour outside the table becomes '?', so a blended or wrong pixel shows in the
  // failure message.
  std::string out;
  for (int y = 0; y < canvas.height(); ++y) {
    if (y > 0) out += '/';
    for (int x = 0; x < canvas.width(); ++x) {
      const auto rgb = test::RgbAt(canvas, x, y);
      if (rgb == std::array<int, 3>{128, 128, 128})
        out += '.';
      else if (rgb == std::array<int, 3>{0, 0, 0})
        out += 'k';
      else if (rgb == std::array<int, 3>{255, 0, 0})
        out += 'r';
      else if (rgb == std::array<int, 3>{0, 255, 0})
        out += 'g';
      else if (rgb == std::array<int, 3>{0, 0, 255})
        out += 'b';
      else if (rgb == std::array<int, 3>{255, 255, 255})
        out += 'w';
      else
        out += '?';
    }
  }
  return out;
}

// Every canvas of one play, the first frame's included.
std::vector<std::string> Play(Animation& animation, int frames) {
  std::vector<std::string> shown = {Letters(animation.canvas())};
  for (int i = 1; i < frames && animation.Advance(); ++i) shown.push_back(Letters(animation.canvas()));
  return shown;
}

// A frame's disposal is carried out when the next frame is due, so the first method shows in the
// second canvas and the second in the third.
TEST(AnimationTest, EachDisposalMethodLeavesTheCanvasAsItSays) {
  const struct {
    const char* what;
    int firstDisposal;
    int secondDisposal;
    std::vector<std::string> canvases;
  } cases[] = {
      // Frame 1 fills the 4 x 2 screen red; frame 2 puts green on (1,0) with (2,0) transparent;
      // frame 3 puts blue on (0,1).
      {"kept", 1, 1, {"rrrr/rrrr", "rgrr/rrrr", "rgrr/brrr"}},
      {"unspecified keeps it too", 0, 0, {"rrrr/rrrr", "rgrr/rrrr", "rgrr/brrr"}},
      {"to the background", 1, 2, {"rrrr/rrrr", "rgrr/rrrr", "r..r/brrr"}},
      {"to what was there before", 1, 3, {"rrrr/rrrr", "rgrr/rrrr", "rrrr/brrr"}},
      {"a first frame cleared shows the background through the transparent pixel",
       2,
       1,
       {"rrrr/rrrr", ".g../....", ".g../b..."}},
      {"a first frame restored leaves the empty canvas", 3, 1, {"rrrr/rrrr", ".g../....", ".g../b..."}},
  };
  for (const auto& c : cases) {
    GifSpec layout{4, 2, kColours, 4, 0, {}};
    layout.frames.push_back(Frame(0, 0, 4, 2, 1, c.firstDisposal));
    GifFrameSpec second = Frame(1, 0, 2, 1, 2, c.secondDisposal);
    // The frame's right pixel, (2,0) on the canvas, is transparent and the red beneath stays:
    // rgrr. Disposal to the background clears the frame's whole rectangle, that pixel included:
    // r..r.
    second.indices[1] = 0;
    second.transparent = 0;
    layout.frames.push_back(second);
    layout.frames.push_back(Frame(0, 1, 1, 1, 3));
    const auto animation = OpenAnimation(Write("disposal.gif", layout), kGrey);
    ASSERT_TRUE(animation) << c.what;
    EXPECT_EQ(Play(*animation, 3), c.canvases) << c.what;
  }
}

// Hundredths of a second become milliseconds times 10, and a result under 20 becomes 100: 1 gives
// 10, so 100; 2 gives 20 and stays. 65535 is the largest delay a GIF's 16 bits hold.
TEST(AnimationTest, DelaysUnder20MsCountAs100) {
  const struct {
    int centiseconds;
    int ms;
  } delays[] = {{0, 100}, {1, 100}, {2, 20}, {7, 70}, {100, 1000}, {65535, 655350}};
  for (const auto& d : delays) EXPECT_EQ(FrameDelayMs(d.centiseconds), d.ms) << d.centiseconds;
  EXPECT_EQ(ShownDelayMs(19), 100);
  EXPECT_EQ(ShownDelayMs(-5), 100);
  EXPECT_EQ(ShownDelayMs(20), 20);

  GifSpec layout{2, 1, kColours, 0, 0, {}};
  for (const int delay : {0, 1, 2, 25}) layout.frames.push_back(Frame(0, 0, 2, 1, 1, 1, delay));
  const auto animation = OpenAnimation(Write("delays.gif", layout), kGrey);
  ASSERT_TRUE(animation);
  std::vector<int> seen = {animation->delayMs()};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(animation->Advance());
    seen.push_back(animation->delayMs());
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 100, 20, 250}));
}

// The loop count is of repeats after the first play: 3 gives 4 plays, 12 frames. With -1 the file
// plays once.
TEST(AnimationTest, LoopsAsTheLoopingBlockSaysAndEndsOnTheLastFrame) {
  // A count of 0 means without end, even after 1000 plays.
  EXPECT_TRUE(PlaysAgain(0, 1000));
  const struct {
    int loopCount;
    int plays;  // -1: still playing after 20
  } cases[] = {{-1, 1}, {0, -1}, {1, 2}, {3, 4}};
  for (const auto& c : cases) {
    GifSpec layout{1, 1, kColours, 0, c.loopCount, {}};
    layout.frames = {Frame(0, 0, 1, 1, 1), Frame(0, 0, 1, 1, 2), Frame(0, 0, 1, 1, 3)};
    const auto animation = OpenAnimation(Write("loops.gif", layout), kGrey);
    ASSERT_TRUE(animation);
    int frames = 1;
    std::string order = Letters(animation->canvas());
    // 60 frames are 20 plays of 3; the limit ends the loop for the file that plays without end.
    while (frames < 60 && animation->Advance()) {
      ++frames;
      if (frames <= 7) order += Letters(animation->canvas());
    }
    if (c.plays < 0) {
      EXPECT_EQ(frames, 60) << c.loopCount;
    } else {
      EXPECT_EQ(frames, 3 * c.plays) << c.loopCount;
      EXPECT_EQ(Letters(animation->canvas()), "b") << "the last frame stays";
      EXPECT_FALSE(animation->Advance());
    }
    // Seven frames reach into the third play; a shorter run is compared with as much of the
    // pattern as it played: 3 frames with rgb, 6 with rgbrgb.
    EXPECT_EQ(order, std::string("rgbrgbr").substr(0, static_cast<size_t>(std::min(frames, 7))))
        << c.loopCount;
  }
}

TEST(AnimationTest, StillFilesAndOtherFilesDoNotAnimate) {
  // One frame leaves nothing to play, so no animation is made of a still GIF.
  GifSpec one{3, 3, kColours, 0, 0, {Frame(0, 0, 3, 3, 1)}};
  EXPECT_FALSE(OpenAnimation(Write("one.gif", one), kGrey));
  EXPECT_FALSE(OpenAnimation(kTemp + "/missing.gif", kGrey));
  const std::string text = kTemp + "/text.gif";
  std::FILE* file = std::fopen(text.c_str(), "w");
  std::fputs("GIF89a but nothing more", file);
  std::fclose(file);
  EXPECT_FALSE(OpenAnimation(text, kGrey));
}

TEST(AnimationTest, ADamagedFramePlaysAsFarAsItGoesAndTheLoopBeginsAgain) {
  GifSpec layout{64, 64, kColours, 0, 0, {}};
  for (const uint8_t colour : {1, 2, 3}) {
    GifFrameSpec frame = Frame(0, 0, 64, 64, colour);
    // Pixels whose number divides by 3 are white, the rest the frame's colour. Pixel 0 is thus
    // white and pixel 1 coloured; of the 4096, the last, 4095 = 3 * 1365, is white and 4094
    // coloured.
    for (size_t i = 0; i < frame.indices.size(); ++i)
      frame.indices[i] = static_cast<uint8_t>(i % 3 == 0 ? 4 : colour);
    layout.frames.push_back(frame);
  }
  std::vector<uint8_t> bytes = test::WriteGif(layout);
  ASSERT_FALSE(bytes.empty());
  // Cut inside the last frame's data.
  bytes.resize(bytes.size() - 12);
  const std::string path = kTemp + "/cut.gif";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const auto animation = OpenAnimation(path, kGrey);
  ASSERT_TRUE(animation);
  std::vector<char> firstPixels;
  std::string bottom;
  // At i == 0 the frame shown on opening is looked at without an Advance; nine looks are three
  // plays of three frames.
  for (int i = 0; i < 9 && (i == 0 || animation->Advance()); ++i) {
    firstPixels.push_back(Letters(animation->canvas())[1]);
    const std::string letters = Letters(animation->canvas());
    // The last letter but one is pixel 4094, in the bottom row, which carries the frame's colour.
    bottom += letters[letters.size() - 2];
  }
  EXPECT_EQ(std::string(firstPixels.begin(), firstPixels.end()), "rgbrgbrgb");
  // The cut frame's last rows never arrived: the frame before shows there.
  EXPECT_EQ(bottom, "rggrggrgg");
}

TEST(AnimationTest, FramesPastTheScreenAndInterlacedFramesAreClippedAndInOrder) {
  GifSpec layout{4, 4, kColours, 0, 0, {}};
  layout.frames.push_back(Frame(0, 0, 4, 4, 4));
  // 2 x 12, interlaced, each row its own colour; only rows 0 to 1 fall on the screen at top 2.
  GifFrameSpec tall = Frame(2, 2, 2, 12, 0);
  // An interlaced GIF stores rows 0, 8, 4, 2, 6, 10 and then the odd ones. Taking them as stored
  // would put row 8, blue by 1 + 8 % 3 = 3, beneath row 0, where the green row 1 belongs.
  tall.interlaced = true;
  for (int y = 0; y < 12; ++y)
    tall.indices[static_cast<size_t>(2 * y)] = tall.indices[static_cast<size_t>(2 * y + 1)] =
        static_cast<uint8_t>(1 + y % 3);
  layout.frames.push_back(tall);
  layout.frames.push_back(Frame(3, 3, 10, 10, 3));  // reaching far past the right and bottom
  layout.frames.push_back(Frame(9, 9, 2, 2, 1));    // wholly outside
  const auto animation = OpenAnimation(Write("clipped.gif", layout), kGrey);
  ASSERT_TRUE(animation);
  // The third frame reaches the screen with one pixel, (3,3), which turns blue; the fourth changes
  // nothing but still counts as a frame.
  EXPECT_EQ(Play(*animation, 4), (std::vector<std::string>{"wwww/wwww/wwww/wwww", "wwww/wwww/wwrr/wwgg",
                                                           "wwww/wwww/wwrr/wwgb", "wwww/wwww/wwrr/wwgb"}));
}

TEST(AnimationTest, TheFileStaysOpenUnderASharedLockWhileItPlays) {
  GifSpec layout{2, 2, kColours, 0, 0, {Frame(0, 0, 2, 2, 1), Frame(0, 0, 2, 2, 2)}};
  const std::string path = Write("held.gif", layout);
  // Tries for an exclusive lock as another program would. flock ties a lock to the open file, not
  // the process, so this second open conflicts with the animation's lock even within one process;
  // LOCK_NB makes it answer at once, and the close gives the lock up.
  const auto exclusive = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  };
  auto animation = OpenAnimation(path, kGrey);
  ASSERT_TRUE(animation);
  EXPECT_FALSE(exclusive()) << "the newsreader cannot rewrite a file being played";
  animation.reset();
  EXPECT_TRUE(exclusive());
}

TEST(AnimationTest, AnimatedWebpPlaysItsFramesDelaysAndLoops) {
  const std::string path = kTemp + "/anim.webp";
  ASSERT_TRUE(test::WriteAnimatedWebp(path, 6, 4, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 10, 2));
  const auto animation = OpenAnimation(path, kGrey);
  ASSERT_TRUE(animation);
  std::string order = Letters(animation->canvas()).substr(0, 1);
  int frames = 1;
  // The limit keeps a file wrongly read as endless from hanging the test.
  while (frames < 20 && animation->Advance()) {
    ++frames;
    order += Letters(animation->canvas())[0];
    EXPECT_EQ(animation->delayMs(), 100) << "10 ms is under 20";
  }
  // WebP counts its plays: 2 plays of 3 frames, then the last frame stays.
  EXPECT_EQ(order, "rgbrgb");
  // The still picture is a WebP of its own kind: nothing to play.
  ASSERT_TRUE(test::WriteAnimatedWebp(kTemp + "/one.webp", 6, 4, {{255, 0, 0}}, 10, 0));
  EXPECT_FALSE(OpenAnimation(kTemp + "/one.webp", kGrey));
}

// ---- The public GIF suite ----

TEST(AnimationCorpusTest, EveryFrameOfTheSuiteMatchesItsReference) {
  if (!test::CorporaPresent()) GTEST_SKIP() << "the shared corpora are missing";
  const std::filesystem::path dir = test::Corpora() / "peterdn-gif" / "gifs";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is missing";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".gif" || name.rfind("animated_", 0) != 0) continue;
    const auto animation = OpenAnimation(entry.path().string(), ColourEntry{});
    ASSERT_TRUE(animation) << name;
    for (int frame = 0; frame < 4; ++frame) {
      const std::filesystem::path reference = dir / "frames" / (name + "-" + std::to_string(frame) + ".png");
      // References are numbered from 0; the first one missing ends the comparison for this file,
      // after four at most.
      if (!std::filesystem::exists(reference)) break;
      if (frame > 0) {
        ASSERT_TRUE(animation->Advance()) << name << " " << frame;
      }
      test::PngImage png;
      ASSERT_TRUE(test::ReadPng(reference.string(), png)) << reference;
      // Where the reference is transparent the canvas shows the view's background instead.
      const test::Comparison c = test::Compare(animation->canvas(), png, {0, true});
      EXPECT_TRUE(c.matches()) << name << " frame " << frame << ": " << c.differing << " differ, " << c.first;
      ++compared;
    }
    // After the last frame, a looping file starts again and the one that does not stops.
    EXPECT_EQ(animation->Advance(), name.find("noloop") == std::string::npos) << name;
  }
  // A total over the files, so the test cannot pass by finding nothing to compare.
  EXPECT_GT(compared, 30);
}

TEST(AnimationCorpusTest, EveryFrameOfTheAnimatedWebpsMatchesItsReference) {
  if (!test::CorporaPresent()) GTEST_SKIP() << "the shared corpora are missing";
  const std::filesystem::path dir = test::Corpora() / "image-webp";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is missing";
  const struct {
    const char* name;
    int frames;
    int tolerance;  // from the third frame on
  } files[] = {{"random_lossless", 3, 1}, {"random_lossy", 4, 0}};
  for (const auto& f : files) {
    const auto animation =
        OpenAnimation((dir / "images/animated" / (std::string(f.name) + ".webp")).string(), ColourEntry{});
    ASSERT_TRUE(animation) << f.name;
    // References are numbered from 1 here, so Advance begins with frame 2.
    for (int frame = 1; frame <= f.frames; ++frame) {
      if (frame > 1) {
        ASSERT_TRUE(animation->Advance()) << f.name << " " << frame;
      }
      test::PngImage png;
      const auto reference =
          dir / "reference/animated" / (std::string(f.name) + "-" + std::to_string(frame) + ".png");
      ASSERT_TRUE(test::ReadPng(reference.string(), png)) << reference;
      const test::Comparison c =
          test::Compare(animation->canvas(), png, {frame >= 2 ? f.tolerance : 0, true});
      EXPECT_TRUE(c.matches()) << f.name << " frame " << frame << ": " << c.differing << " differ, "
                               << c.first;
    }
  }
  // A file whose RIFF header is damaged is no animation, and no crash.
  EXPECT_FALSE(OpenAnimation((dir / "derived-broken/anim_bad_riff_magic.webp").string(), ColourEntry{}));
}

}  // namespace
}  // namespace pixmere
