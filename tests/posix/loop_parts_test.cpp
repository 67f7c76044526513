// The loop's parts both Linux shells share: the double-click rule, the queue
// of what the fly hears after a round's reading, and the main loop's news.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/double_click.h"
#include "platform/posix/fly_queue.h"
#include "platform/posix/loop_flags.h"

namespace wingabout::posix {
namespace {

// Feeds made-up events and times to DoubleClick, FlyQueue and LoopFlags and checks what each hands
// on, with no display server involved. Heard plays the fly: its callbacks, apart from
// QueryEndSession, append a line to Log, so one comparison checks both order and content. FlyQueue
// holds events until Deliver passes them to the attached listener, while LoopFlags is given its
// listener on each call. DoubleClick has no listener and answers through the return value of
// Press.
TEST(DoubleClick, PressesWithinTheIntervalPairAndAPairBeginsNoOther) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> presses;
    std::vector<bool> doubles;
  };
  // The limit is inclusive: 1400 - 1000 = 400 pairs, 401 does not. The last case needs a 32-bit
  // unsigned difference: 0x00000050 - 0xFFFFFF00 wraps to 0x150, which is 336 ms and so within
  // 400.
  const Case cases[] = {
      {"two within the time", {1000, 1300}, {false, true}},
      {"exactly the time apart", {1000, 1400}, {false, true}},
      {"a millisecond too late", {1000, 1401}, {false, false}},
      {"a late second press begins a click of its own", {1000, 1500, 1700}, {false, false, true}},
      {"a third quick press begins anew", {1000, 1100, 1200}, {false, true, false}},
      {"four quick presses are two double-clicks", {0, 100, 200, 300}, {false, true, false, true}},
      {"the server's clock wrapping between them", {0xFFFFFF00u, 0x00000050u}, {false, true}},
  };
  for (const Case& c : cases) {
    // The rule remembers the previous press, so each case gets a new one; a press left unpaired
    // must not leak into the next row.
    DoubleClick rule;
    for (std::size_t i = 0; i < c.presses.size(); ++i)
      EXPECT_EQ(rule.Press(c.presses[i], 400), c.doubles[i]) << c.what << ", press " << i;
  }
}

// Writes down what the fly hears; can open a "menu" that runs a round again.
class Heard final : public FlyEvents {
 public:
  std::vector<std::string> Log;
  FlyQueue* Inner = nullptr;  // delivered again from inside ContextMenu, as a menu's loop does

  void Show() override { Log.push_back("Show"); }
  void TimerFired() override { Log.push_back("Tick"); }
  void MouseMoved(TShiftState, int x, int y) override { Log.push_back("Moved " + Xy(x, y)); }
  void MousePressed(TMouseButton b, TShiftState, int x, int y) override { Log.push_back("Pressed" + B(b) + Xy(x, y)); }
  void MouseReleased(TMouseButton b, TShiftState, int x, int y) override { Log.push_back("Released" + B(b) + Xy(x, y)); }
  void DoubleClicked() override { Log.push_back("DoubleClicked"); }
  void ContextMenu(int x, int y) override {
    Log.push_back("ContextMenu " + Xy(x, y));
    // Runs while the outer Deliver is still on the stack, which makes this a test of re-entry.
    // Left null, ContextMenu only logs.
    if (Inner) {
      Inner->MouseMoved(0, 7, 7);
      Inner->Deliver();
    }
  }
  void Close(TCloseReason r) override { Log.push_back(r == TCloseReason::crUser ? "Close user" : "Close session"); }
  bool QueryEndSession() override { return true; }
  void ScreensChanged() override { Log.push_back("ScreensChanged"); }
  void DisplayScaleChanged() override { Log.push_back("DisplayScaleChanged"); }
  void FullScreenWindow(std::optional<Rect> area) override {
    // Only the left and right edges are logged, so Rect{0, 0, 1920, 1080} reads "FullScreen
    // 0,1920"; a wrong top or bottom would go unnoticed here.
    Log.push_back(area ? "FullScreen " + Xy(area->Left, area->Right) : std::string("FullScreen none"));
  }
  void SettingsChanged() override { Log.push_back("SettingsChanged"); }
  void ScreenUnseen(Unseen, bool holds) override { Log.push_back(holds ? "Unseen" : "Seen"); }

 private:
  static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string B(TMouseButton b) {
    // The blanks around the name are part of the log format: "Pressed" + " right " + "3,4" gives
    // "Pressed right 3,4".
    return b == TMouseButton::mbLeft ? " left " : b == TMouseButton::mbRight ? " right " : " middle ";
  }
};

