// The form on the null shell: high-DPI displays, and the walk's runs, pauses and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviour/region.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

std::vector<std::string> Without(std::vector<std::string> calls, const std::string& name) {
  calls.erase(std::remove(calls.begin(), calls.end(), name), calls.end());
  return calls;
}

// ---------------------------------------------------------------------------
// High-DPI displays

TEST_F(FormFixture, At200PercentTheFrameIs120AndStepsAreDoubled) {
  platform.World.Scale = 2.0;
  StartUp();  // heading 1 (-1.5, -3), fly at (960, 540)
  ASSERT_FALSE(platform.Seen.Updates.empty());
  EXPECT_EQ(platform.Seen.Updates[0].Width, 120);
  EXPECT_EQ(platform.Seen.Updates[0].Height, 120);
  EXPECT_EQ(platform.Seen.Width, 120);
  EXPECT_EQ(platform.Seen.Height, 120);
  platform.FireTimer(*form);
  EXPECT_EQ(state.FlyX, 957.0);
  EXPECT_EQ(state.FlyY, 534.0);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 120);
  EXPECT_EQ(form->Timer1.Interval(), 10);  // ticks keep their time
}

TEST_F(FormFixture, TheNearestSetIsDrawnAtEveryScale) {
  const std::pair<double, int> cases[] = {{1.0, 60}, {1.25, 75}, {1.4, 90}, {1.75, 105}, {2.0, 120}, {3.0, 120}};
  for (const auto& [scale, size] : cases) {
    SCOPED_TRACE(scale);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    p.World.Scale = scale;
    TfrmMain f(p, s, r);
    f.Show();
    ASSERT_EQ(p.Seen.Updates.size(), 1u);
    EXPECT_EQ(p.Seen.Updates[0].Width, size);
    EXPECT_EQ(p.Seen.Updates[0].Height, size);
    EXPECT_EQ(p.Seen.Updates[0].PixelsCopy.size(), static_cast<std::size_t>(size * size * 4));
  }
}

// A change of screens may bring a new scale with it (an output of another
// scale): the next step takes it up.
TEST_F(FormFixture, AScaleThatComesWithAChangeOfScreensGrowsTheFlyInPlaceOnTheNextTick) {
  StartUp();  // fly at (960, 540), 60 x 60: its middle at (990, 570)
  platform.World.Scale = 2.0;
  form->ScreensChanged();
  platform.FireTimer(*form);
  // The window keeps its middle: (930, 510) + 60 is still (990, 570).
  EXPECT_EQ(platform.Seen.Updates.back().X, 930);
  EXPECT_EQ(platform.Seen.Updates.back().Y, 510);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 120);
  EXPECT_EQ(state.FlyX, 930.0 - 3.0);  // and the step is the doubled one
  EXPECT_EQ(state.FlyY, 510.0 - 6.0);
  platform.World.Scale = 1.0;
  form->ScreensChanged();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 60);
  EXPECT_EQ(state.FlyX, 927.0 + 30.0 - 1.5);
}

TEST_F(FormFixture, AScaleChangeReachesAFlyBetweenTicksAtOnce) {
  StartUp();  // fly and window at (960, 540), 60 x 60: the middle at (990, 570)
  std::size_t drawn = platform.Seen.Updates.size();
  form->DisplayScaleChanged();  // nothing new: nothing drawn
  EXPECT_EQ(platform.Seen.Updates.size(), drawn);

  platform.World.Scale = 2.0;
  form->DisplayScaleChanged();  // a rest may last seconds: no tick waited for
  ASSERT_EQ(platform.Seen.Updates.size(), drawn + 1);
  EXPECT_EQ(platform.Seen.Updates.back().X, 930);
  EXPECT_EQ(platform.Seen.Updates.back().Y, 510);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 120);
  EXPECT_EQ(state.FlyX, 930.0);
  EXPECT_EQ(state.FlyY, 510.0);
  platform.FireTimer(*form);  // the tick walks on from there, not shifted twice
  EXPECT_EQ(platform.Seen.Updates.back().X, 930);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 120);
  EXPECT_EQ(state.FlyX, 927.0);
}

