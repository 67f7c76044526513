// What a flush of the fly's surfaces sends: which outputs get a surface,
// which surfaces are made again, and what each commit sets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/wl_commit.h"

namespace wingabout::wayland {
namespace {

// Checks the steps that lead from the fly's square to a Wayland commit, using plain values and no
// compositor. PlanCommit picks the outputs to show the fly on and the surfaces to remove or make;
// TargetOn works out the size, margins, layer and frame a surface should have on one output;
// UpdateOf compares such a state with the present one and tells which parts a commit must set.
// FactsFor builds the input of the first two.
constexpr std::uint32_t kBottom = 1, kTop = 2, kOverlay = 3;

// Two 1920 x 1080 outputs side by side at 100 %.
const CommitOutput kTwo[] = {{{0, 0, 1920, 1080}, 0, 0}, {{1920, 0, 3840, 1080}, 1920, 0}};
// The second output of no known size: no square touches it.
const CommitOutput kOneKnown[] = {{{0, 0, 1920, 1080}, 0, 0}, {{}, 1920, 0}};

// Outputs and surfaces are borrowed as spans, so the caller's arrays must outlive the returned
// facts. Scale is not set here; a test that needs another scale sets it afterwards.
CommitFacts FactsFor(Rect square, int middle, std::span<const CommitOutput> outputs,
                     std::span<const CommitFacts::Surface> surfaces, std::uint32_t layer, bool inPlace) {
  CommitFacts f;
  f.Square = square;
  f.Middle = middle;
  f.Layer = layer;
  f.LayerInPlace = inPlace;
  // The TargetOn cases expect this same 7 back in the surface's state.
  f.Frame = 7;
  // The frame takes its size from the square, one frame pixel per screen pixel: {100, 100, 160,
  // 160} gives 60 x 60.
  f.FrameWidth = square.Right - square.Left;
  f.FrameHeight = square.Bottom - square.Top;
  f.Outputs = outputs;
  f.Surfaces = surfaces;
  return f;
}

// Wanted and Create hold output indices, while Remove holds one flag per present surface, in the
// order of the surfaces. Right edges are exclusive, so a square starting at x = 1920 does not
// touch the left output. In the straddling case 40 columns lie on the left and 20 on the right,
// yet output 1 comes first: the order follows the given middle, not the larger overlap.
TEST(PlanCommit, SurfacesOnTheOutputsTheSquareTouchesTheMiddlesFirst) {
  using S = CommitFacts::Surface;
  const struct Case {
    const char* what;
    Rect square;
    int middle;
    std::span<const CommitOutput> outputs;
    std::vector<S> surfaces;
    std::uint32_t layer;
    // When false, a surface whose layer differs is both flagged in Remove and listed in Create;
    // one whose layer already matches is kept.
    bool inPlace;
    std::vector<int> wanted;
    std::vector<bool> remove;
    std::vector<int> create;
  } cases[] = {
      {"the first show: one surface made", {100, 100, 160, 160}, 0, kTwo, {}, kTop, true, {0}, {}, {0}},
      {"walking inside one output: nothing made or removed", {100, 100, 160, 160}, 0, kTwo, {{0, kTop}}, kTop, true,
       {0}, {false}, {}},
      {"straddling the edge, the middle on the right: both, the right first", {1880, 100, 1940, 160}, 1, kTwo,
       {{0, kTop}}, kTop, true, {1, 0}, {false}, {1}},
      {"gone over to the right: the left one goes", {1930, 100, 1990, 160}, 1, kTwo, {{0, kTop}, {1, kTop}}, kTop,
       true, {1}, {true, false}, {}},
      {"exactly at the edge: no pixel on the left", {1920, 100, 1980, 160}, 1, kTwo, {{1, kTop}}, kTop, true, {1},
       {false}, {}},
      {"OnTop off where the layer changes in place: kept", {100, 100, 160, 160}, 0, kTwo, {{0, kTop}}, kBottom, true,
       {0}, {false}, {}},
      {"OnTop off on a version 1 layer shell: made again", {100, 100, 160, 160}, 0, kTwo, {{0, kTop}}, kBottom, false,
       {0}, {true}, {0}},
      {"an output of no known size is never touched", {1880, 100, 1940, 160}, 0, kOneKnown, {{0, kOverlay}},
       kOverlay, false, {0}, {false}, {}},
  };
  CommitPlan plan;  // one plan for every case, as the shell keeps it
  for (const Case& c : cases) {
    // The plan still holds the previous case's lists here, so PlanCommit has to reset them: the
    // first case leaves {0} in Create and the second expects it empty.
    PlanCommit(FactsFor(c.square, c.middle, c.outputs, c.surfaces, c.layer, c.inPlace), plan);
    EXPECT_EQ(plan.Wanted, c.wanted) << c.what;
    EXPECT_EQ(plan.Remove, c.remove) << c.what;
    EXPECT_EQ(plan.Create, c.create) << c.what;
  }
}

// The size and place a surface is given, one screen pixel per frame pixel,
// its corner on a whole screen pixel.
TEST(TargetOn, SizeAndMarginsInLogicalPixelsOnWholeScreenPixels) {
  const CommitOutput at100[] = {{{0, 0, 1920, 1080}, 0, 0}, {{1920, 0, 3840, 1080}, 1920, 0}};
  const CommitOutput at150[] = {{{0, 0, 2880, 1620}, 0, 0}};
  const CommitOutput at200[] = {{{0, 0, 3840, 2160}, 0, 0}};
  const struct Case {
    const char* what;
    std::span<const CommitOutput> outputs;
    int output;
    double scale;
    Rect square;
    SurfaceState want;
  } cases[] = {
      {"100 %: the core's pixels", at100, 0, 1.0, {532, 318, 592, 378}, {60, 60, 532, 318, kTop, 7}},
      {"on the right output: its corner taken off", at100, 1, 1.0, {1900, 318, 1960, 378}, {60, 60, -20, 318, kTop, 7}},
      {"200 %: halved", at200, 0, 2.0, {1000, 600, 1120, 720}, {60, 60, 500, 300, kTop, 7}},
      {"150 %: every other logical pixel only", at150, 0, 1.5, {903, 300, 993, 390}, {60, 60, 602, 200, kTop, 7}},
      {"a frame smaller than a logical pixel is one", at200, 0, 2.0, {0, 0, 1, 1}, {1, 1, 0, 0, kTop, 7}},
  };
  // Margins are the square's distance from the output's corner in logical pixels: at 150 % 903 /
  // 1.5 = 602, and the side is 90 / 1.5 = 60. They may be negative, as 1900 - 1920 = -20 where the
  // square begins on the output to the left. A size does not drop below 1, although 1 / 2.0 is
  // only a half.
  for (const Case& c : cases) {
    CommitFacts f = FactsFor(c.square, c.output, c.outputs, {}, kTop, true);
    f.Scale = c.scale;
    const SurfaceState s = TargetOn(f, c.output);
    EXPECT_EQ(s.W, c.want.W) << c.what;
    EXPECT_EQ(s.H, c.want.H) << c.what;
    EXPECT_EQ(s.MarginLeft, c.want.MarginLeft) << c.what;
    EXPECT_EQ(s.MarginTop, c.want.MarginTop) << c.what;
    EXPECT_EQ(s.Layer, c.want.Layer) << c.what;
    EXPECT_EQ(s.Frame, c.want.Frame) << c.what;
  }
}

// A new frame number alone asks for an attach, without a size as long as width and height stay the
// same. Going from 60 to 75 with frame 9 needs both, and a change in either margin sets the
// margins.
TEST(UpdateOf, ACommitSetsOnlyWhatChangedAndNoneForAStillFly) {
  const SurfaceState now{60, 60, 100, 200, kTop, 7};
  const struct Case {
    const char* what;
    SurfaceState target;
    bool size, margin, layer, attach;
  } cases[] = {
      {"nothing changed: no commit", now, false, false, false, false},
      {"a step", {60, 60, 102, 200, kTop, 7}, false, true, false, false},
      {"the next frame", {60, 60, 100, 200, kTop, 8}, false, false, false, true},
      {"a step and a frame", {60, 60, 102, 201, kTop, 8}, false, true, false, true},
      {"another set", {75, 75, 100, 200, kTop, 9}, true, false, false, true},
      {"OnTop off", {60, 60, 100, 200, kBottom, 7}, false, false, true, false},
  };
  for (const Case& c : cases) {
    const SurfaceUpdate u = UpdateOf(now, c.target);
    EXPECT_EQ(u.Size, c.size) << c.what;
    EXPECT_EQ(u.Margin, c.margin) << c.what;
    EXPECT_EQ(u.Layer, c.layer) << c.what;
    EXPECT_EQ(u.Attach, c.attach) << c.what;
    // Any must be the OR of the four flags, since a false result is what spares a still fly its
    // commit.
    EXPECT_EQ(u.Any(), c.size || c.margin || c.layer || c.attach) << c.what;
  }
}

}  // namespace
}  // namespace wingabout::wayland
