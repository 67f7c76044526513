// The form on the null shell: start-up order, the tick, the close sequence,
// draw failures and the dispatch of errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "behaviour/movement.h"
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
// Start-up

struct StartUpCase {
  const char* system;
  ShellTraits has;
  int screenW, screenH;
  int x, y;
};

void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.system << " " << c.screenW << "x" << c.screenH; }

class StartUpTest : public FormFixture, public ::testing::WithParamInterface<StartUpCase> {};

// The order is the start-up's own: the settings first (OnTop applied), the
// taskbar steps where the system has them, the seed, the first plan with the
// timer armed, the first frame at the centre of the primary monitor, and the
// window's appearance last.
TEST_P(StartUpTest, StepsRunInOrderAndTheFlyStartsAtTheScreenCentre) {
  const StartUpCase c = GetParam();
  platform.World.Has = c.has;
  platform.World.ScreenW = c.screenW;
  platform.World.ScreenH = c.screenH;
  platform.World.Area = {0, 0, c.screenW, c.screenH - 40};
  random.order = &platform.Seen.Calls;
  random.Push({2, 5, 1, 3, 411});  // base 3, 15 steps, heading 3, delay 412
  Form().Show();

  std::vector<std::string> expected = {"SetTopmost(1)"};  // settings loaded and OnTop applied
  if (c.has.HasTaskbarWindow) expected.push_back("LeaveTaskbar");
  const std::vector<std::string> rest = {
      "Seed",
      "Monitors",  // read once, for the primary monitor's centre
      "StartTimer(412)",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  if (c.has.LayeredStyle) expected.push_back("MakeLayered");
  expected.push_back("ShowFrame(1_1," + std::to_string(c.x) + "," + std::to_string(c.y) + ")");
  expected.push_back(c.has.AnimatedShow ? "AnimateShow(500)" : "ShowWindow");
  EXPECT_EQ(platform.Seen.Calls, expected);
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{c.x, c.y, 60, 60, true, true, FrameIdOf("1_1", 100)}));
  EXPECT_EQ(state.FlyX, c.x);
  EXPECT_EQ(state.FlyY, c.y);
  EXPECT_EQ(state.BaseHeading, 3);
  EXPECT_EQ(state.Heading, 3);
  EXPECT_EQ(state.StepsLeft, 15);
  EXPECT_EQ(state.Opacity, 255);
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(form->Timer1.Interval(), 412);
  // Seeded once, before the first plan, from the clock and the process id.
  EXPECT_EQ(random.seeds, (std::vector<std::uint64_t>{MixSeed(platform.World.Clock, platform.World.Pid)}));
}

constexpr ShellTraits kWindowsLike = NullPlatform::WindowsLike;
constexpr ShellTraits kLinuxLike{};

INSTANTIATE_TEST_SUITE_P(Screens, StartUpTest,
                         ::testing::Values(StartUpCase{"windows", kWindowsLike, 1920, 1080, 960, 540},
                                           StartUpCase{"windows", kWindowsLike, 1365, 767, 682, 383},
                                           StartUpCase{"linux", kLinuxLike, 1920, 1080, 960, 540},
                                           StartUpCase{"linux", kLinuxLike, 1365, 767, 682, 383}),
                         test::CaseIndexName<StartUpCase>);

TEST_F(FormFixture, BeforeTheShowNothingIsPlannedAndTheTimerIsOff) {
  Form();
  EXPECT_EQ(state.Heading, 0);
  EXPECT_EQ(state.BaseHeading, 0);
  EXPECT_EQ(state.StepsLeft, 0);
  EXPECT_EQ(state.FrameNo, 1);
  EXPECT_EQ(state.FrameName, "1_1");
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_TRUE(platform.Seen.Calls.empty());
}

