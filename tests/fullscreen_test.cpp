// The fly behind a full-screen window: it hides at once, stops its clock, and
// comes back where it was, in the middle of its run, once the window goes.
// The HideInFullScreen setting turns that off.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "behaviour/fullscreen.h"
#include "behaviour/movement.h"
#include "settings/settings.h"
#include "sprite/frame_cache.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

// What the walk is in the middle of, to see that hiding loses none of it.
struct RunState {
  // The walk keeps its position as doubles and the comparison is exact, so even a shift of a
  // fraction of a pixel while hidden shows up as a difference.
  double FlyX, FlyY;
  std::int32_t Heading, BaseHeading, StepsLeft, FrameNo, HoverTicks;
  std::string FrameName;
  int Left, Top, Interval;
  friend bool operator==(const RunState&, const RunState&) = default;
};

// The values come from three places: the walk from the state, the window's corner from what the
// platform was last given, and the interval from the form's timer. A match therefore means that
// none of the three moved.
RunState Snapshot(const FlyState& s, const NullPlatform& p, const TfrmMain& f) {
  return {s.FlyX,       s.FlyY,      s.Heading, s.BaseHeading, s.StepsLeft, s.FrameNo,
          s.HoverTicks, s.FrameName, p.Seen.Left,    p.Seen.Top,         f.Timer1.Interval()};
}

// A form that has walked four steps into a run of ten.
struct WalkingFly : FormFixture {
  void SetUp() override {
    StartUp();
    // Ticks are fired by hand here, without running the loop's clock, so Loop.Ticks still stands
    // at 0 when a test begins.
    for (int i = 0; i < 4; ++i) platform.FireTimer(*form);
    // Ten steps less four leaves six. A fatal failure in SetUp keeps the test body from running,
    // so the tests can rely on a visible fly in mid-run.
    ASSERT_EQ(state.StepsLeft, 6);
    ASSERT_TRUE(platform.Seen.Visible);
  }
};

TEST_F(WalkingFly, HidesAtOnceAndNeitherDrawsNorTicksWhileHidden) {
  const RunState before = Snapshot(state, platform, *form);
  // A copy of the window with just its Shown flag cleared. Comparing whole windows against it also
  // catches a change of place, size or picture.
  NullWindow hidden = platform.Seen.Window();
  hidden.Shown = false;
  platform.SetFullScreen(*form, true);
  EXPECT_EQ(platform.Seen.Window(), hidden) << "taken off the screen where it stood, its picture kept";
  EXPECT_FALSE(platform.Seen.TimerRunning);
  EXPECT_TRUE(form->HiddenForFullScreen());

  // A tick already on its way when the timer stopped changes nothing, and
  // no more come.
  const std::size_t updates = platform.Seen.Updates.size();
  // Called on the form directly, since the platform's timer is already stopped and would not
  // deliver it.
  form->TimerFired();
  platform.RunFor(*form, 5000);
  EXPECT_EQ(platform.Loop.Ticks, 0);
  EXPECT_EQ(platform.Seen.Updates.size(), updates);
  EXPECT_EQ(platform.Seen.Window(), hidden);
  // The mouse cannot reach a hidden window; a move reported anyway holds
  // the fly once it is back, as it would have before.
  form->MouseMoved(0, 30, 30);
  EXPECT_EQ(platform.Seen.Window(), hidden);
  // HoverTicks is the one value the reported mouse move may change, so it is put back before the
  // rest is compared.
  state.HoverTicks = before.HoverTicks;
  EXPECT_EQ(Snapshot(state, platform, *form), before);
}

