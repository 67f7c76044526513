// The null shell's loop: what it hands the fly, when, and what it leaves out,
// heard by a listener that writes down each event with the fake time. The
// other tests lean on this loop behaving as a real shell's does.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/null/null_platform.h"
#include "settings/menu.h"
#include "sprite/frame_cache.h"
#include "test_support.h"

namespace wingabout {
namespace {

const char* ButtonName(TMouseButton b) {
  return b == TMouseButton::mbLeft ? "left" : b == TMouseButton::mbRight ? "right" : "middle";
}

// Coordinates are written bare as "x,y", so the same helper serves client points, the menu's
// screen point and a full-screen area's far corner.
std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// A fly that only listens: shown, it watches for full-screen windows and
// starts a timer of 100 ms; it hides behind a full-screen window, opens the
// menu on a right-click, and ends at a close or a double-click.
class Listener final : public FlyEvents {
 public:
  // The listener keeps a reference and calls back into the shell from its handlers, so the
  // platform has to outlive it; each test declares the platform first.
  explicit Listener(NullPlatform& platform) : p_(platform) {}

  std::vector<std::string> heard;
  bool dismissFromTick = false;  // a tick under the open menu dismisses it
  std::function<void()> onMove;  // run at the next move, once

  // The 0 passed to AnimateShow still needs a shell that has the animated show, since one without
  // it throws. The timer starts last, at fake time 0, which is why the first tick in the cases
  // falls at 100.
  void Show() override {
    Hear("show");
    p_.WatchFullScreen();
    p_.AnimateShow(0);
    p_.StartTimer(100);
  }
  void TimerFired() override {
    Hear("tick");
    // Called from inside the menu's own loop, while ContextMenu below is still waiting in
    // TrackPopupMenu; the dismissal makes that call return null.
    if (dismissFromTick) p_.DismissMenu();
  }
  void MouseMoved(TShiftState, int x, int y) override {
    Hear("move " + At(x, y));
    // The exchange empties onMove before the stored function runs. That function may open a box
    // whose nested loop delivers further moves, and these must not start it a second time.
    if (onMove) std::exchange(onMove, nullptr)();
  }
  void MousePressed(TMouseButton b, TShiftState, int x, int y) override {
    Hear(std::string("press ") + ButtonName(b) + " " + At(x, y));
  }
  void MouseReleased(TMouseButton b, TShiftState, int x, int y) override {
    Hear(std::string("release ") + ButtonName(b) + " " + At(x, y));
  }
  void DoubleClicked() override {
    Hear("double-click");
    End();
  }
  void ContextMenu(int x, int y) override {
    Hear("menu " + At(x, y));
    // This call blocks in a nested loop, so ticks and moves can be heard between "menu" and the
    // line that follows. It returns null when the menu ends without a choice, hence the test
    // before reading Name.
    const MenuEntry* chosen = p_.TrackPopupMenu(menu_, x, y);
    Hear(chosen ? "picked " + chosen->Name : "nothing picked");
  }
  void Close(TCloseReason reason) override {
    Hear(reason == TCloseReason::crUser ? "close" : "close for the session");
    End();
  }
  bool QueryEndSession() override {
    Hear("may the session end");
    return true;
  }
  // The count is asked of the platform at the time of the event, so "screens 2" also shows that
  // the new monitors are in place before the fly is told.
  void ScreensChanged() override { Hear("screens " + std::to_string(p_.Monitors().size())); }
  // std::to_string gives six decimals, so a scale of 2.0 becomes "2.000000" and its first three
  // characters "2.0". This suits scales with one digit before the point.
  void DisplayScaleChanged() override { Hear("scale " + std::to_string(p_.DisplayScale()).substr(0, 3)); }
  // An empty optional means that no full-screen window is left. Hiding here has an effect on later
  // events: while the window is hidden, the loop withholds the pointer from the fly.
  void FullScreenWindow(std::optional<Rect> area) override {
    Hear(area ? "full screen to " + At(area->Right, area->Bottom) : "no full screen");
    if (area)
      p_.HideWindow();
    else
      p_.ShowWindow();
  }
  void SettingsChanged() override { Hear("settings changed"); }
  void ScreenUnseen(Unseen cause, bool holds) override {
    Hear((holds ? "unseen " : "seen ") + std::to_string(static_cast<unsigned>(cause)));
  }