// A shell keeps each frame once and finds it by the id the draw carries:
// the same id must always come with the same pixels. (Two frames of the walk
// may look alike; they keep ids of their own.)
TEST_F(FormFixture, EveryDrawNamesItsFrameSoAShellNeedNotLookAtThePixels) {
  StartUp();
  for (int i = 0; i < 8; ++i) platform.FireTimer(*form);
  const std::vector<NullPlatform::Update>& u = platform.Seen.Updates;
  ASSERT_GE(u.size(), 8u);
  EXPECT_EQ(u[0].Frame, FrameIdOf("1_1", 100));
  for (std::size_t i = 0; i < u.size(); ++i) {
    EXPECT_NE(u[i].Frame, 0u);
    for (std::size_t j = 0; j < u.size(); ++j)
      if (u[i].Frame == u[j].Frame) {
        EXPECT_EQ(u[i].PixelsCopy, u[j].PixelsCopy) << i << " " << j;
      }
  }
}

TEST_F(FormFixture, TheFirstDrawShowsFrameOneOneOpaqueAtTheWindowsPlace) {
  random.Push({5});  // base 6: the first picture is still "1_1"
  Form().Show();
  ASSERT_EQ(platform.Seen.Updates.size(), 1u);
  const NullPlatform::Update& u = platform.Seen.Updates[0];
  EXPECT_EQ(u.X, 960);
  EXPECT_EQ(u.Y, 540);
  EXPECT_EQ(u.Width, 60);
  EXPECT_EQ(u.Height, 60);
  EXPECT_EQ(u.Frame, FrameIdOf("1_1", 100));
  EXPECT_EQ(u.Opacity, 255);
  Bitmap32 expected;
  ComposeFrame(platform.DecodePng(platform.FindFrame("1_1")), expected);
  EXPECT_EQ(platform.Seen.Updates[0].PixelsCopy, expected.Bits);
  EXPECT_TRUE(platform.Seen.Visible);
}

TEST_F(FormFixture, ShowRunsOnce) {
  StartUp();
  platform.Seen.Calls.clear();
  form->Show();
  EXPECT_TRUE(platform.Seen.Calls.empty());
}

TEST_F(FormFixture, AnAddedCopyStartsAtItsOwnPlaceInsideTheArea) {
  platform.World.Argument = "add";
  platform.World.Area = {0, 0, 1000, 800};
  // Place draws: x below 981 (-20..960), y below 781 (-20..760); then the plan.
  random.Push({0, 780, 0, 0, 1, 1, 0});
  Form().Show();
  EXPECT_EQ(state.FlyX, -20.0);
  EXPECT_EQ(state.FlyY, 760.0);
  EXPECT_EQ(platform.Seen.Left, -20);
  EXPECT_EQ(platform.Seen.Top, 760);
  EXPECT_EQ(std::vector<std::uint32_t>(random.asked.begin(), random.asked.begin() + 3),
            (std::vector<std::uint32_t>{981, 781, 8}));
  ASSERT_FALSE(platform.Seen.Updates.empty());
  EXPECT_EQ(platform.Seen.Updates[0].X, -20);
  EXPECT_EQ(platform.Seen.Updates[0].Y, 760);
}

TEST_F(FormFixture, OnlyTheExactArgumentAddMovesTheStart) {
  for (const char* arg : {"ADD", "Add", "add ", "-add", ""}) {
    SCOPED_TRACE(arg);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    p.World.Argument = arg;
    TfrmMain f(p, s, r);
    f.Show();
    EXPECT_EQ(s.FlyX, 960.0);
    EXPECT_EQ(s.FlyY, 540.0);
    EXPECT_EQ(r.asked.front(), 8u);  // the first draw is the plan's base
  }
}

// ---------------------------------------------------------------------------
// The tick

TEST_F(FormFixture, TheWindowStandsWhereThePreviousStepLed) {
  StartUp();  // heading 1 (-1.5, -3), 10 steps, fly at (960, 540)
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(form->Timer1.Interval(), 10);
  EXPECT_EQ(state.FrameName, "1_1");
  EXPECT_EQ(state.FrameNo, 2);
  EXPECT_EQ(state.FlyX, 958.5);
  EXPECT_EQ(state.FlyY, 537.0);
  EXPECT_EQ(platform.Seen.Updates.back().X, 960);  // first tick: still at the start
  EXPECT_EQ(platform.Seen.Updates.back().Y, 540);
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Updates.back().X, 958);  // 958.5 rounds to the even 958
  EXPECT_EQ(platform.Seen.Updates.back().Y, 537);
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Updates.back().X, 957);  // 957.0
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Updates.back().X, 956);  // 955.5 -> 956
  EXPECT_EQ(state.StepsLeft, 6);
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