TEST_F(WalkingFly, ComesBackWhereItWasAndWalksOnInTheSameRun) {
  const RunState before = Snapshot(state, platform, *form);
  platform.SetFullScreen(*form, true);
  // Drops the calls made by starting and hiding, so the list below holds the return alone.
  platform.Seen.Calls.clear();
  platform.SetFullScreen(*form, false);
  const std::string frame =
      "ShowFrame(" + before.FrameName + "," + std::to_string(before.Left) + "," + std::to_string(before.Top) + ")";
  // The order matters: the picture is in place before the window is shown, and the clock starts
  // last. The exact list also rules out a repeat of the opening animation.
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"MakeLayered", frame, "ShowWindow", "StartTimer(10)"}));
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_FALSE(form->HiddenForFullScreen());
  EXPECT_EQ(platform.Seen.Updates.back().Opacity, 255);
  EXPECT_EQ(Snapshot(state, platform, *form), before);

  platform.FireTimer(*form);
  // Six steps were left before hiding, and this tick takes one, giving 5. A new run would have
  // drawn a new count and perhaps a new heading.
  EXPECT_EQ(state.StepsLeft, 5);
  EXPECT_EQ(state.Heading, before.Heading);
  // The tick draws the picture numbered by the FrameNo held before hiding, so no picture of the
  // walk is skipped or repeated.
  EXPECT_EQ(state.FrameName, FrameNameOf(before.Heading, before.FrameNo));
}

TEST_F(WalkingFly, RepeatedReportsOfTheSameStateDoNothing) {
  const Rect screen{0, 0, 1920, 1080};
  form->FullScreenWindow(std::nullopt);
  form->FullScreenWindow(std::nullopt);
  platform.Seen.Calls.clear();
  form->FullScreenWindow(screen);
  form->FullScreenWindow(screen);
  // Two reports give a single stop and a single hide, with the timer stopped before the window
  // goes.
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"StopTimer", "HideWindow"}));
  platform.Seen.Calls.clear();
  form->FullScreenWindow(std::nullopt);
  form->FullScreenWindow(std::nullopt);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "ShowWindow"), 1);
}

// The fly decides whether a full-screen window covers it, from where the
// window stands and where the fly's window is: on another monitor it walks
// on, and the step that carries it onto that monitor hides it.
TEST_F(FormFixture, AFullScreenWindowOnAnotherMonitorHidesTheFlyOnlyOnceItStepsOnto) {
  // The two monitors share the edge x = 1920; the walk below crosses it from left to right.
  platform.World.MonitorList = std::vector<Monitor>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                                              {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false}};
  StartUp();
  // More steps than the loop below can use, so the run cannot end and pick another heading before
  // the seam is reached.
  state.StepsLeft = 100;
  state.Heading = 3;  // east, one pixel a tick
  platform.World.FullScreenArea = Rect{1920, 0, 3840, 1080};
  platform.SetFullScreen(*form, true);
  EXPECT_FALSE(form->HiddenForFullScreen()) << "the window is on the other monitor";
  // Put the window's middle one step short of the seam, then walk.
  PlaceWindow(1920 - 30 - 2, form->Top());
  // The walk goes on from FlyX, not from the window, so it must be moved too. The window's left is
  // 1888 and its middle 1918; FlyX becomes 1889. The middle reaches 1920, the second monitor's
  // first column, when the left is 1890.
  state.FlyX = platform.Seen.Left + 1;
  int steps = 0;
  // The limit of ten ticks turns a fly that never hides into a failed check instead of an endless
  // loop.
  while (!form->HiddenForFullScreen() && steps < 10) {
    platform.FireTimer(*form);
    ++steps;
  }
  EXPECT_TRUE(form->HiddenForFullScreen());
  EXPECT_GE(platform.Seen.Left + 30, 1920) << "hidden once its middle crossed the seam, not before";
  EXPECT_FALSE(platform.Seen.TimerRunning);
  platform.SetFullScreen(*form, false);
  EXPECT_TRUE(platform.Seen.Visible);
}

TEST_F(WalkingFly, AFlyClosedWhileHiddenSavesAndEndsWithoutShowing) {
  platform.SetFullScreen(*form, true);
  platform.Seen.Calls.clear();
  form->Close();
  EXPECT_TRUE(platform.Seen.Terminated);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "ShowWindow"), 0);
  // A late report that the window has gone must not show a closed fly again or restart its clock.
  platform.SetFullScreen(*form, false);  // the window going after the close
  EXPECT_FALSE(platform.Seen.Visible);
  EXPECT_FALSE(platform.Seen.TimerRunning);
  // Fatal on a missing value, because the next line dereferences the pointer.
  ASSERT_NE(platform.Store.Find("HideInFullScreen"), nullptr);
  EXPECT_EQ(platform.Store.Find("HideInFullScreen")->Number, 1u);
}