TEST_F(FormFixture, AnAddedCopyAt200PercentStartsInsideTheWiderMargins) {
  platform.World.Argument = "add";
  platform.World.Area = {0, 0, 1000, 800};
  platform.World.Scale = 2.0;
  // Place draws: x below 961 (-40..920), y below 761 (-40..720).
  random.Push({960, 0, 0, 0, 1, 1, 0});
  Form().Show();
  EXPECT_EQ(state.FlyX, 920.0);
  EXPECT_EQ(state.FlyY, -40.0);
  EXPECT_EQ(std::vector<std::uint32_t>(random.asked.begin(), random.asked.begin() + 2),
            (std::vector<std::uint32_t>{961, 761}));
}

TEST_F(FormFixture, TheFirstTickOfARunRestartsTheTimerAtTenMilliseconds) {
  StartUp();
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Calls.front(), "StopTimer");
  EXPECT_EQ(platform.Seen.Calls[1], "StartTimer(10)");
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "StartTimer(10)"), 0)
      << "setting the interval it already has must not disturb the rhythm";
}

// The pointer on the fly holds it for 200 ticks: two seconds.
TEST_F(FormFixture, HoverPauseSkipsTicksAndIsSetNotAdded) {
  StartUp();
  platform.RunFor(*form, 100);  // the first rest, then the first step
  ASSERT_EQ(platform.Loop.Ticks, 1);
  platform.Loop.Queue(NullEvent::Enter(5, 5));
  platform.RunFor(*form, 0);
  EXPECT_EQ(state.HoverTicks, 200);
  platform.RunFor(*form, 1500);
  EXPECT_EQ(state.HoverTicks, 50);
  platform.Loop.Queue(NullEvent::Move(6, 6));
  platform.RunFor(*form, 0);
  EXPECT_EQ(state.HoverTicks, 200);  // set again, not 250

  const FlyState before = state;
  const NullWindow window = platform.Seen.Window();
  const std::size_t updates = platform.Seen.Updates.size();
  platform.Seen.Calls.clear();
  platform.RunFor(*form, 1990);
  EXPECT_EQ(state.HoverTicks, 1);
  platform.RunFor(*form, 10);
  EXPECT_EQ(state.HoverTicks, 0);
  EXPECT_EQ(state.FlyX, before.FlyX);
  EXPECT_EQ(state.FrameNo, before.FrameNo);
  EXPECT_EQ(state.FrameName, before.FrameName);
  EXPECT_EQ(state.StepsLeft, before.StepsLeft);
  EXPECT_EQ(platform.Seen.Updates.size(), updates);
  EXPECT_EQ(platform.Seen.Window(), window);
  EXPECT_TRUE(Without(platform.Seen.Calls, "WorkArea").empty()) << "a paused tick only counts down";
  platform.RunFor(*form, 10);
  EXPECT_NE(state.FlyX, before.FlyX);
  EXPECT_NE(platform.Seen.Window(), window);
}

TEST_F(FormFixture, FramesCycleAcrossRunsWithoutRestarting) {
  StartUp();  // a 10-step run of heading 1
  random.Push({0, 2, 1, 1});  // next run: 10 steps, heading 2
  std::vector<std::string> names;
  for (int i = 0; i < 14; ++i) {
    platform.FireTimer(*form);
    names.push_back(state.FrameName);
  }
  const std::vector<std::string> expected = {"1_1", "1_2", "1_3", "1_4", "1_5", "1_6", "1_1",
                                             "1_2", "1_3", "1_4", "2_5", "2_6", "2_1", "2_2"};
  EXPECT_EQ(names, expected);
}