TEST_F(FormFixture, AScaleChangeGrowsTheFlyInPlaceOnTheNextTick) {
  StartUp();  // fly at (960, 540), 60 x 60: its middle at (990, 570)
  platform.World.Scale = 2.0;
  platform.FireTimer(*form);
  // The window keeps its middle: (930, 510) + 60 is still (990, 570).
  EXPECT_EQ(platform.Seen.Updates.back().X, 930);
  EXPECT_EQ(platform.Seen.Updates.back().Y, 510);
  EXPECT_EQ(platform.Seen.Updates.back().Width, 120);
  EXPECT_EQ(state.FlyX, 930.0 - 3.0);  // and the step is the doubled one
  EXPECT_EQ(state.FlyY, 510.0 - 6.0);
  platform.World.Scale = 1.0;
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
  const std::vector<std::string> expected = {"Monitors", "StopTimer", "StartTimer(1)", "MoveWindow(-19,97)"};
  EXPECT_EQ(platform.Seen.Calls, expected);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_1", 100)) << "the picture stays as it was";
}

// A walking tick tells the shell of the window once: the draw carries the
// place the tick set, with the picture. Where the layered style is a step of
// its own (Windows) the draw takes it first, as every draw does.
TEST_F(FormFixture, AWalkingTickTellsTheShellOnce) {
  platform.World.Has.LayeredStyle = false;
  StartUp();
  platform.FireTimer(*form);  // the first tick restarts the timer at 10 ms
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"Monitors", "ShowFrame(1_2,958,537)"}));
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{958, 537, 60, 60, true, true, FrameIdOf("1_2", 100)}));
  platform.World.Has.LayeredStyle = true;
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"Monitors", "MakeLayered", "ShowFrame(1_3,957,534)"}));
}

TEST_F(FormFixture, AShrunkWorkAreaBringsTheFlyBackWithoutEverPushingItOut) {
  StartUp();
  state.FlyX = 1500;
  state.FlyY = 1000;
  platform.World.Area = {0, 0, 800, 600};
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

// ---------------------------------------------------------------------------
// Several monitors

// 1920 x 1080 (primary, a 40-pixel taskbar at the bottom) and 1280 x 1024
// to its right, tops aligned: below y = 1024 right of x = 1920 no monitor
// shows anything.
std::vector<Monitor> TwoMonitors() {
  return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false}};
}

TEST_F(FormFixture, StartsAtTheCentreOfThePrimaryMonitorWhereverItIs) {
  platform.World.MonitorList = {{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false},
                          {{0, 0, 1365, 767}, {0, 0, 1365, 727}, true}};
  StartUp();
  EXPECT_EQ(state.FlyX, 682.0);
  EXPECT_EQ(state.FlyY, 383.0);
  EXPECT_EQ(platform.Seen.Left, 682);

  NullPlatform p{NullPlatform::WindowsLike};
  FlyState s;
  test::ScriptedRandom r;
  p.World.MonitorList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false}, {{1920, 200, 3200, 1224}, {1920, 200, 3200, 1224}, true}};
  TfrmMain f(p, s, r);
  f.Show();
  EXPECT_EQ(s.FlyX, 2560.0) << "the primary's centre, not the first monitor's nor the root's";
  EXPECT_EQ(s.FlyY, 712.0);
}

TEST_F(FormFixture, AnAddedCopyMayStartOnAnyMonitor) {
  platform.World.Argument = "add";
  platform.World.MonitorList = TwoMonitors();
  // Room: 1901 x 1021 positions on the first, 1261 x 1005 on the second.
  const std::uint32_t first = 1901u * 1021u, second = 1261u * 1005u;
  random.Push({first + 5, 0, 1004});
  Form().Show();
  EXPECT_EQ(std::vector<std::uint32_t>(random.asked.begin(), random.asked.begin() + 3),
            (std::vector<std::uint32_t>{first + second, 1261, 1005}));
  EXPECT_EQ(state.FlyX, 1900.0);  // the second monitor's left edge less 20
  EXPECT_EQ(state.FlyY, 984.0);   // its bottom less 40
  EXPECT_EQ(platform.Seen.Left, 1900);
  EXPECT_EQ(platform.Seen.Top, 984);
}