TEST_F(FormFixture, AFlyStartedBehindAFullScreenWindowFirstAppearsWhenItGoes) {
  // Set before StartUp, so the fly is covered from its very first moment.
  platform.World.FullScreen = true;
  StartUp();  // a first rest of 100 ms
  EXPECT_FALSE(platform.Seen.Window().Shown);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "AnimateShow(500)"), 0);
  // The window goes at the last millisecond of the run below, which leaves no time for a tick
  // after the fly appears.
  platform.Loop.QueueAt(5000, NullEvent::FullScreen(false));
  platform.RunFor(*form, 5000);
  EXPECT_EQ(platform.Loop.Ticks, 0) << "no tick while it was hidden";
  // 960, 540 is half of 1920 by 1080, and it is the corner of the 60 by 60 window that stands
  // there, not its middle.
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{960, 540, 60, 60, true, true, FrameIdOf("1_1", 100)}))
      << "at the centre where it was planned, with its first picture";
  // The first run's rest starts afresh.
  platform.RunFor(*form, 99);
  // The 5000 ms spent hidden do not count towards the 100 ms rest: 99 ms after appearing there is
  // still no tick, and the next millisecond brings it.
  EXPECT_EQ(platform.Loop.Ticks, 0);
  platform.RunFor(*form, 1);
  EXPECT_EQ(platform.Loop.Ticks, 1);
}

struct SettingCase {
  const char* what;
  // Empty means the store has no such value at all, which differs from a stored 0.
  std::optional<NullSettings::Value> stored;
  bool hides;
  std::vector<std::string> reports;
  // The close writes the setting as 0 or 1, so a stored 7 comes back as 1.
  std::uint32_t savedAs;
};

class HideInFullScreenSetting : public FormFixture, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(HideInFullScreenSetting, DecidesWhetherTheFlyHidesAndIsWrittenBackAtTheClose) {
  const SettingCase& c = GetParam();
  // Must be in the store before StartUp, which reads the settings.
  if (c.stored) platform.Store.Values["HideInFullScreen"] = *c.stored;
  StartUp();
  EXPECT_EQ(form->HideInFullScreen, c.hides);
  // With the setting off nothing is watched, so nothing can wake the fly.
  EXPECT_EQ(platform.Seen.WatchingFullScreen, c.hides);
  std::vector<std::string> reports;
  for (const auto& r : platform.Seen.ErrorReports) reports.push_back(r.Text);
  EXPECT_EQ(reports, c.reports);

  // Given straight to the form, so the report arrives even when the setting is off and the
  // platform watches nothing. The form itself has to ignore it then.
  form->FullScreenWindow(Rect{0, 0, 1920, 1080});
  EXPECT_EQ(platform.Seen.Visible, !c.hides);
  EXPECT_EQ(platform.Seen.TimerRunning, !c.hides);
  EXPECT_EQ(form->pmiOnTop.Checked, true);  // the other settings are untouched
  form->FullScreenWindow(std::nullopt);
  EXPECT_TRUE(platform.Seen.Visible);

  form->Close();
  const NullSettings::Value* saved = platform.Store.Find("HideInFullScreen");
  ASSERT_NE(saved, nullptr);
  // A text value that was refused at the start is replaced by a number here, so it is not reported
  // again at the next start.
  EXPECT_TRUE(saved->IsNumber);
  EXPECT_EQ(saved->Number, c.savedAs);
}

// Both text cases leave the setting on and are saved as 1; they differ in the error reported,
// which depends on the length of the text.
INSTANTIATE_TEST_SUITE_P(
    Values, HideInFullScreenSetting,
    ::testing::Values(
        SettingCase{"absent: on", std::nullopt, true, {}, 1},
        SettingCase{"0: off", NullSettings::Value{true, 0, {}}, false, {}, 0},
        SettingCase{"any non-zero: on", NullSettings::Value{true, 7, {}}, true, {}, 1},
        SettingCase{"short text: reported, stays on", NullSettings::Value{false, 0, "x"}, true,
                    {"Invalid data type for 'HideInFullScreen'"}, 1},
        SettingCase{"long text: reported, stays on", NullSettings::Value{false, 0, "never"}, true,
                    {"Failed to get data for 'HideInFullScreen'"}, 1}),
    test::CaseIndexName<SettingCase>);