TEST_F(FormFixture, TheLastStepOfARunIsDrawnThenTheNextRunIsArmed) {
  StartUp();
  random.Push({20, 1, 1, 6});  // next: 30 steps, same base, delay 7
  for (int i = 0; i < 9; ++i) platform.FireTimer(*form);
  const std::size_t updates = platform.Seen.Updates.size();
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Updates.size(), updates + 1);
  EXPECT_EQ(state.StepsLeft, 30);
  EXPECT_EQ(state.BaseHeading, 1);
  EXPECT_EQ(form->Timer1.Interval(), 7);
  const auto update = std::find(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "ShowFrame(1_4,946,513)");
  const auto rearm = std::find(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "StartTimer(7)");
  EXPECT_LT(update, rearm);
  // Re-planned without a new base: four draws, no base draw.
  EXPECT_EQ(std::vector<std::uint32_t>(random.asked.end() - 4, random.asked.end()),
            (std::vector<std::uint32_t>{100, 3, 10, 1000}));
}

struct EdgeCase {
  const char* what;
  int heading;
  double x, y;     // FlyX, FlyY before the tick
  double nx, ny;   // after the tick
  bool drawn;
};

class EdgeTest : public FormFixture, public ::testing::WithParamInterface<EdgeCase> {};

// Work area 1000 x 800 at the origin: x runs -20..960, y -20..760.
TEST_P(EdgeTest, BoundsAreInclusiveAndAFailedStepIsNudgedBackAndReplanned) {
  const EdgeCase c = GetParam();
  platform.World.Area = {0, 0, 1000, 800};
  StartUp();
  state.Heading = c.heading;
  state.BaseHeading = c.heading;
  state.FlyX = c.x;
  state.FlyY = c.y;
  state.StepsLeft = 50;
  random.Push({3, 7, 1, 1, 0});
  const std::size_t updates = platform.Seen.Updates.size();
  const std::size_t asked = random.asked.size();
  platform.FireTimer(*form);
  EXPECT_EQ(state.FlyX, c.nx);
  EXPECT_EQ(state.FlyY, c.ny);
  EXPECT_EQ(platform.Seen.Updates.size(), updates + (c.drawn ? 1 : 0));
  if (c.drawn) {
    EXPECT_EQ(state.StepsLeft, 49);
    EXPECT_EQ(random.asked.size(), asked);
  } else {
    // New base drawn: five values, the plan replaces the run.
    EXPECT_EQ(random.asked.size(), asked + 5);
    EXPECT_EQ(state.BaseHeading, 4);
    EXPECT_EQ(state.StepsLeft, 17);
    EXPECT_EQ(form->Timer1.Interval(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeTest,
    ::testing::Values(
        // Heading 8 steps (-3, -1.5); heading 5 (+2, +3); heading 4 (+2.5, +1); heading 1 (-1.5, -3).
        EdgeCase{"ends exactly at -20: inside", 8, -17.0, 100, -20.0, 98.5, true},
        EdgeCase{"ends at -20.5: outside, nudged", 1, -19.0, 100, -17.5, 97.0, false},
        EdgeCase{"ends at -21.5: nudged to -18.5", 8, -18.5, 100, -18.5, 98.5, false},
        EdgeCase{"ends exactly at W - 40: inside", 4, 957.5, 100, 960.0, 101.0, true},
        EdgeCase{"ends at W - 39.5: outside", 4, 958.0, 100, 957.5, 101.0, false},
        EdgeCase{"ends exactly at H - 40: inside", 5, 100, 757.0, 102.0, 760.0, true},
        EdgeCase{"bottom: nudged up", 5, 100, 758.0, 102.0, 758.0, false},
        EdgeCase{"top: nudged down", 1, 100, -17.5, 98.5, -17.5, false},
        EdgeCase{"through the top-left corner", 1, -19.0, -17.5, -17.5, -17.5, false},
        EdgeCase{"through the bottom-right corner", 5, 959.0, 758.0, 958.0, 758.0, false}),
    test::CaseIndexName<EdgeCase>);

TEST_F(FormFixture, AFailedStepStillMovesTheWindowButDrawsNothing) {
  platform.World.Area = {0, 0, 1000, 800};
  StartUp();
  state.FlyX = -17.5;  // heading 1 takes it to -19 and then -20.5
  state.FlyY = 100;
  platform.FireTimer(*form);
  platform.Seen.Calls.clear();
  random.Push({0, 0, 1, 1, 0});
  platform.FireTimer(*form);
  // The window's place reaches the shell once the tick is over, as a move.
  const std::vector<std::string> expected = {"StopTimer", "StartTimer(1)", "MoveWindow(-19,97)"};
  EXPECT_EQ(platform.Seen.Calls, expected);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_1", 100)) << "the picture stays as it was";
}

// A walking tick tells the shell of the window once and asks it nothing: the
// draw carries the place the tick set, with the picture. Where the layered
// style is a step of its own (Windows) the draw takes it first, as every draw
// does.
TEST(Form, AWalkingTickTellsTheShellOnce) {
  for (const bool layeredStep : {false, true}) {
    SCOPED_TRACE(layeredStep ? "the style a step of its own" : "the window made with it");
    test::WalkingFlyOn fly(layeredStep);
    NullPlatform& p = fly.platform;
    p.Seen.Calls.clear();
    p.FireTimer(*fly.form);
    std::vector<std::string> expected;
    if (layeredStep) expected.push_back("MakeLayered");
    expected.push_back("ShowFrame(1_2,958,537)");
    EXPECT_EQ(p.Seen.Calls, expected);
    EXPECT_EQ(p.Seen.Window(), (NullWindow{958, 537, 60, 60, true, true, FrameIdOf("1_2", 100)}));
  }
}

TEST_F(FormFixture, AShrunkWorkAreaBringsTheFlyBackWithoutEverPushingItOut) {
  StartUp();
  state.FlyX = 1500;
  state.FlyY = 1000;
  platform.World.Area = {0, 0, 800, 600};
  form->ScreensChanged();
  DefaultRandom real;
  real.Seed(3);
  double lastX = state.FlyX, lastY = state.FlyY;
  for (int i = 0; i < 2000 && !InsideArea(state.FlyX, state.FlyY, 800, 600); ++i) {
    random.Push({real.Below(8), real.Below(100), real.Below(3), 1, real.Below(1000)});
    platform.FireTimer(*form);
    EXPECT_LE(state.FlyX, lastX + 3.0);
    EXPECT_LE(state.FlyY, lastY + 3.0);
    lastX = state.FlyX;
    lastY = state.FlyY;
  }
  EXPECT_LE(state.FlyX, 760.0);
  EXPECT_LE(state.FlyY, 560.0);
}

TEST_F(FormFixture, AWorkAreaOffsetFromTheOriginBoundsByItsOwnEdges) {
  // A dock 200 pixels wide at the left: the fly keeps clear of it and still
  // reaches the far edge, 1200 - 40.
  platform.World.Area = {200, 0, 1200, 800};
  StartUp();
  struct Case {
    int heading;
    double x;
    double after;
    bool drawn;
  };
  const Case cases[] = {
      {4, 1157.5, 1160.0, true},   // exactly at the right edge: inside
      {4, 1158.0, 1157.5, false},  // half a pixel past it: nudged back
      {7, 183.0, 180.0, true},     // exactly at the dock's edge: inside
      {7, 182.5, 182.5, false},    // over the dock: nudged back out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    state.Heading = c.heading;
    state.FlyX = c.x;
    state.FlyY = 100;
    state.StepsLeft = 50;
    random.Push({0, 40, 1, 1, 0});
    const std::size_t updates = platform.Seen.Updates.size();
    platform.FireTimer(*form);
    EXPECT_EQ(state.FlyX, c.after);
    EXPECT_EQ(platform.Seen.Updates.size(), updates + (c.drawn ? 1 : 0));
    form->Timer1.SetInterval(RunTickInterval);
  }
}

}  // namespace
}  // namespace wingabout