TEST(SeveralMonitors, AWalkCrossesTheSeamButTheWindowNeverStandsInTheDeadStrip) {
  NullPlatform platform{NullPlatform::WindowsLike};
  platform.World.MonitorList = TwoMonitors();
  FlyState state;
  DefaultRandom random;  // seeded by the start-up from the shell's fixed clock
  TfrmMain form(platform, state, random);
  form.Show();
  bool crossed = false;
  std::size_t draws = 0;
  for (int i = 0; i < 40000; ++i) {
    platform.FireTimer(form);
    ASSERT_TRUE(InsideRegion(platform.Seen.Left, platform.Seen.Top, TwoMonitors())) << platform.Seen.Left << "," << platform.Seen.Top;
    if (platform.Seen.Left + 30 >= 1920) crossed = true;
    draws += platform.Seen.Updates.size();
    platform.Seen.Updates.clear();  // the shell keeps a copy of every frame drawn
    platform.Seen.Calls.clear();
  }
  EXPECT_TRUE(crossed);
  EXPECT_GT(draws, 10000u);
}

TEST_F(FormFixture, AFlyLeftOutsideEveryWorkAreaComesBackAtOnce) {
  platform.World.MonitorList = TwoMonitors();
  StartUp();
  state.FlyX = 2800;  // far right on the second monitor
  state.FlyY = 500;
  PlaceWindow(2800, 500);
  // Each change comes between two ticks.
  const auto screensChange = [&](std::optional<std::vector<Monitor>> monitors) {
    platform.Loop.Queue(NullEvent::Screens(std::move(monitors)));
    platform.RunFor(*form, 0);
  };
  // The second monitor is unplugged.
  screensChange(std::vector<Monitor>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
  EXPECT_EQ(state.FlyX, 1880.0);
  EXPECT_EQ(state.FlyY, 500.0);
  EXPECT_EQ(platform.Seen.Left, 1880);
  EXPECT_EQ(platform.Seen.Top, 500);

  // A change that leaves the fly partly inside moves nothing: the nudges walk it.
  state.FlyX = 1870;
  PlaceWindow(1870, 500);
  const NullWindow window = platform.Seen.Window();
  screensChange(std::nullopt);
  EXPECT_EQ(state.FlyX, 1870.0);
  EXPECT_EQ(platform.Seen.Window(), window);

  // The window, a step behind, is lost while the fly is not (a run just
  // ended, the next tick seconds away): the window goes to the fly.
  state.FlyX = 1877.5;  // body from 1897.5: inside
  PlaceWindow(1880, 500);  // body from 1900: lost once the right edge is 1900
  screensChange(std::vector<Monitor>{{{0, 0, 1900, 1080}, {0, 0, 1900, 1040}, true}});
  EXPECT_EQ(state.FlyX, 1877.5);
  EXPECT_EQ(platform.Seen.Left, 1878);
  EXPECT_EQ(platform.Seen.Top, 500);
  EXPECT_EQ(platform.Loop.Ticks, 0) << "all of it between two ticks";
}

TEST_F(FormFixture, ATickFindingTheFlyOutsideEveryWorkAreaBringsItBackBeforeTheWindowMoves) {
  StartUp();  // heading 1: (-1.5, -3)
  state.FlyX = 2500;
  state.FlyY = 300;
  platform.World.Area = {0, 0, 1000, 800};
  platform.World.ScreenW = 1000;
  platform.World.ScreenH = 800;
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  // The window stands at the nearest place inside; the step is taken from there.
  EXPECT_EQ(platform.Seen.Left, 960);
  EXPECT_EQ(platform.Seen.Top, 300);
  EXPECT_EQ(state.FlyX, 958.5);
  EXPECT_EQ(state.FlyY, 297.0);
}

TEST_F(FormFixture, ANudgeThatWouldLeaveTheFlyOverTheDeadStripKeepsItWhereItStood) {
  platform.World.MonitorList = TwoMonitors();
  StartUp();
  // Across the seam, body 1905..1925 by 1002..1022, its centre on the first
  // monitor. Heading 5 (+2, +3) takes its right part below the second
  // monitor's bottom (1024). Nudged toward the first monitor (3 left) that
  // part would still hang below 1024, so the fly stays where it stood.
  state.Heading = 5;
  state.FlyX = 1885;
  state.FlyY = 982;
  state.StepsLeft = 50;
  random.Push({0, 0, 1, 1, 0});
  const std::size_t updates = platform.Seen.Updates.size();
  platform.FireTimer(*form);
  EXPECT_EQ(state.FlyX, 1885.0);
  EXPECT_EQ(state.FlyY, 982.0);
  EXPECT_EQ(platform.Seen.Updates.size(), updates);

  // Nudged toward the second monitor instead when it stood on that one.
  state.Heading = 5;
  state.FlyX = 1895;
  state.FlyY = 982;
  random.Push({0, 0, 1, 1, 0});
  form->Timer1.SetInterval(RunTickInterval);
  platform.FireTimer(*form);
  EXPECT_EQ(state.FlyX, 1897.0 + 3.0);  // pulled right, off the seam
  EXPECT_EQ(state.FlyY, 985.0 - 3.0);
}

TEST_F(FormFixture, At200PercentOnTwoMonitorsTheDoubledBodyKeepsToTheWorkAreas) {
  platform.World.Scale = 2.0;
  platform.World.MonitorList = TwoMonitors();
  StartUp();
  // Heading 3 steps (+6, -4) at 200 %. The body is 40..80 in the window, so
  // the window may stand as far right as 3200 - 80 = 3120 (3160 at 100 %).
  state.Heading = 3;
  state.FlyX = 3116;
  state.FlyY = 500;
  state.StepsLeft = 50;
  random.Push({0, 0, 1, 1, 0});
  const std::size_t updates = platform.Seen.Updates.size();
  platform.FireTimer(*form);
  EXPECT_EQ(state.FlyX, 3122.0 - 6.0);  // nudged back by the doubled 3
  EXPECT_EQ(state.FlyY, 496.0);
  EXPECT_EQ(platform.Seen.Updates.size(), updates);

  // The second monitor is unplugged: the fly comes back to the first one's
  // right edge less 80, not less 40.
  state.FlyX = 2800;
  PlaceWindow(2800, form->Top());
  platform.World.MonitorList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
  form->ScreensChanged();
  EXPECT_EQ(state.FlyX, 1840.0);
  EXPECT_EQ(platform.Seen.Left, 1840);
}

TEST_F(FormFixture, AnAddedCopyAt200PercentOnTwoMonitorsDrawsFromTheDoubledRoom) {
  platform.World.Argument = "add";
  platform.World.Scale = 2.0;
  platform.World.MonitorList = TwoMonitors();
  // Room: -40..1840 by -40..960 on the first (1881 x 1001), 1880..3120 by
  // -40..944 on the second (1241 x 985).
  const std::uint32_t first = 1881u * 1001u, second = 1241u * 985u;
  random.Push({first + 5, 0, 984});
  Form().Show();
  EXPECT_EQ(std::vector<std::uint32_t>(random.asked.begin(), random.asked.begin() + 3),
            (std::vector<std::uint32_t>{first + second, 1241, 985}));
  EXPECT_EQ(state.FlyX, 1880.0);  // the second monitor's left edge less 40
  EXPECT_EQ(state.FlyY, 944.0);   // its bottom less 80
}

// ---------------------------------------------------------------------------
// Close

TEST_F(FormFixture, DoubleClickAndExitSaveThenEnd) {
  for (const char* how : {"double-click", "Exit"}) {
    SCOPED_TRACE(how);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    TfrmMain f(p, s, r);
    f.Show();
    p.Seen.Calls.clear();
    if (std::string(how) == "Exit") {
      p.World.MenuChoice = "pmiExit";
      f.ContextMenu(10, 10);
    } else {
      f.DoubleClicked();
    }
    EXPECT_TRUE(p.Seen.Terminated);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.Timer1.Enabled());
    ASSERT_NE(p.Store.Find("OnTop"), nullptr);
    EXPECT_EQ(p.Store.Find("OnTop")->Number, 1u);
    EXPECT_EQ(p.Store.Find("Startup")->Number, 1u);
    EXPECT_EQ(p.Store.LogonEntry, "\"/opt/wingabout/wingabout\"");
    EXPECT_EQ(p.Seen.Calls.back(), "Terminate");
    EXPECT_TRUE(p.Seen.ErrorReports.empty());
  }
}

