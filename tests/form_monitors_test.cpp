// The form on the null shell: several monitors.
#include <gtest/gtest.h>

#include <vector>

#include "behaviour/region.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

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
  StartUp();  // heading 1: (-1.5, -3), on 1920 x 1080
  state.FlyX = 2500;
  state.FlyY = 300;
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  // The window stands at the nearest place inside; the step is taken from there.
  EXPECT_EQ(platform.Seen.Left, 1880);
  EXPECT_EQ(platform.Seen.Top, 300);
  EXPECT_EQ(state.FlyX, 1878.5);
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

}  // namespace
}  // namespace wingabout
