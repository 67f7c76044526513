// The form on the null shell: the start-up's order and the first tick.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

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

}  // namespace
}  // namespace wingabout