 private:
  // The prefix is the fake clock at delivery, not the time the event was queued for. A setting
  // stored at 180 under an open menu is therefore written down at 250, when the menu has gone.
  void Hear(const std::string& what) { heard.push_back(std::to_string(p_.Loop.Now) + " " + what); }
  void End() { p_.Terminate(); }

  NullPlatform& p_;
  // Built from the program's real popup menu, so the names the cases answer with, such as
  // pmiAbout, are looked for among real entries.
  std::vector<MenuEntry> menu_ = EntriesOf(BuildPopupMenu().Items);
};

// One scripted run. Event times and until are absolute fake times, while the number in a menu
// answer counts from the menu's opening: opened at 150 and answered after 120, it picks at 270.
struct LoopCase {
  const char* what;
  std::vector<std::pair<std::int64_t, NullEvent>> events;  // at what fake time
  std::vector<NullPlatform::MenuAnswer> menus;
  std::int64_t until;  // the loop runs to here unless the fly ends
  std::vector<std::string> heard;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping its bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

class Loop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(Loop, DeliversWhatIsQueuedInTheOrderOfTheClockWithTicksBetween) {
  const LoopCase& c = GetParam();
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  for (const auto& [at, event] : c.events) platform.Loop.QueueAt(at, event);
  platform.World.MenuAnswers.assign(c.menus.begin(), c.menus.end());
  // Run returns NotEnded once the queue is empty, and the clock then stands at the last thing
  // handled. RunFor takes a duration, so the rest is until minus Now: with a last event at 250 and
  // until 300, it runs 50 more. A fly that ended is not run again.
  if (platform.Run(fly) == NullPlatform::NotEnded) platform.RunFor(fly, c.until - platform.Loop.Now);
  EXPECT_EQ(fly.heard, c.heard);
}

// The point is relative to the window. The null window starts at 532,318, so this press opens the
// menu at 542,338.
const NullEvent kRightPress = NullEvent::Press(TMouseButton::mbRight, 10, 20);

// Expected lines follow from the 100 ms timer and the delays. In the second case the event for 250
// is queued first yet heard last, and both events at 200 precede the tick due then. In the close
// case the menu's answer would come at 150 + 500 = 650, but the close at 220 cuts it off, and the
// menu's return is heard before the close. The hidden window drops the enter at 160 and the press
// at 170, then hears the move at 190.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loop,
    ::testing::Values(
        LoopCase{"ticks keep their interval", {}, {}, 350, {"0 show", "100 tick", "200 tick", "300 tick"}},
        LoopCase{"events come by time, in the order queued within one time, before a tick due then",
                 {{250, NullEvent::Move(5, 6)}, {200, NullEvent::Enter(1, 2)}, {200, NullEvent::Move(3, 4)}},
                 {},
                 300,
                 {"0 show", "100 tick", "200 move 1,2", "200 move 3,4", "200 tick", "250 move 5,6", "300 tick"}},
        LoopCase{"the menu opens at the screen point; its loop ticks and passes motion on, and its clicks are its own",
                 {{150, kRightPress},
                  {200, NullEvent::Move(1, 1)},
                  {210, NullEvent::Press(TMouseButton::mbLeft, 1, 1)},
                  {230, NullEvent::DoubleClick(1, 1)}},
                 {{120, "pmiAbout"}},
                 300,
                 {"0 show", "100 tick", "150 press right 10,20", "150 menu 542,338", "200 move 1,1", "200 tick",
                  "270 picked pmiAbout", "300 tick"}},
        LoopCase{"a close asked for under the menu ends the menu first",
                 {{150, kRightPress}, {220, NullEvent::CloseRequest()}},
                 {{500, "pmiExit"}},
                 1000,
                 {"0 show", "100 tick", "150 press right 10,20", "150 menu 542,338", "200 tick", "220 nothing picked",
                  "220 close"}},
        LoopCase{"another fly's setting is taken up once the menu has gone",
                 {{150, kRightPress}, {180, NullEvent::SettingsStored("OnTop", false)}},
                 {{100, ""}},
                 300,
                 {"0 show", "100 tick", "150 press right 10,20", "150 menu 542,338", "200 tick",
                  "250 nothing picked", "250 settings changed", "300 tick"}},
        LoopCase{"the second press of a double-click is told as the double-click; an ended fly hears no more",
                 {{150, NullEvent::DoubleClick(7, 8)}, {160, NullEvent::Move(1, 1)}},
                 {},
                 300,
                 {"0 show", "100 tick", "150 press left 7,8", "150 release left 7,8", "150 double-click"}},
        LoopCase{"a hidden window hears nothing of the pointer; a fact told twice is told once",
                 {{150, NullEvent::FullScreen(true)},
                  {155, NullEvent::FullScreen(true)},
                  {160, NullEvent::Enter(1, 1)},
                  {170, NullEvent::Press(TMouseButton::mbRight, 1, 1)},
                  {180, NullEvent::FullScreen(false)},
                  {190, NullEvent::Move(2, 2)}},
                 {},
                 200,
                 {"0 show", "100 tick", "150 full screen to 1920,1080", "180 no full screen", "190 move 2,2",
                  "200 tick"}},
        LoopCase{"the desktop's changes",
                 {{110, NullEvent::Scale(2.0)},
                  {120, NullEvent::Screens(std::vector<Monitor>(2, Monitor{{0, 0, 800, 600}, {0, 0, 800, 600}, true}))},
                  {130, NullEvent::QueryEndSession()},
                  {140, NullEvent::CloseRequest(TCloseReason::crSession)}},
                 {},
                 1000,
                 {"0 show", "100 tick", "110 scale 2.0", "120 screens 2", "130 may the session end",
                  "140 close for the session"}}),
    test::CaseIndexName<LoopCase>);

TEST(NullLoop, RunEndsWithTheQueueOrTheFlyAndAnEndedFlysWindowGoes) {
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  platform.Loop.QueueAt(250, NullEvent::Move(1, 1));
  EXPECT_EQ(platform.Run(fly), NullPlatform::NotEnded);
  EXPECT_EQ(platform.Loop.Now, 250);
  // Ticks at 100 and 200; Run does not go on to the one due at 300, since the move at 250 was the
  // last thing queued.
  EXPECT_EQ(platform.Loop.Ticks, 2);
  EXPECT_TRUE(platform.Seen.Window().Shown);

  EXPECT_EQ(platform.RunFor(fly, 0), NullPlatform::NotEnded) << "nothing due: nothing happens";
  EXPECT_EQ(platform.Loop.Ticks, 2);
  platform.Loop.QueueAt(400, NullEvent::CloseRequest());
  // The result is now the fly's exit code, 0, instead of NotEnded. The tick at 300 is the third;
  // the close at 400 goes ahead of the fourth.
  EXPECT_EQ(platform.RunFor(fly, 1000), 0);
  EXPECT_EQ(platform.Loop.Now, 400) << "the clock stops with the fly";
  EXPECT_EQ(platform.Loop.Ticks, 3) << "the close came before the tick due with it";
  EXPECT_FALSE(platform.Seen.Window().Shown);
  // Running an ended fly again returns the same code and leaves the tick count as it was.
  EXPECT_EQ(platform.RunFor(fly, 1000), 0);
  EXPECT_EQ(platform.Loop.Ticks, 3);
}

TEST(NullLoop, AStoppedTimerTicksNoMoreAndARestartedOneCountsFromItsStart) {
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  // With nothing queued, Run only shows the fly, which starts the timer, and returns at time 0.
  platform.Run(fly);
  platform.RunFor(fly, 150);
  platform.StopTimer();
  platform.RunFor(fly, 1000);
  EXPECT_EQ(platform.Loop.Ticks, 1);
  // The clock moves on without a timer: 150 + 1000. The one tick counted came at 100.
  EXPECT_EQ(platform.Loop.Now, 1150);
  platform.StartTimer(30);
  platform.RunFor(fly, 100);
  EXPECT_EQ(platform.Loop.Ticks, 4);  // at 1180, 1210, 1240
  // The restarted timer counts from 1150, not from the old rhythm of hundreds. The run ends at
  // 1250, so the tick after 1240 is still pending.
  EXPECT_EQ(platform.Loop.TickDue, 1270);
}

TEST(NullLoop, AMenuDismissedFromInsideItsLoopEndsAtOnce) {
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  fly.dismissFromTick = true;
  // The answer would come only at 1150, so a menu line at 200 can be due to nothing but the
  // dismissal.
  platform.World.MenuAnswers = {{1000, "pmiExit"}};
  platform.Loop.QueueAt(150, kRightPress);
  platform.Run(fly);
  EXPECT_EQ(fly.heard.back(), "200 nothing picked") << "at the first tick under the menu";
  EXPECT_FALSE(platform.Seen.Terminated);
}

TEST(NullLoop, ABoxOpenInsideTheLoopTicksOnAndOutsideItClosesAtOnce) {
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  // One answer for each of the two boxes below. The first is used up even though that box opens
  // before the loop runs and takes no fake time.
  platform.World.BoxAnswers = {250, 250};
  platform.Tell(MessageKind::Plain, "t", "before the loop runs");
  EXPECT_EQ(platform.Loop.Now, 0);

  fly.onMove = [&] { platform.Tell(MessageKind::Plain, "t", "opened by a handler"); };
  platform.Loop.QueueAt(50, NullEvent::Move(1, 1));
  platform.Loop.QueueAt(120, NullEvent::Press(TMouseButton::mbLeft, 2, 2));
  platform.Run(fly);
  // Opened by the move at 50 and closed 250 later. Ticks go on beneath the box, the one due at 300
  // included, but the press at 120 does not reach the fly.
  EXPECT_EQ(platform.Loop.Now, 300) << "the box was open 250 ms";
  EXPECT_EQ(fly.heard, (std::vector<std::string>{"0 show", "50 move 1,1", "100 tick", "200 tick", "300 tick"}));
  EXPECT_TRUE(platform.World.BoxAnswers.empty());
}

TEST(NullLoop, TheWindowShowsTheLastFrameThatWentThrough) {
  NullPlatform platform{NullPlatform::WindowsLike};
  // The order is left, top, width, height, two flags and the frame's id. SetTopmost and ShowWindow
  // below turn the two flags on, and an id of 0 stands before any frame has been shown.
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{532, 318, 117, 96, false, false, 0}));
  // Four bytes for each pixel of a 60 by 60 frame, kept in a local that outlives both ShowFrame
  // calls.
  const std::vector<std::uint8_t> pixels(60 * 60 * 4);
  EXPECT_TRUE(platform.ShowFrame(10, 20, {FrameIdOf("3_2", 100), 60, 60, pixels, 255}).Shown);
  platform.SetTopmost(true);
  platform.ShowWindow();
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{10, 20, 60, 60, true, true, FrameIdOf("3_2", 100)}));
  platform.MoveWindow(15, 25);
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{15, 25, 60, 60, true, true, FrameIdOf("3_2", 100)}));
  // As a layered update the system refuses: the window still goes where it
  // was told, and the picture stays.
  platform.World.FailUpdate = true;
  // The result tells the caller that the picture failed, but not that the position did: left goes
  // from 15 to 30 while the id stays that of 3_2.
  EXPECT_FALSE(platform.ShowFrame(30, 20, {FrameIdOf("3_3", 100), 60, 60, pixels, 255}).Shown);
  EXPECT_EQ(platform.Seen.Window(), (NullWindow{30, 20, 60, 60, true, true, FrameIdOf("3_2", 100)}));
}