TEST_F(FormFixture, NoTickRunsAfterTheClose) {
  StartUp();
  form->Close();
  platform.Seen.Calls.clear();
  form->TimerFired();
  EXPECT_TRUE(platform.Seen.Calls.empty());
}

TEST_F(FormFixture, ASaveThatFailsIsReportedAndTheCloseGoesOn) {
  StartUp();
  platform.Store.FailWrites = {"OnTop"};
  form->Close();
  ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Text, "Failed to set data for 'OnTop'");
  EXPECT_EQ(platform.Seen.ErrorReports[0].Title, "wingabout");
  EXPECT_TRUE(platform.Seen.Terminated);
  EXPECT_FALSE(platform.Store.LogonEntry.has_value()) << "the save stops at the failed write";
  EXPECT_EQ(platform.Store.OpenCount, platform.Store.CloseCount);
}

TEST_F(FormFixture, ACloseRequestDuringTheFailureReportIsNotNested) {
  StartUp();
  platform.Store.FailLogonWrite = true;
  int nested = 0;
  platform.World.WhileModal = [&] {
    ++nested;
    form->DoubleClicked();
  };
  form->Close();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "Terminate"), 1);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Text, "Failed to set data for 'Wingabout'");
}

TEST_F(FormFixture, AFailedSaveAtTheSessionsEndIsLoggedNotShown) {
  struct Case {
    TCloseReason reason;
    std::size_t boxes, logged;
  };
  for (const Case c : {Case{TCloseReason::crUser, 1, 0}, Case{TCloseReason::crSession, 0, 1}}) {
    SCOPED_TRACE(c.reason == TCloseReason::crUser ? "user" : "session");
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    TfrmMain f(p, s, r);
    f.Show();
    p.Store.FailWrites = {"Startup"};
    f.Close(c.reason);
    EXPECT_EQ(p.Seen.ErrorReports.size(), c.boxes);
    ASSERT_EQ(p.Seen.Logged.size(), c.logged);
    if (c.logged) {
      EXPECT_EQ(p.Seen.Logged[0].Title, "wingabout");
      EXPECT_EQ(p.Seen.Logged[0].Text, "Failed to set data for 'Startup'");
    }
    EXPECT_TRUE(p.Seen.Terminated);
    EXPECT_TRUE(f.Closed());
  }
}

