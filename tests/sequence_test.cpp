// Whole sequences on the running null shell, from the start-up on: the
// pointer, the menu, closes, full-screen windows and the desktop's changes,
// each judged by the state it leaves, as a person would see it.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

// What a sequence leaves. The defaults are a fly walking undisturbed.
struct EndState {
  bool ended = false;   // the loop returned at a close
  bool shown = true;    // the window is on the screen
  bool ticking = true;  // the timer runs
  int walked = 0;       // steps taken of the first run
  bool above = true;    // the window stays above ordinary windows
  int size = 60;        // the window's width and height
  std::size_t stored = 0;  // values in the store: a close saves three
  friend bool operator==(const EndState&, const EndState&) = default;
};

void PrintTo(const EndState& s, std::ostream* os) {
  *os << "{ended " << s.ended << ", shown " << s.shown << ", ticking " << s.ticking << ", walked " << s.walked
      << ", above " << s.above << ", size " << s.size << ", stored " << s.stored << "}";
}

struct SequenceCase {
  const char* what;
  std::vector<std::pair<std::int64_t, NullEvent>> events;  // at what fake time
  std::vector<NullPlatform::MenuAnswer> menus;
  std::int64_t until;  // the loop runs to here unless the fly ends
  EndState expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }

class Sequence : public FormFixture, public ::testing::WithParamInterface<SequenceCase> {};

// The first run: base 1, 109 steps of heading 1, starting 100 ms after the
// show and stepping every 10 ms after that. The pointer is on the fly (30, 30).
TEST_P(Sequence, LeavesTheFlyAsAPersonWouldFindIt) {
  const SequenceCase& c = GetParam();
  random.Push({0, 99, 1, 1, 99});
  for (const auto& [at, event] : c.events) platform.Loop.QueueAt(at, event);
  platform.World.MenuAnswers.assign(c.menus.begin(), c.menus.end());
  int outcome = platform.Run(Form());
  if (outcome == NullPlatform::NotEnded) outcome = platform.RunFor(*form, c.until - platform.Loop.Now);
  const NullWindow window = platform.Seen.Window();
  const EndState got{outcome == 0, window.Shown,  platform.Seen.TimerRunning,      109 - state.StepsLeft,
                     window.Above, window.Width, platform.Store.Values.size()};
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(window.Width, window.Height);
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
}

const NullEvent kRightClick = NullEvent::Press(TMouseButton::mbRight, 30, 30);

INSTANTIATE_TEST_SUITE_P(
    Cases, Sequence,
    ::testing::Values(
        SequenceCase{"left alone it steps at every tick, 100 ms to 1 s", {}, {}, 1000, {.walked = 91}},
        SequenceCase{"the pointer coming onto it holds it still for 2 s",
                     {{300, NullEvent::Enter(30, 30)}}, {}, 2300, {.walked = 21}},
        SequenceCase{"then it walks on", {{300, NullEvent::Enter(30, 30)}}, {}, 2400, {.walked = 31}},
        SequenceCase{"a move starts the 2 s afresh, it does not add to them",
                     {{300, NullEvent::Enter(30, 30)}, {1300, NullEvent::Move(31, 31)}}, {}, 3300, {.walked = 21}},
        SequenceCase{"clicks alone change nothing",
                     {{300, NullEvent::Press(TMouseButton::mbLeft, 30, 30)},
                      {310, NullEvent::Release(TMouseButton::mbLeft, 30, 30)},
                      {320, NullEvent::Press(TMouseButton::mbMiddle, 30, 30)}},
                     {},
                     1000,
                     {.walked = 91}},
        SequenceCase{"a double-click closes and saves",
                     {{500, NullEvent::DoubleClick(30, 30)}}, {}, 1000,
                     {.ended = true, .shown = false, .ticking = false, .walked = 40, .stored = 3}},
        SequenceCase{"Exit closes and saves; the fly walks while the menu is open",
                     {{500, kRightClick}}, {{300, "pmiExit"}}, 1000,
                     {.ended = true, .shown = false, .ticking = false, .walked = 71, .stored = 3}},
        SequenceCase{"a dismissed menu changes nothing", {{500, kRightClick}}, {{300, ""}}, 1000, {.walked = 91}},
        SequenceCase{"OnTop unticked: the window stops staying above, and only that is stored",
                     {{500, kRightClick}}, {{0, "pmiOnTop"}}, 1000, {.walked = 91, .above = false, .stored = 1}},
        SequenceCase{"the window's close button closes and saves",
                     {{500, NullEvent::CloseRequest()}}, {}, 1000,
                     {.ended = true, .shown = false, .ticking = false, .walked = 40, .stored = 3}},
        SequenceCase{"a close asked for while the menu is open takes the menu away first",
                     {{500, kRightClick}, {700, NullEvent::CloseRequest()}}, {{1000, "pmiOnTop"}}, 2000,
                     {.ended = true, .shown = false, .ticking = false, .walked = 60, .stored = 3}},
        SequenceCase{"a full-screen window over it hides it and stops its clock",
                     {{500, NullEvent::FullScreen(true)}}, {}, 1400,
                     {.shown = false, .ticking = false, .walked = 40}},
        SequenceCase{"once the full-screen window goes it walks on from where it stopped",
                     {{500, NullEvent::FullScreen(true)}, {1500, NullEvent::FullScreen(false)}}, {}, 2000,
                     {.walked = 90}},
        SequenceCase{"a full-screen window on a monitor it is not on leaves it be",
                     {{500, NullEvent::FullScreen(true, Rect{1920, 0, 3840, 1080})}}, {}, 1000, {.walked = 91}},
        SequenceCase{"the session asks to end: the fly saves and walks on",
                     {{500, NullEvent::QueryEndSession()}}, {}, 1000, {.walked = 91, .stored = 3}},
        SequenceCase{"the session ends",
                     {{500, NullEvent::QueryEndSession()}, {600, NullEvent::CloseRequest(TCloseReason::crSession)}},
                     {}, 1000, {.ended = true, .shown = false, .ticking = false, .walked = 50, .stored = 3}},
        SequenceCase{"another fly unticks OnTop: this one follows without a write of its own",
                     {{500, NullEvent::SettingsStored("OnTop", false)}}, {}, 1000,
                     {.walked = 91, .above = false, .stored = 1}},
        SequenceCase{"the display's scale doubles: the fly is drawn at twice the size at once, between ticks",
                     {{505, NullEvent::Scale(2.0)}}, {}, 505, {.walked = 41, .size = 120}}),
    test::CaseIndexName<SequenceCase>);

}  // namespace
}  // namespace wingabout
