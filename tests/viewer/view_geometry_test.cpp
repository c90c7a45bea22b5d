#include "viewer/view_geometry.h"

#include <gtest/gtest.h>

#include <climits>

#include "viewer/key_repeat_gate.h"
#include "viewer/view_texts.h"

namespace pixmere {
namespace {

const WorkArea kArea{0, 0, 1280, 1000};

TEST(ViewGeometry, ZoomSteps) {
  EXPECT_EQ(ZoomOfSteps(0), 1.0);
  // As many Reduce as Enlarge steps give the picture back to the pixel.
  EXPECT_EQ(ScaledSize(4000, 3000, ZoomOfSteps(5 - 5)), (PixelSize{4000, 3000}));
  EXPECT_EQ(ScaledSize(100, 80, ZoomOfSteps(1)), (PixelSize{110, 88}));
  EXPECT_EQ(ScaledSize(100, 80, ZoomOfSteps(-1)), (PixelSize{90, 72}));
  EXPECT_EQ(ScaledSize(3, 3, ZoomOfSteps(-60)), (PixelSize{0, 0}));
}

TEST(ViewGeometry, EnlargingStopsBeforeTheSizePassesAnInteger) {
  EXPECT_FALSE(ScaledSize(INT_MAX, 1, 1.1).has_value());
  EXPECT_TRUE(ScaledSize(INT_MAX, 1, 1.0).has_value());
  int steps = 0;
  while (CanEnlarge(4000, 3000, steps)) ++steps;
  // 4000 x 1.1^n first passes 2^31 at n = 139.
  EXPECT_EQ(steps, 138);
  EXPECT_TRUE(ScaledSize(4000, 3000, ZoomOfSteps(steps)).has_value());
  EXPECT_FALSE(ScaledSize(4000, 3000, ZoomOfSteps(steps + 1)).has_value());
}

TEST(ViewGeometry, FitZoomShrinksOnlyWhatDoesNotFit) {
  struct Case {
    const char* what;
    int width, height;
    PixelSize area;
    PixelSize scaled;  // at the fitted zoom
  } cases[] = {
      {"fits: never enlarged", 400, 300, {1000, 800}, {400, 300}},
      {"exactly the area", 1000, 800, {1000, 800}, {1000, 800}},
      {"too wide", 4000, 300, {1000, 800}, {1000, 75}},
      {"too tall", 300, 4000, {1000, 800}, {60, 800}},
      {"4000 x 3000 in 1211 x 838: the height decides", 4000, 3000, {1211, 838}, {1117, 838}},
      {"a width the quotient rounds up", 3001, 7, {1000, 800}, {1000, 2}},
      {"no area at all", 50, 50, {0, -3}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double zoom = FitZoom(c.width, c.height, c.area);
    EXPECT_LE(zoom, 1.0);
    EXPECT_EQ(ScaledSize(c.width, c.height, zoom), c.scaled);
  }
  // Room for the picture inside the fitted window: FittedWidth and FittedHeight give the work
  // area less 5 for a picture of exactly that size, and no room for a scroll bar is added.
  const PixelSize most = LargestPictureArea(kArea, 60, 120);
  EXPECT_EQ(FittedWidth(most.width, 660, 600, kArea), 1275);
  const FittedSize size = FittedHeight(most.height, 520, 400, 1275, kArea, 16);
  EXPECT_EQ(size.height, 995);
  EXPECT_EQ(size.width, 1275);
  EXPECT_EQ(ScrollTotal(false, most, PixelSize{most.width + 2, most.height}, 16), (PixelSize{10, 10}));
  // The steps go from the fitted base and back to it exactly.
  const ZoomState fitted{0.25, 0, true};
  EXPECT_EQ((ZoomState{0.25, 1, false}.zoom()), 0.25 * 1.1);
  EXPECT_EQ((ZoomState{0.25, 1 - 1, false}.zoom()), fitted.zoom());
}

TEST(ViewGeometry, FittingTheMainWindow) {
  // The window is 60 pixels wider and 120 taller than its picture pane.
  struct Case {
    const char* what;
    std::optional<PixelSize> scaled;
    int width, height;
  } cases[] = {
      {"a picture that fits", PixelSize{400, 300}, 464, 422},
      {"no picture", std::nullopt, 700, 300},
      {"a narrow picture: 300 at least", PixelSize{50, 40}, 300, 162},
      {"too wide: the area less 5", PixelSize{3000, 300}, 1275, 422},
      {"too tall: the area less 5, 16 wider", PixelSize{400, 3000}, 480, 995},
      {"too large both ways", PixelSize{4000, 3000}, 1275, 995},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<int> w = c.scaled ? std::optional<int>(c.scaled->width) : std::nullopt;
    const std::optional<int> h = c.scaled ? std::optional<int>(c.scaled->height) : std::nullopt;
    const int width = FittedWidth(w, 660, 600, kArea);
    const FittedSize size = FittedHeight(h, 520, 400, width, kArea, 16);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
  // The largest picture there is still gives a window of the work area.
  EXPECT_EQ(FittedWidth(INT_MAX, 660, 600, kArea), 1275);
  EXPECT_EQ(FittedHeight(INT_MAX, 520, 400, 1275, kArea, 16).height, 995);
}

TEST(ViewGeometry, AWindowThatWouldLeaveTheWorkAreaMovesBack) {
  const WorkArea below{1920, 30, 1280, 1000};  // a second screen, under a 30-pixel panel
  struct Case {
    int left, top;
    FittedSize size;
    FramePosition expected;
  } cases[] = {
      {1930, 40, {600, 400}, {1930, 40, false}},
      {2700, 40, {600, 400}, {1925, 40, true}},
      {1930, 700, {600, 400}, {1930, 35, true}},
      {2700, 700, {1275, 995}, {1925, 35, true}},
  };
  for (const Case& c : cases) {
    const FramePosition got = FittedPosition(c.left, c.top, c.size, below);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.moved, c.expected.moved);
  }
}

TEST(ViewGeometry, ScrollingOnlyForAPictureLargerThanTheView) {
  const PixelSize view{800, 600};
  struct Case {
    const char* what;
    bool fullScreen;
    std::optional<PixelSize> scaled;
    PixelSize total;
  } cases[] = {
      {"it fits", false, PixelSize{400, 300}, {10, 10}},
      {"exactly the view", false, PixelSize{800, 600}, {10, 10}},
      {"wider", false, PixelSize{1000, 300}, {1000, 10}},
      {"wider, and taller than what the bar leaves", false, PixelSize{1000, 590}, {1000, 590}},
      {"taller, and wider than what the bar leaves", false, PixelSize{790, 900}, {790, 900}},
      {"larger both ways", false, PixelSize{1000, 900}, {1000, 900}},
      {"never in full screen", true, PixelSize{1000, 900}, {10, 10}},
      {"no picture", false, std::nullopt, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScrollTotal(c.fullScreen, c.scaled, view, 16), c.total);
  }
}

TEST(ViewGeometry, CentringInFullScreen) {
  EXPECT_EQ(CentredOrigin(1920, 800), 560);
  EXPECT_EQ(CentredOrigin(1920, 801), 559);
  EXPECT_EQ(CentredOrigin(1000, 4001), -1500);  // -1500.5 truncated toward zero
}

TEST(ViewGeometry, PictureWindowSizes) {
  EXPECT_EQ(PictureWindowSize({100, 80}, kArea), (PixelSize{108, 107}));
  EXPECT_EQ(PictureWindowSize({4000, 3000}, kArea), (PixelSize{1260, 980}));
  EXPECT_EQ(PictureWindowSize({1252, 953}, kArea), (PixelSize{1260, 980}));  // just at the limit
  EXPECT_EQ(PictureWindowSize({INT_MAX, 1}, kArea).width, 1260);
}

TEST(ViewTexts, TitleAndStatusLine) {
  EXPECT_EQ(ImageTitle("Zembrant Image Pixmere", "/pics/a.jpg", "A cat"),
            "Zembrant Image Pixmere [a.jpg -- A cat]");
  EXPECT_EQ(ImageTitle("Zembrant Image Pixmere", "/pics/a.jpg", ""), "Zembrant Image Pixmere [a.jpg -- ]");
  EXPECT_EQ(ImageStatusLine(2, 3, ShowState::kShown, "/pics/b.jpg", "100% dog"), "2/3 b.jpg -- 100% dog");
  EXPECT_EQ(ImageStatusLine(1, 40, ShowState::kPrefetching, "/pics/%s.jpg", "x"),
            "1/40 (pre-fetching...) %s.jpg -- x");
  EXPECT_EQ(ImageStatusLine(7, 40, ShowState::kLoading, "/pics/g.jpg", "x", 25),
            "7/40 (loading...) g.jpg -- x (25%)");
  EXPECT_EQ(ImageStatusLine(7, 40, ShowState::kShown, "/pics/g.jpg", "x", 100), "7/40 g.jpg -- x");
  EXPECT_EQ(ImageStatusLine(7, 40, ShowState::kShown, "/pics/g.jpg", "", 30), "7/40 g.jpg -- (30%)");
}

TEST(KeyRepeatGate, AHeldKeyWaitsForEachPictureButSeparatePressesNeverDo) {
  KeyRepeatGate gate;
  EXPECT_FALSE(gate.Drop(1000, false, false));
  // The keyboard's repeats, 33 ms apart: dropped only while the step before still decodes.
  EXPECT_TRUE(gate.Drop(1033, true, true));
  EXPECT_TRUE(gate.Drop(1066, true, true));
  EXPECT_FALSE(gate.Drop(1099, true, false));
  // A key pressed anew always counts.
  EXPECT_FALSE(gate.Drop(1132, false, true));
  // A script's presses in the same millisecond, marked as repeats by the window system.
  EXPECT_FALSE(gate.Drop(5000, false, true));
  for (int i = 0; i < 39; ++i) EXPECT_FALSE(gate.Drop(5000, true, true)) << i;
  EXPECT_FALSE(gate.Drop(5004, true, true));
  EXPECT_TRUE(gate.Drop(5040, true, true));
  // Events without a time, or from a clock that went back, are never dropped.
  EXPECT_FALSE(gate.Drop(0, true, true));
  EXPECT_FALSE(gate.Drop(100, true, true));
}

}  // namespace
}  // namespace pixmere