TEST_F(FormFixture, TheSessionsQuestionSavesAndTheFlyWalksOn) {
  StartUp();
  platform.Store.FailLogonWrite = true;
  EXPECT_TRUE(form->QueryEndSession());
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 1u);
  ASSERT_EQ(platform.Seen.Logged.size(), 1u) << "no box while the session ends";
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
  EXPECT_FALSE(platform.Seen.Terminated);
  EXPECT_TRUE(form->Timer1.Enabled());
  // A cancelled log-off: the fly goes on, and a later user close reports again.
  platform.FireTimer(*form);
  form->DoubleClicked();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_TRUE(platform.Seen.Terminated);
}

TEST_F(FormFixture, TheSessionEndingDuringAUsersReportEndsWithThatClose) {
  StartUp();
  platform.Store.FailWrites = {"OnTop"};
  platform.World.WhileModal = [&] { form->Close(TCloseReason::crSession); };
  form->Close();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "Terminate"), 1);
}

// ---------------------------------------------------------------------------
// Draw failures and the dispatch of errors

TEST_F(FormFixture, ALayeredStyleFailureShowsTheTrimmedSystemTextAndTheDrawGoesOn) {
  platform.World.FailLayered = true;
  platform.World.ErrorText = "Access is denied. \r\n";
  StartUp();
  ASSERT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Messages[0].Text, "Access is denied");
  EXPECT_EQ(platform.Seen.Messages[0].Title, "wingabout");
  EXPECT_EQ(platform.Seen.Updates.size(), 1u) << "the update still runs";
}