TEST(FlyQueue, TellsWhatCameInOrderOnlyOnceTheRoundIsOver) {
  Heard fly;
  FlyQueue queue;
  queue.MouseMoved(0, 1, 1);  // before the loop runs: nobody hears it
  queue.Attach(&fly);
  queue.DisplayScaleChanged();
  queue.ScreensChanged();
  queue.MousePressed(TMouseButton::mbRight, 0, 3, 4);
  queue.ContextMenu(103, 204);
  queue.MouseReleased(TMouseButton::mbRight, 0, 3, 4);
  queue.FullScreenWindow(Rect{0, 0, 1920, 1080});
  queue.FullScreenWindow(std::nullopt);
  EXPECT_TRUE(fly.Log.empty());
  queue.Deliver();
  EXPECT_EQ(fly.Log, (std::vector<std::string>{"DisplayScaleChanged", "ScreensChanged", "Pressed right 3,4",
                                               "ContextMenu 103,204", "Released right 3,4", "FullScreen 0,1920",
                                               "FullScreen none"}));
  fly.Log.clear();
  queue.Deliver();
  EXPECT_TRUE(fly.Log.empty()) << "each event is told once";
  queue.DoubleClicked();
  queue.Attach(nullptr);  // the loop ended: what was left goes unheard
  // Attaching the same listener again must not bring the double-click back: detaching drops what
  // is pending rather than pausing it.
  queue.Attach(&fly);
  queue.Deliver();
  EXPECT_TRUE(fly.Log.empty());
}

// The menu's own loop runs a round inside ContextMenu: what it hears is
// told there, and what the outer round still held comes after the menu.
TEST(FlyQueue, ARoundRunInsideAHandlerTellsItsOwnAndTheOuterRestFollows) {
  Heard fly;
  FlyQueue queue;
  fly.Inner = &queue;
  queue.Attach(&fly);
  queue.MousePressed(TMouseButton::mbRight, 0, 1, 2);
  queue.ContextMenu(11, 12);
  queue.MouseReleased(TMouseButton::mbRight, 0, 1, 2);
  queue.Deliver();
  // The release was queued before the move yet is told after it. The inner Deliver must therefore
  // not reach what the outer one still holds; one plain shared queue would tell "Released" inside
  // the menu.
  EXPECT_EQ(fly.Log, (std::vector<std::string>{"Pressed right 1,2", "ContextMenu 11,12", "Moved 7,7",
                                               "Released right 1,2"}));
}

TEST(LoopFlags, TheMainLoopHearsACloseFirstAndASessionsEndOutweighsTheUser) {
  Heard fly;
  LoopFlags flags;
  EXPECT_FALSE(flags.TellMainLoop(fly));
  flags.RequestClose(false);
  // The session's end comes second and still wins, and the two requests lead to a single Close.
  flags.RequestClose(true);
  EXPECT_TRUE(flags.CloseRequested());
  EXPECT_TRUE(flags.TellMainLoop(fly));
  EXPECT_FALSE(flags.CloseRequested());
  // Telling the fly uses the request up, so a second call finds nothing and returns false.
  EXPECT_FALSE(flags.TellMainLoop(fly));
  EXPECT_EQ(fly.Log, (std::vector<std::string>{"Close session"}));
}

TEST(LoopFlags, TheTimerFiresOnceDueAndKeepsItsRhythm) {
  Heard fly;
  LoopFlags flags;
  flags.FireTimerIfDue(&fly, 0);
  EXPECT_TRUE(fly.Log.empty()) << "no timer started";
  flags.StartTimer(10);
  // The test takes the deadline from the flags and passes its own "now" from there on, so it never
  // sleeps.
  const std::int64_t first = *flags.Deadline();
  flags.FireTimerIfDue(&fly, first - 1);
  EXPECT_TRUE(fly.Log.empty());
  // Times are in nanoseconds and the interval in milliseconds. Handled 3 ms late, the next
  // deadline is still first + 10 ms, not first + 13 ms.
  flags.FireTimerIfDue(&fly, first + 3'000'000);
  EXPECT_EQ(fly.Log.size(), 1u);
  EXPECT_EQ(*flags.Deadline(), first + 10'000'000) << "late handling does not move the rhythm";
  flags.StopTimer();
  // Far past the next deadline, so a timer that was still running would fire and make the log two
  // entries long.
  flags.FireTimerIfDue(&fly, first + 50'000'000);
  EXPECT_EQ(fly.Log.size(), 1u);
}

}  // namespace
}  // namespace wingabout::posix
