#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/wayland/wl_canvas.h"
#include "platform/wayland/wl_pure.h"

namespace wingabout::wayland {
namespace {

// The fly's logical places must land on whole screen pixels, or the
// compositor shows its frames a half pixel off, blurred.
TEST(WholePixelStep, EveryCommonScaleGetsTheSmallestStepThatLandsOnWholePixels) {
  const struct {
    double scale;
    int step;
  } cases[] = {
      {1.0, 1}, {2.0, 1}, {3.0, 1}, {1.5, 2}, {2.5, 2}, {1.25, 4}, {1.75, 4},
      // what fractional-scale says for 150 %: 180/120
      {180 / 120.0, 2},
      // no small step fits: every logical pixel, as before
      {1.1, 1}, {1.0 + 1 / 120.0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WholePixelStep(c.scale), c.step) << c.scale;
}

// sway 1.7 scales outputs by fractions but says so only through the mode
// and the logical size; others say it by the integer scale alone.
TEST(OutputScale, FromTheModeOverTheLogicalSizeElseTheIntegerScale) {
  const struct {
    const char* what;
    OutputFacts facts;
    double scale;
  } cases[] = {
      {"100 %", {0, 0, 1920, 1080, 1920, 1080, 1}, 1.0},
      {"150 % by fractions", {0, 0, 1280, 720, 1920, 1080, 2}, 1.5},
      {"200 %", {0, 0, 960, 540, 1920, 1080, 2}, 2.0},
      {"125 %: 2560 over 2048", {0, 0, 2048, 1152, 2560, 1440, 2}, 1.25},
      {"turned a quarter, 150 %", {0, 0, 720, 1280, 1920, 1080, 2}, 1.5},
      {"no logical size: the integer scale", {0, 0, 0, 0, 3840, 2160, 2}, 2.0},
      {"nothing known", {}, 1.0},
      {"nonsense: 100 to 1", {0, 0, 10, 10, 1000, 1000, 1}, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(OutputScale(c.facts), c.scale) << c.what;
}

// The monitors the core walks, in its own pixels: the logical layout times
// the scale, each work area the free size from its output's corner.
TEST(MonitorOf, LogicalPlacesTimesTheScaleWithTheFreeAreaAtTheCorner) {
  const struct {
    const char* what;
    OutputFacts facts;
    double scale;
    std::optional<Monitor> monitor;
  } cases[] = {
      {"one output, a 30-pixel panel", {0, 0, 1024, 768, 1024, 768, 1, 1024, 738}, 1.0,
       Monitor{{0, 0, 1024, 768}, {0, 0, 1024, 738}}},
      {"the second output at 150 %", {1280, 0, 1280, 720, 1920, 1080, 2, 1280, 720}, 1.5,
       Monitor{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}}},
      {"free size not told yet: the whole output", {0, 0, 800, 600, 800, 600, 1}, 1.0,
       Monitor{{0, 0, 800, 600}, {0, 0, 800, 600}}},
      {"a free size larger than the output is the output", {0, 0, 800, 600, 800, 600, 1, 900, 700}, 1.0,
       Monitor{{0, 0, 800, 600}, {0, 0, 800, 600}}},
      {"no xdg-output: the mode over the integer scale", {10, 0, 0, 0, 1600, 1200, 2}, 2.0,
       Monitor{{20, 0, 1620, 1200}, {20, 0, 1620, 1200}}},
      {"no size at all", {}, 1.0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorOf(c.facts, c.scale), c.monitor) << c.what;
}

// Under Xwayland the X screen is either the outputs' logical layout (weston,
// sway, KWin: the compositor scales each X window) or their own pixels
// (GNOME at whole scales: X programs scale themselves). Only the first
// grows the fly.
TEST(XwaylandGrowth, OnlyAnXScreenInLogicalPixelsIsScaledByTheCompositor) {
  const OutputFacts one200{0, 0, 960, 540, 1920, 1080, 2};
  const OutputFacts one100{0, 0, 1920, 1080, 1920, 1080, 1};
  const OutputFacts beside150{960, 0, 1280, 720, 1920, 1080, 2};
  const struct {
    const char* what;
    std::vector<OutputFacts> outputs;
    int w, h;
    double growth;
  } cases[] = {
      {"200 %, X screen logical", {one200}, 960, 540, 2.0},
      {"200 %, X screen in the output's own pixels", {one200}, 1920, 1080, 1.0},
      {"100 %", {one100}, 1920, 1080, 1.0},
      {"two outputs, the larger scale counts", {one200, beside150}, 2240, 720, 2.0},
      {"no outputs (no compositor)", {}, 1920, 1080, 1.0},
      {"an output without a logical size", {OutputFacts{0, 0, 0, 0, 1920, 1080, 2}}, 960, 540, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(XwaylandGrowth(c.outputs, c.w, c.h), c.growth) << c.what;
}

// The other side of it: an X screen in the outputs' own pixels with an
// output at 200 % (mutter's layout at whole scales) leaves the growing to X
// programs, which take that output's scale when no settings daemon says.
TEST(XwaylandUnappliedScale, OnlyAnXScreenInTheOutputsOwnPixelsLeavesTheScaleToX) {
  const OutputFacts own200{0, 0, 1920, 1080, 1920, 1080, 2};
  const OutputFacts logical200{0, 0, 960, 540, 1920, 1080, 2};
  const OutputFacts own100{1920, 0, 1280, 1024, 1280, 1024, 1};
  const OutputFacts turned300{0, 0, 1080, 1920, 1920, 1080, 3};
  const struct {
    const char* what;
    std::vector<OutputFacts> outputs;
    int w, h;
    double scale;
  } cases[] = {
      {"200 %, laid out in its own pixels", {own200}, 1920, 1080, 2.0},
      {"200 %, laid out in logical pixels (the compositor grows X windows)", {logical200}, 960, 540, 1.0},
      {"beside one at 100 %: the larger scale", {own200, own100}, 3200, 1080, 2.0},
      {"a turned output, its mode's sides turned", {turned300}, 1080, 1920, 3.0},
      {"100 % alone", {OutputFacts{0, 0, 1280, 1024, 1280, 1024, 1}}, 1280, 1024, 1.0},
      {"the X screen is not the outputs' extent", {own200}, 2560, 1440, 1.0},
      {"no logical size told", {OutputFacts{0, 0, 0, 0, 1920, 1080, 2}}, 1920, 1080, 1.0},
      {"no outputs (no compositor)", {}, 1920, 1080, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(XwaylandUnappliedScale(c.outputs, c.w, c.h), c.scale) << c.what;
}

class CanvasTest : public ::testing::Test {
 protected:
  static constexpr int W = 8, H = 6;
  std::vector<std::uint32_t> px = std::vector<std::uint32_t>(W * H, 0xff000000u);
  Canvas c{px, W, H};
};

// What falls off the picture is dropped, never written past its rows.
TEST_F(CanvasTest, FillsAreClippedToThePicture) {
  const Argb red = Opaque(0xff, 0, 0);
  c.Fill(-3, 4, 5, 10, red);  // off the left and the bottom
  c.Fill(6, -2, 9, 3, red);   // off the right and the top
  int painted = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) painted += c.At(x, y) == red;
  EXPECT_EQ(painted, 2 * 2 + 2 * 1);
  EXPECT_EQ(c.At(1, 5), red);
  EXPECT_EQ(c.At(7, 0), red);
  EXPECT_EQ(c.At(2, 5), 0xff000000u);
}

// A partly covered pixel mixes every channel; full coverage replaces it.
TEST_F(CanvasTest, BlendMixesByCoverage) {
  const Argb white = Opaque(0xff, 0xff, 0xff);
  c.Blend(0, 0, white, 255);
  c.Blend(1, 0, white, 128);
  c.Blend(2, 0, white, 0);
  c.Blend(-1, 0, white, 255);  // outside: nothing
  EXPECT_EQ(c.At(0, 0), white);
  EXPECT_EQ(c.At(1, 0), 0xff808080u);
  EXPECT_EQ(c.At(2, 0), 0xff000000u);
}

// The menu's check mark and the error cross: a thick line covers the
// pixels along it and leaves those far from it alone.
TEST_F(CanvasTest, AThickLineCoversItsPathOnly) {
  const Argb white = Opaque(0xff, 0xff, 0xff);
  c.ThickLine(0, 3, 8, 3, 2, white);
  for (int x = 1; x < W - 1; ++x) {
    EXPECT_EQ(c.At(x, 2), white) << x;
    EXPECT_EQ(c.At(x, 0), 0xff000000u) << x;
    EXPECT_EQ(c.At(x, 5), 0xff000000u) << x;
  }
}

}  // namespace
}  // namespace wingabout::wayland