// Where the style is a step of its own (Windows) it is told before the frame
// is made, and a frame that then cannot load is told after it; where the
// window is made with it (X11, Wayland) a refusal comes back with a show, so
// a frame that cannot load (no show) is all there is to tell, and a good
// frame brings the refusal, the picture still tried.
TEST_F(FormFixture, ALayeredStyleFailureIsToldBeforeAFrameThatCannotBeLoaded) {
  for (const bool ownStep : {true, false}) {
    SCOPED_TRACE(ownStep ? "the style a step of its own" : "the window made with it");
    NullPlatform p{NullPlatform::WindowsLike};
    p.World.Has.LayeredStyle = ownStep;
    FlyState s;
    test::ScriptedRandom r;
    r.Push({0, 0, 1, 1, 99});
    TfrmMain f(p, s, r);
    f.Show();
    p.FireTimer(f);  // the first tick restarts the timer at 10 ms
    p.World.FailLayered = true;
    p.World.ErrorText = "Access is denied.";
    p.World.FrameOverrides[FrameNameOf(s.Heading, s.FrameNo)] = {1, 2, 3};  // the next tick's frame
    p.Seen.Calls.clear();
    p.FireTimer(f);
    std::vector<std::string> boxes;
    for (const std::string& call : p.Seen.Calls)
      if (call.rfind("Show", 0) == 0 && call.find("Frame") == std::string::npos) boxes.push_back(call.substr(0, call.find('(')));
    if (ownStep)
      EXPECT_EQ(boxes, (std::vector<std::string>{"ShowMessage", "ShowErrorReport"}));
    else
      EXPECT_EQ(boxes, (std::vector<std::string>{"ShowErrorReport"})) << "no window to refuse without a frame";
    if (ownStep) continue;
    p.World.FrameOverrides.clear();
    const std::size_t shows = p.Seen.Updates.size();
    p.FireTimer(f);
    ASSERT_EQ(p.Seen.Messages.size(), 1u) << "the refusal, once a show is made";
    EXPECT_EQ(p.Seen.Messages[0].Text, "Access is denied");
    EXPECT_EQ(p.Seen.Updates.size(), shows + 1) << "the picture is still tried";
  }
}

// A shell that keeps what it was shown (X11's pixmaps, Wayland's buffers) gets
// each frame's pixels once; the fly keeps none of them, and a shell that let
// a frame go gets it again.
TEST_F(FormFixture, AShellThatKeepsFramesGetsEachFramesPixelsOnce) {
  platform.World.Has = {.KeepsFrames = true};
  StartUp();
  for (int i = 0; i < 7; ++i) platform.FireTimer(*form);  // 1_1 again, 1_2 .. 1_6, 1_1
  ASSERT_EQ(platform.Seen.Updates.size(), 8u);
  std::set<std::uint32_t> seen;
  for (const NullPlatform::Update& u : platform.Seen.Updates) {
    const bool first = seen.insert(u.Frame).second;
    EXPECT_EQ(u.PixelsCopy.size(), first ? 60u * 60u * 4u : 0u) << "frame " << u.Frame << (first ? " first" : " again");
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_1", 100));
  EXPECT_EQ(state.FrameBitmap->Bits.capacity(), 0u) << "no copy of ours";
  EXPECT_EQ(state.Frames.Compositions(), 6);

  platform.Seen.Held.clear();  // the shell let its frames go
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"Monitors", "ShowFrame(1_2,950,519)", "ShowFrame(1_2,950,519)"}));
  EXPECT_EQ(platform.Seen.Updates.back().PixelsCopy.size(), 60u * 60u * 4u);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_2", 100));
  EXPECT_TRUE(platform.Seen.Messages.empty()) << "nothing failed";
  EXPECT_EQ(state.Frames.Compositions(), 7);
}

TEST_F(FormFixture, AFailedUpdateIsReportedOnceUntilADrawSucceeds) {
  platform.World.FailUpdate = true;
  StartUp();
  for (int i = 0; i < 5; ++i) platform.FireTimer(*form);
  ASSERT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Messages[0].Text, "No!!!!!");
  EXPECT_EQ(platform.Seen.Updates.size(), 6u) << "every draw still tries";
  platform.World.FailUpdate = false;
  platform.FireTimer(*form);
  platform.World.FailUpdate = true;
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Messages.size(), 2u) << "after a good draw the failure is news again";
}