// The steps only some systems have are refused out loud where the shell says
// it lacks them, as the base class does for a real shell.
TEST(NullLoop, AStepTheShellDoesNotHaveIsRefused) {
  NullPlatform platform{NullPlatform::WindowsLike};
  // Clears the features the Windows-like shell came with, so both steps throw.
  platform.World.Has = {};
  EXPECT_THROW(platform.LeaveTaskbar(), Error);
  EXPECT_THROW(platform.AnimateShow(500), Error);
  EXPECT_FALSE(platform.Seen.Visible);
  platform.World.Has = {.HasTaskbarWindow = true, .AnimatedShow = true};
  platform.LeaveTaskbar();
  platform.AnimateShow(500);
  // The list holds just the two later calls: a refused step throws without being recorded, and it
  // leaves the window hidden.
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"LeaveTaskbar", "AnimateShow(500)"}));
  EXPECT_TRUE(platform.Seen.Visible);
}

TEST(NullLoop, AnotherFlysSettingLandsInTheStoreWithoutCountingAsAWriteOfOurs) {
  NullPlatform platform{NullPlatform::WindowsLike};
  Listener fly(platform);
  platform.Loop.QueueAt(0, NullEvent::SettingsStored("OnTop", false));
  platform.Run(fly);
  // Find returns a pointer that is null for a missing name, so this has to be an ASSERT: the next
  // line reads through it.
  ASSERT_NE(platform.Store.Find("OnTop"), nullptr);
  // A boolean is stored as a number, false as 0. The write count and the log stay empty because
  // the change arrives as an event from outside, so tests that count this fly's own writes are not
  // disturbed.
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 0u);
  EXPECT_EQ(platform.Store.WriteCount, 0);
  EXPECT_TRUE(platform.Store.Log.empty());
}

}  // namespace
}  // namespace wingabout