TEST_F(FormFixture, TheSettingIsReadWhateverTheCaseOfItsName) {
  // The stored 0 is the opposite of the default, so a false below can come only from this entry
  // having been found.
  platform.Store.Values["hideinfullscreen"] = {true, 0, {}};
  StartUp();
  EXPECT_FALSE(form->HideInFullScreen);
}

TEST_F(FormFixture, ARefusedWriteOfTheSettingIsReportedByName) {
  StartUp();
  platform.Store.FailWrites = {"HideInFullScreen"};
  // Caught by hand rather than with EXPECT_THROW, so that the message can be checked as well.
  try {
    form->SaveSettings();
    ADD_FAILURE() << "no error raised";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'HideInFullScreen'");
  }
  // The two settings before it were written.
  EXPECT_NE(platform.Store.Find("OnTop"), nullptr);
  EXPECT_NE(platform.Store.Find("Startup"), nullptr);
}

TEST_F(WalkingFly, TheSettingReadAfreshTakesEffectAtOnce) {
  platform.SetFullScreen(*form, true);
  ASSERT_TRUE(form->HiddenForFullScreen());
  form->HideInFullScreen = false;
  // Changing the field does nothing visible by itself; this call applies it. The full-screen
  // window stays throughout the test, so both changes come from the setting alone.
  form->FollowFullScreen();
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_TRUE(platform.Seen.TimerRunning);
  form->HideInFullScreen = true;
  form->FollowFullScreen();
  EXPECT_FALSE(platform.Seen.Visible);
  EXPECT_FALSE(platform.Seen.TimerRunning);
}

TEST_F(FormFixture, ASettingTurnedOnLaterStartsTheWatch) {
  platform.Store.SetNumber("HideInFullScreen", 0);
  platform.World.FullScreen = true;
  StartUp();
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_FALSE(platform.Seen.WatchingFullScreen);
  form->HideInFullScreen = true;
  // One call both starts the watch and hides the fly, because the full-screen window was there
  // before the watch began.
  form->FollowFullScreen();
  EXPECT_TRUE(platform.Seen.WatchingFullScreen);
  EXPECT_FALSE(platform.Seen.Visible);
}

TEST(FullScreenCoversFly, TheMonitorThatHoldsTheFlysMiddleDecides) {
  struct Case {
    const char* what;
    Rect area, fly;
    bool covers;
  };
  // The right monitor is 56 rows shorter than the left, which leaves a strip below it that belongs
  // to no monitor.
  const Rect left{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
  // The middle is halfway between opposite edges: 1880 to 1940 gives 1910, left of the seam, and
  // 1900 to 1960 gives 1930, right of it. Left and top edges count as inside, right and bottom as
  // outside, so a middle of exactly 1920 belongs to the right monitor alone.
  const Case cases[] = {
      {"in the middle of it", left, {930, 510, 990, 570}, true},
      {"on the other monitor", right, {930, 510, 990, 570}, false},
      {"across the seam, middle on the left", right, {1880, 500, 1940, 560}, false},
      {"across the seam, middle on the right", right, {1900, 500, 1960, 560}, true},
      {"middle on the left edge: inside", left, {-30, 100, 30, 160}, true},
      {"middle on the right edge: outside", left, {1890, 100, 1950, 160}, false},
      {"middle on the bottom edge: outside", left, {100, 1050, 160, 1110}, false},
      {"under the other monitor, in no monitor", right, {2000, 1040, 2060, 1100}, false},
      {"monitor left of the origin", {-1280, 0, 0, 1024}, {-700, 300, -640, 360}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FullScreenCoversFly(c.area, c.fly), c.covers);
  }
}

TEST(PopupMenuWithFullScreenSetting, KeepsItsSixItems) {
  const TPopupMenu menu = BuildPopupMenu();
  int items = 0;
  for (const TMenuItem& item : menu.Items)
    if (item.Visible && !item.IsSeparator()) ++items;
  EXPECT_EQ(items, 6);
  // The count would still be six if a new item had taken the place of an old one, so the name is
  // looked up too.
  EXPECT_EQ(menu.Find("pmiHideInFullScreen"), nullptr);
}

}  // namespace
}  // namespace wingabout