TEST_F(FormFixture, TicksThatFallDueWhileAReportIsOpenAreDropped) {
  platform.World.FailUpdate = true;
  StartUp();
  platform.World.FailUpdate = false;
  platform.Seen.Messages.clear();
  platform.World.FailUpdate = true;
  state.StepsLeft = 50;
  form->MouseMoved(0, 0, 0);
  state.HoverTicks = 0;
  // A good draw re-arms the report; the next failure opens a box inside which
  // the nested loop delivers ticks.
  platform.World.FailUpdate = false;
  platform.FireTimer(*form);
  platform.World.FailUpdate = true;
  int delivered = 0;
  platform.World.WhileModal = [&] {
    for (int i = 0; i < 3; ++i, ++delivered) platform.FireTimer(*form);
  };
  const double x = state.FlyX;
  const std::size_t updates = platform.Seen.Updates.size();
  platform.FireTimer(*form);
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Updates.size(), updates + 1) << "no draw inside the open report";
  EXPECT_EQ(state.FlyX, x + HeadingStep(state.Heading).Dx);
}

// The menu holds the pointer and the keyboard: a box opened under it could
// never be answered, and the desktop would be stuck with both.
TEST_F(FormFixture, AReportThatComesUpWhileTheMenuIsOpenClosesTheMenuFirst) {
  struct Case {
    const char* what;
    void (*fault)(NullPlatform&);
    bool isError;
  };
  const Case cases[] = {
      {"a tick's draw fails", [](NullPlatform& p) { p.World.FailUpdate = true; }, false},
      {"a tick raises", [](NullPlatform& p) { p.World.FrameOverrides["1_2"] = {1, 2, 3}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r({0, 0, 1, 1, 99});
    TfrmMain f(p, s, r);
    f.Show();
    c.fault(p);
    p.World.MenuChoice = "pmiExit";  // what the user was about to pick
    p.World.WhileMenuOpen = [&] {
      for (int i = 0; i < 3; ++i) p.FireTimer(f);
    };
    bool menuOpenUnderBox = false;
    p.World.WhileModal = [&] { menuOpenUnderBox = menuOpenUnderBox || p.Seen.MenuOpen; };
    f.ContextMenu(10, 10);
    EXPECT_NE(std::find(p.Seen.Calls.begin(), p.Seen.Calls.end(), "DismissMenu"), p.Seen.Calls.end());
    EXPECT_FALSE(menuOpenUnderBox);
    EXPECT_EQ((c.isError ? p.Seen.ErrorReports : p.Seen.Messages).size(), 1u) << "one box, once the menu is gone";
    EXPECT_FALSE(p.Seen.Terminated) << "a dismissed menu picks nothing";
  }
}

TEST_F(FormFixture, AFrameThatCannotBeLoadedIsReportedAndTheFlyGoesOn) {
  StartUp();
  platform.World.FrameOverrides["1_2"] = {1, 2, 3};
  platform.FireTimer(*form);
  platform.FireTimer(*form);  // "1_2" fails to decode
  ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Title, "wingabout");
  EXPECT_EQ(state.StepsLeft, 9) << "the tick ended at the draw";
  EXPECT_TRUE(form->Timer1.Enabled());
  platform.FireTimer(*form);
  EXPECT_EQ(state.StepsLeft, 8);
}

TEST_F(FormFixture, AStartUpThatFailsShowsTheWindowPlainly) {
  platform.World.FrameOverrides["1_1"] = {0};
  StartUp();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.Calls.back(), "ShowWindow");
  EXPECT_TRUE(form->Timer1.Enabled()) << "the plan was made before the draw";
}

TEST_F(FormFixture, MouseButtonsAloneDoNothing) {
  StartUp();
  const FlyState before = state;
  platform.Seen.Calls.clear();
  form->MousePressed(TMouseButton::mbLeft, 0, 3, 3);
  form->MouseReleased(TMouseButton::mbLeft, 0, 3, 3);
  EXPECT_TRUE(platform.Seen.Calls.empty());
  EXPECT_EQ(state.FlyX, before.FlyX);
  EXPECT_EQ(state.HoverTicks, 0);
}

}  // namespace
}  // namespace wingabout
