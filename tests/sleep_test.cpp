// The fly asleep while nobody can see the screen (its saver, a lock, the
// display off, another session on the seat): hidden where it stands, its
// clock stopped, and back where it was once nothing keeps it from being seen.
#include <gtest/gtest.h>

#include <algorithm>

#include "behaviour/sight.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

TEST(Sight, AnyCauseOrACoveringFullScreenWindowWhereTheUserHidesThenPutsTheFlyToSleep) {
  struct Case {
    const char* what;
    bool locked, covered, hideInFullScreen, sleeps;
  };
  const Case cases[] = {
      {"nothing", false, false, true, false},
      {"a cause", true, false, true, true},
      {"a cause, full-screen hiding off", true, false, false, true},
      {"covered", false, true, true, true},
      {"covered, full-screen hiding off", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnseenCauses unseen;
    unseen.Set(Unseen::Locked, c.locked);
    EXPECT_EQ(FlySleeps(unseen, c.covered, c.hideInFullScreen), c.sleeps);
  }
  UnseenCauses both;
  both.Set(Unseen::Locked, true);
  both.Set(Unseen::DisplayOff, true);
  both.Set(Unseen::Locked, false);
  EXPECT_TRUE(both.Any()) << "one cause ending leaves the other";
  EXPECT_TRUE(both.Holds(Unseen::DisplayOff));
  EXPECT_FALSE(both.Holds(Unseen::Locked));
}

// A form that has walked four steps into a run of ten.
struct AWalkingFly : FormFixture {
  void SetUp() override {
    StartUp();
    for (int i = 0; i < 4; ++i) platform.FireTimer(*form);
    ASSERT_EQ(state.StepsLeft, 6);
  }
};

class EachCause : public AWalkingFly, public ::testing::WithParamInterface<Unseen> {};

TEST_P(EachCause, SleepsWhereItStandsAndWalksOnFromThereWhenItEnds) {
  const NullWindow shown = platform.Seen.Window();
  const double x = state.FlyX, y = state.FlyY;
  platform.Seen.Calls.clear();
  form->ScreenUnseen(GetParam(), true);
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"StopTimer", "HideWindow"}));
  const std::size_t updates = platform.Seen.Updates.size();
  platform.RunFor(*form, 10'000);
  EXPECT_EQ(platform.Loop.Ticks, 0) << "no clock while asleep";
  EXPECT_EQ(platform.Seen.Updates.size(), updates) << "nothing drawn";

  platform.Seen.Calls.clear();
  form->ScreenUnseen(GetParam(), false);
  const std::string frame =
      "ShowFrame(" + state.FrameName + "," + std::to_string(shown.Left) + "," + std::to_string(shown.Top) + ")";
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"MakeLayered", frame, "ShowWindow", "StartTimer(10)"}));
  EXPECT_EQ(platform.Seen.Window(), shown);
  EXPECT_EQ(state.FlyX, x);
  EXPECT_EQ(state.FlyY, y);
  platform.FireTimer(*form);
  EXPECT_EQ(state.StepsLeft, 5) << "the same run goes on";
}

INSTANTIATE_TEST_SUITE_P(Causes, EachCause,
                         ::testing::Values(Unseen::ScreenSaver, Unseen::Locked, Unseen::DisplayOff,
                                           Unseen::SessionInactive, Unseen::NotDrawn));

// Causes overlap (the saver comes on, then the lock, then the display goes
// off); the fly wakes only when the last has ended, and a full-screen window
// still over it keeps it asleep.
TEST_F(AWalkingFly, WakesOnlyWhenNothingKeepsItUnseen) {
  form->ScreenUnseen(Unseen::ScreenSaver, true);
  form->ScreenUnseen(Unseen::Locked, true);
  form->ScreenUnseen(Unseen::Locked, true);  // told twice: nothing new
  platform.SetFullScreen(*form, true);
  form->ScreenUnseen(Unseen::ScreenSaver, false);
  form->ScreenUnseen(Unseen::Locked, false);
  EXPECT_FALSE(platform.Seen.Visible) << "the full-screen window is still there";
  EXPECT_FALSE(platform.Seen.TimerRunning);
  platform.SetFullScreen(*form, false);
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_TRUE(platform.Seen.TimerRunning);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "HideWindow"), 1);
}

// The setting that keeps the fly out front over full-screen windows does
// not keep it awake on a locked screen, where nobody sees it either way.
TEST_F(FormFixture, ALockedScreenPutsTheFlyToSleepWhateverTheFullScreenSetting) {
  platform.Store.SetNumber("HideInFullScreen", 0);
  StartUp();
  platform.SetFullScreen(*form, true);
  EXPECT_TRUE(platform.Seen.Visible);
  form->ScreenUnseen(Unseen::Locked, true);
  EXPECT_FALSE(platform.Seen.Visible);
  EXPECT_FALSE(platform.Seen.TimerRunning);
  form->ScreenUnseen(Unseen::Locked, false);
  EXPECT_TRUE(platform.Seen.Visible);
}

// A fly started on a locked screen (a logon entry runs before the user has
// unlocked) first appears at the unlock.
TEST_F(FormFixture, AFlyStartedWhileTheScreenIsLockedFirstAppearsAtTheUnlock) {
  Form().ScreenUnseen(Unseen::Locked, true);
  StartUp();
  EXPECT_FALSE(platform.Seen.Visible);
  EXPECT_FALSE(platform.Seen.TimerRunning);
  form->ScreenUnseen(Unseen::Locked, false);
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_TRUE(platform.Seen.TimerRunning);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_1", 100));
}

}  // namespace
}  // namespace wingabout
